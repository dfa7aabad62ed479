#pragma once

// Scaling a captured picture to the effect resolution.

#include <cstdint>
#include <vector>

namespace platform {

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const PictureSize&) const = default;
};

// percent of each side, rounded down, at least 1 pixel.
PictureSize CaptureTargetSize(int percent, PictureSize picture);

// Rows of 4-byte pixels, rowPitch bytes apart.
struct PixelRows {
    uint8_t* data = nullptr;
    PictureSize size;
    uint64_t rowPitch = 0;
};

// The rows from first up to end.
PixelRows RowsBetween(const PixelRows& rows, uint32_t first, uint32_t end);

// Where one target pixel samples along one axis: two neighbouring source pixels (the second
// clamped to the last) and the weight of the second, in 256ths.
struct ScaleTap {
    uint32_t first;
    uint32_t second;
    uint32_t weight;
};

// Bilinear samples at the target's pixel centres, as a linear texture sampler draws them,
// rounded to bytes after the step down the rows and again after the step across: at half size
// each target pixel is the average of the averages of a 2 by 2 block. All four bytes are
// filtered alike, unless opaque sets every alpha byte written to 255.
// Target rows can be scaled in any order and by several scalers at once (one per thread), so
// that scaling starts while the rest of the source is still arriving.
class PictureScaler {
public:
    PictureScaler(const PixelRows& source, const PixelRows& target, bool opaque);
    // How many target rows, from the top, sample only the source's first sourceRows rows.
    uint32_t TargetRowsReady(uint32_t sourceRows) const;
    void ScaleRows(uint32_t first, uint32_t end);
    // Exactly half the size: a row costs little more than reading its source rows.
    bool Halves() const { return halves_; }

private:
    PixelRows source_;
    PixelRows target_;
    uint32_t alpha_;  // ORed into every pixel written
    bool halves_;
    std::vector<ScaleTap> columns_;
    std::vector<ScaleTap> rows_;
    std::vector<uint8_t> blended_;
};

// The whole source at once.
void ScalePicture(const PixelRows& source, const PixelRows& target);

// Sets every alpha byte of BGRA rows to 255.
void MakeOpaque(const PixelRows& rows);

}  // namespace platform
