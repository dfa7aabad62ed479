/*
 * Tests the upscaling pass at two levels: the constants of its two stages, computed without a GPU,
 * and real pictures run through it on gVulkan. The picture tests upload a source, make a target,
 * record and submit the pass through Upscale, then read the target back and judge levels along a
 * row or at chosen pixels. The fixture tracks the target's current layout in layout_, so a target
 * must be made before Upscale, and Result reads what the last Upscale left behind.
 */
#include "effects/builtin/fsr_pass.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "core/log.hpp"
#include "effects/hdr_pixels.hpp"
#include "gpu_pictures.hpp"
#include "support/vulkan_test_support.hpp"

namespace {

// The constants are 32-bit words that carry float bits, so the bits are reinterpreted; a plain
// cast would convert the integer value instead.
float At(const fsr::Constants& constants, size_t i) {
    return std::bit_cast<float>(constants[i]);
}

TEST(FsrConstants, MatchTheSizesOfBothStages) {
    // The scale is 1280 / 2560 = 0.5, and the offset 0.5 * 0.5 - 0.5 = -0.25 lines up the pixel
    // centres of both pictures. The remaining nonzero entries are multiples of one source texel,
    // 1/1280 across and 1/720 down.
    const fsr::Constants easu = fsr::EasuConstants(1280, 720, 2560, 1440);
    const float expected[16] = {0.5f,          0.5f,          -0.25f,        -0.25f,
                                1.0f / 1280,   1.0f / 720,    1.0f / 1280,   -1.0f / 720,
                                -1.0f / 1280,  2.0f / 720,    1.0f / 1280,   2.0f / 720,
                                0.0f,          4.0f / 720,    0.0f,          0.0f};
    for (size_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(At(easu, i), expected[i]) << i;
    const fsr::Constants rcas = fsr::RcasConstants();
    // 0.8705506 is 2 to the power -0.2.
    EXPECT_NEAR(At(rcas, 0), 0.8705506f, 1e-6f);
    for (size_t i = 1; i < 16; ++i) EXPECT_EQ(rcas[i], 0u) << i;
}

class FsrPassTest : public GpuTest {
protected:
    // The pass goes before the images it worked on, and the base class tears down last, since the
    // calls before it still use gVulkan.
    void TearDown() override {
        fsr::Destroy();
        for (GpuImage* image : {&source_, &target_}) DestroyImage(gVulkan, *image);
        GpuTest::TearDown();
    }

    // A new image starts in the undefined layout, so the tracked layout is reset; a value left
    // from an earlier target would make the next barrier name a wrong old layout. The usage has
    // transfer bits alone, so the pass can write the target by copy or blit but not by rendering
    // to it.
    void MakeTarget(uint32_t width, uint32_t height) {
        layout_ = VK_IMAGE_LAYOUT_UNDEFINED;
        ASSERT_TRUE(CreateImage(gVulkan, target_, width, height, 1, VK_FORMAT_B8G8R8A8_UNORM,
                                VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT));
    }

    // The barrier needs the layout the image is in now, so layout changes of the target have to go
    // through here to keep layout_ true.
    void MoveTarget(VkCommandBuffer cmd, VkImageLayout layout) {
        MoveImageLayout(cmd, target_.image, layout_, layout);
        layout_ = layout;
    }

    // Runs the pass with the target in TRANSFER_DST_OPTIMAL, as the overlay does, then moves
    // the target to the general layout for reading.
    bool Upscale(uint32_t percent) {
        VkCommandBuffer cmd = gVulkan.BeginOneShot();
        MoveTarget(cmd, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        const bool applied = fsr::Apply(cmd, percent, source_, target_.image, target_.width, target_.height);
        // This move happens even when the pass declined, so that layout_ and the image agree for
        // the next call.
        MoveTarget(cmd, VK_IMAGE_LAYOUT_GENERAL);
        EXPECT_TRUE(gVulkan.SubmitOneShot(cmd));
        return applied;
    }

    std::vector<uint8_t> Result() {
        return ReadPicture(target_.image, target_.width, target_.height, target_.format);
    }

    GpuImage source_;
    GpuImage target_;
    VkImageLayout layout_ = VK_IMAGE_LAYOUT_UNDEFINED;
};

// Grey level of the blue channel of BGRA bytes along one row.
std::vector<float> Row(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t y) {
    std::vector<float> row(width);
    // Blue is byte 0 of a 4-byte pixel; size_t keeps the index product out of 32-bit arithmetic.
    for (uint32_t x = 0; x < width; ++x) row[x] = bgra[(size_t{y} * width + x) * 4] / 255.0f;
    return row;
}

// Largest jump between neighbours, rising or falling; a row of fewer than two pixels gives 0.
float SteepestStep(const std::vector<float>& row) {
    float steepest = 0.0f;
    for (size_t x = 1; x < row.size(); ++x) steepest = std::max(steepest, std::abs(row[x] - row[x - 1]));
    return steepest;
}

TEST_F(FsrPassTest, UpscalesTo1440pKeepingAnEdgeSharperThanBilinear) {
    constexpr uint32_t Width = 1280, Height = 720, Edge = 640;
    constexpr uint8_t Dark = 40, Bright = 220;
    std::vector<uint32_t> pixels(size_t{Width} * Height);
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x) {
            const uint32_t grey = x < Edge ? Dark : Bright;
            // The grey fills the three colour bytes under full alpha: 40 gives 0xFF282828.
            pixels[size_t{y} * Width + x] = grey | grey << 8 | grey << 16 | 0xFF000000u;
        }
    source_ = UploadPicture(Width, Height, VK_FORMAT_B8G8R8A8_UNORM, pixels.data());
    MakeTarget(2 * Width, 2 * Height);

    ASSERT_TRUE(Upscale(50));
    const std::vector<uint8_t> result = Result();
    // The source rows are identical, so one row well inside the picture stands for the rest.
    const std::vector<float> row = Row(result, 2 * Width, Height / 2);

    // Far from the edge the picture keeps its levels.
    EXPECT_NEAR(row[100], Dark / 255.0f, 1.5f / 255);
    EXPECT_NEAR(row[2 * Width - 100], Bright / 255.0f, 1.5f / 255);
    // A bilinear stretch by 2 climbs a quarter, then half, then a quarter of the step.
    const float step = (Bright - Dark) / 255.0f;
    // The step is 180 / 255 = 0.706, so bilinear peaks at 0.353 and the pass has to exceed 0.65 *
    // 0.706 = 0.459 between two neighbours.
    const float bilinear = 0.5f * step;
    // Source column 640 lands on target column 1280; the window covers columns 1272 to 1287.
    const float measured = SteepestStep(std::vector<float>(row.begin() + 2 * Edge - 8, row.begin() + 2 * Edge + 8));
    EXPECT_GT(measured, bilinear + 0.15f * step) << "steepest step " << measured << " against " << bilinear;
    // Resampled, not repeated: the edge passes through levels between the two sides.
    EXPECT_TRUE(std::any_of(row.begin() + 2 * Edge - 2, row.begin() + 2 * Edge + 2, [&](float v) {
        return v > (Dark + 10) / 255.0f && v < (Bright - 10) / 255.0f;
    }));
    // Sharpening may overshoot a little at the edge, never ring far past the levels.
    for (uint32_t x = 2 * Edge - 8; x < 2 * Edge + 8; ++x) {
        EXPECT_GE(row[x], Dark / 255.0f - 8.0f / 255) << x;
        EXPECT_LE(row[x], Bright / 255.0f + 8.0f / 255) << x;
    }
}

TEST_F(FsrPassTest, DoesNothingAtFullResolutionOrWithoutAGain) {
    const std::vector<uint32_t> pixels(64 * 32, 0xFF808080u);
    source_ = UploadPicture(64, 32, VK_FORMAT_B8G8R8A8_UNORM, pixels.data());
    MakeTarget(128, 64);
    EXPECT_FALSE(Upscale(100));
    EXPECT_FALSE(Upscale(150));
    // TearDown destroys just the image target_ holds at the end, so the old one has to go first.
    DestroyImage(gVulkan, target_);
    MakeTarget(64, 64);  // as wide as the source
    // The height would double here, but no gain in width is enough for the pass to decline.
    EXPECT_FALSE(Upscale(50));
}

TEST_F(FsrPassTest, SwitchesToTheHdrVariantAndKeepsLevelsAboveWhite) {
    const std::vector<uint32_t> sdr(64 * 32, 0xFF606060u);
    source_ = UploadPicture(64, 32, VK_FORMAT_B8G8R8A8_UNORM, sdr.data());
    MakeTarget(128, 64);
    ASSERT_TRUE(Upscale(50));
    // Byte 16384 is the blue of column 0 in row 32, as a row takes 128 * 4 = 512 bytes.
    EXPECT_EQ(Result()[64 * 128 * 2], 0x60);

    // An scRGB picture three times as bright as SDR white, read back through a half-float target.
    DestroyImage(gVulkan, source_);
    DestroyImage(gVulkan, target_);
    std::vector<uint16_t> hdr(64 * 32 * 4, fx::FloatToHalf(3.0f));
    source_ = UploadPicture(64, 32, VK_FORMAT_R16G16B16A16_SFLOAT, hdr.data());
    // MakeTarget is fixed to BGRA8, so the half-float target is made here and layout_ is reset by
    // hand.
    ASSERT_TRUE(CreateImage(gVulkan, target_, 128, 64, 1, VK_FORMAT_R16G16B16A16_SFLOAT,
                            VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT));
    layout_ = VK_IMAGE_LAYOUT_UNDEFINED;
    // The pass was not destroyed after the first picture, so this call meets state set up for the
    // 8-bit format.
    ASSERT_TRUE(Upscale(50));
    const std::vector<uint8_t> bytes = Result();
    std::vector<uint16_t> halves(bytes.size() / 2);
    std::memcpy(halves.data(), bytes.data(), bytes.size());
    // Red of the first pixel, of column 0 in row 32 and of the last pixel, at 4 halves a pixel.
    for (size_t i : {size_t{0}, halves.size() / 2, halves.size() - 4})
        EXPECT_NEAR(fx::HalfToFloat(halves[i]), 3.0f, 0.02f) << i;
}

}  // namespace
