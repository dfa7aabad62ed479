#pragma once

// Scaling a captured picture to the effect resolution.

#include <cstdint>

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

// Bilinear samples at the target's pixel centres, as a linear texture sampler draws them,
// rounded to bytes after the step down the rows and again after the step across: at half size
// each target pixel is the average of the averages of a 2 by 2 block. All four bytes are
// filtered alike.
void ScalePicture(const PixelRows& source, const PixelRows& target);

// Sets every alpha byte of BGRA rows to 255.
void MakeOpaque(const PixelRows& rows);

}  // namespace platform
