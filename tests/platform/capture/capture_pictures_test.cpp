/*
 * Checks the arithmetic done on captured pictures: target sizes, scaling, opaque alpha, tone
 * mapping, the choice to stay in HDR and the text of system errors. No window or capture is
 * needed, since the functions work on plain buffers with a size and a row pitch. The scaling tests
 * share a slow reference that computes one channel of one pixel at a time, and the real scaler
 * must match it byte for byte, both for a whole picture and for rows handed over as they arrive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/capture/captured_frame.hpp"
#include "platform/capture/display_hdr.hpp"
#include "platform/capture/picture_scale.hpp"
#include "platform/system_error.hpp"
#include "platform/capture/tone_map.hpp"

namespace {

using platform::PictureSize;

TEST(CaptureTargetSizeTest, TakesThePercentOfEachSideRoundedDownAndAtLeastOnePixel) {
    struct Case {
        int percent;
        PictureSize picture, target;
    };
    // 50 percent of 1921 by 1081 is 960.5 by 540.5, rounded down to 960 by 540. 1 percent of 50 is
    // 0.5, which would round to 0 and is raised to 1, and so is 25 percent of 3.
    const Case cases[] = {
        {100, {640, 360}, {640, 360}},
        {50, {640, 360}, {320, 180}},
        {50, {1921, 1081}, {960, 540}},
        {1, {50, 50}, {1, 1}},
        {25, {3, 1000}, {1, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(platform::CaptureTargetSize(c.percent, c.picture), c.target);
    }
}

std::vector<uint8_t> Scale(const std::vector<uint8_t>& pixels, PictureSize from, PictureSize to) {
    std::vector<uint8_t> out(size_t{to.width} * to.height * 4);
    // PixelRows takes a writable pointer, hence the cast although this is the source. Rows are
    // packed, so the pitch is the width times four bytes.
    const platform::PixelRows source{const_cast<uint8_t*>(pixels.data()), from, from.width * 4u};
    platform::ScalePicture(source, {out.data(), to, to.width * 4u});
    return out;
}

TEST(ScalePictureTest, HalfSizeIsTheMeanOfEachTwoByTwoBlock) {
    // One channel differs per pixel; the others hold constants that must come through.
    const std::vector<uint8_t> pixels = {
        0,   1, 2, 255, 100, 1, 2, 255, 10, 1, 2, 255, 10, 1, 2, 255,  //
        200, 1, 2, 255, 100, 1, 2, 255, 30, 1, 2, 255, 30, 1, 2, 255,
    };
    // First block: (0 + 100 + 200 + 100) / 4 = 100. Second block: (10 + 10 + 30 + 30) / 4 = 20.
    EXPECT_EQ(Scale(pixels, {4, 2}, {2, 1}), (std::vector<uint8_t>{100, 1, 2, 255, 20, 1, 2, 255}));
}

// Bilinear sampling at pixel centres, rounded after each of the two steps, one pixel at a time.
std::vector<uint8_t> ReferenceScale(const std::vector<uint8_t>& pixels, PictureSize from, PictureSize to) {
    // Two neighbouring source positions and the share of the second one in 256ths, from 0 to 256.
    struct Sample {
        uint32_t first, second, weight;
    };
    const auto sample = [](uint32_t i, uint32_t source, uint32_t target) {
        // Maps the centre of target pixel i into the source. From 4 pixels to 2, i = 1 gives 1.5 *
        // 4 / 2 - 0.5 = 2.5, halfway between pixels 2 and 3. The clamp matters when enlarging:
        // from 3 to 7 the last pixel lands at about 2.29 and is held at 2.
        const double centre = std::clamp((i + 0.5) * source / target - 0.5, 0.0, source - 1.0);
        const auto first = static_cast<uint32_t>(centre);
        // At the last source pixel there is no next one, so both positions are the same and
        // nothing is read past the edge.
        return Sample{first, std::min(first + 1, source - 1), static_cast<uint32_t>((centre - first) * 256 + 0.5)};
    };
    // Adding 128, half of 256, rounds to the nearest value: mixing 0 and 1 at weight 128 gives
    // (128 + 128) >> 8 = 1.
    const auto mix = [](uint32_t a, uint32_t b, uint32_t weight) { return (a * (256 - weight) + b * weight + 128) >> 8; };
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < to.height; ++y)
        for (uint32_t x = 0; x < to.width; ++x)
            for (uint32_t c = 0; c < 4; ++c) {
                const Sample row = sample(y, from.height, to.height), column = sample(x, from.width, to.width);
                const auto at = [&](uint32_t sx, uint32_t sy) { return pixels[(sy * from.width + sx) * 4 + c]; };
                // Down the two columns first, then across. Each step rounds to a whole value, so
                // the other order could differ by one and the exact comparison would fail.
                const uint32_t left = mix(at(column.first, row.first), at(column.first, row.second), row.weight);
                const uint32_t right = mix(at(column.second, row.first), at(column.second, row.second), row.weight);
                out.push_back(static_cast<uint8_t>(mix(left, right, column.weight)));
            }
    return out;
}

TEST(ScalePictureTest, EveryRatioGivesBilinearSamplesRoundedAfterEachStep) {
    // Covers halving with even sides, uneven shrinking, a single target pixel, an unchanged size
    // and enlarging.
    const std::pair<PictureSize, PictureSize> cases[] = {
        {{42, 22}, {21, 11}},  // half size
        {{40, 20}, {20, 10}},  {{37, 23}, {18, 11}}, {{64, 32}, {48, 24}},
        {{50, 50}, {1, 1}},    {{9, 7}, {9, 7}},     {{3, 3}, {7, 5}},
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(testing::Message() << from.width << "x" << from.height << " to " << to.width << "x" << to.height);
        std::vector<uint8_t> pixels(size_t{from.width} * from.height * 4);
        // Eight bits from the middle of a product give an uneven pattern that is the same on each
        // run, so a failure can be repeated.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
        EXPECT_EQ(Scale(pixels, from, to), ReferenceScale(pixels, from, to));
    }
}

TEST(ScalePictureTest, RowsScaledAsSoonAsTheirSourceRowsArriveGiveTheWholePictureMadeOpaque) {
    const std::pair<PictureSize, PictureSize> cases[] = {{{42, 22}, {21, 11}}, {{37, 23}, {18, 11}}, {{3, 3}, {7, 5}}};
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(testing::Message() << from.width << "x" << from.height << " to " << to.width << "x" << to.height);
        const size_t rowBytes = size_t{from.width} * 4;
        std::vector<uint8_t> pixels(rowBytes * from.height);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
        std::vector<uint8_t> expected = ReferenceScale(pixels, from, to);
        // The reference scales alpha like any other channel, while the scaler built below with
        // true as its last argument writes 255.
        for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
        // Rows that have not arrived yet hold junk, which a target row scaled too early would show.
        std::vector<uint8_t> arriving(pixels.size(), 0x5A), out(expected.size());
        platform::PictureScaler scaler({arriving.data(), from, from.width * 4u}, {out.data(), to, to.width * 4u}, true);
        uint32_t scaled = 0;
        // Rows arrive three at a time after the first two: for a height of 22 that is 2, 5, 8, 11,
        // 14, 17, 20 and 22. The min makes the last step land on the height, where the loop ends.
        for (uint32_t rows = 2;; rows = std::min(rows + 3, from.height)) {
            std::copy_n(pixels.begin(), rows * rowBytes, arriving.begin());
            // The scaler itself says how many target rows the arrived source rows are enough for.
            const uint32_t ready = scaler.TargetRowsReady(rows);
            // Takes the rows from the first number up to, but not including, the second, so
            // passing on the last end scales each target row once.
            scaler.ScaleRows(scaled, ready);
            scaled = ready;
            if (rows == from.height) break;
        }
        // Also shows that the last call released every target row, since a row left out would
        // still be zero, alpha included.
        EXPECT_EQ(out, expected);
    }
}

TEST(MakeOpaqueTest, SetsEveryAlphaByteAndLeavesTheRestAndTheRowPadding) {
    // 19 pixels: a vector step and a few left over; 4 bytes of padding after each row.
    constexpr uint32_t kWidth = 19, kHeight = 3, kPitch = kWidth * 4 + 4;
    std::vector<uint8_t> rows(kPitch * kHeight);
    // Fills the padding too, so a write into it would show in the comparison.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 31);
    std::vector<uint8_t> expected = rows;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) expected[y * kPitch + x * 4 + 3] = 255;
    // The pitch is 80 bytes for 76 bytes of pixels, so the function has to step by the pitch and
    // not by the width.
    platform::MakeOpaque({rows.data(), {kWidth, kHeight}, kPitch});
    EXPECT_EQ(rows, expected);
}

TEST(ScalePictureTest, TheSameSizeCopiesAndOnePixelSamplesTheCentre) {
    std::vector<uint8_t> pixels(3 * 3 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(Scale(pixels, {3, 3}, {3, 3}), pixels);
    // Pixel 4 of the nine is the centre, at bytes 16 to 19. Its position works out as 0.5 * 3 / 1
    // - 0.5 = 1 in both directions, a whole number, so no neighbour is mixed in.
    const std::vector<uint8_t> centre(pixels.begin() + 16, pixels.begin() + 20);
    EXPECT_EQ(Scale(pixels, {3, 3}, {1, 1}), centre);
}

TEST(ToneMapTest, LinearScRgbBecomesSrgbWithSdrWhiteAtOne) {
    struct Case {
        float linear, sdrWhite, encoded;
    };
    // The value is divided by SDR white before it is encoded, and the result stays between 0 and
    // 1: anything brighter than SDR white gives 1, a negative value 0. Near black the curve is a
    // straight line, so 0.002 * 12.92 = 0.02584. NaN has to end as black as well, since it has no
    // meaning as a byte.
    const Case cases[] = {
        {1.0f, 2.5f, 0.6651f},  // 0.4 linear
        {2.5f, 2.5f, 1.0f},     {7.0f, 2.5f, 1.0f}, {0.0f, 1.0f, 0.0f},
        {-0.5f, 1.0f, 0.0f},    {0.002f, 1.0f, 0.02584f},  // the linear part of the curve
        {NAN, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linear);
        EXPECT_NEAR(platform::ToneMapToSrgb(c.linear, c.sdrWhite), c.encoded, 1e-4);
    }
}

TEST(ToneMapTest, HalfFloatPixelsBecomeBgraBytesWithOpaqueAlpha) {
    // A half float has one sign bit, five exponent bits with a bias of 15 and ten fraction bits.
    // 0xc100 is negative with exponent 16 and fraction 256/1024, so -(1.25 * 2) = -2.5. 0x0001 is
    // the smallest value above zero.
    EXPECT_EQ(platform::HalfToFloat(0x3c00), 1.0f);
    EXPECT_EQ(platform::HalfToFloat(0xc100), -2.5f);
    EXPECT_EQ(platform::HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_TRUE(std::isinf(platform::HalfToFloat(0x7c00)));

    // R 1.0, G 0.0, B 2.5, A 0.0 at SDR white 2.5.
    const uint16_t half[4] = {0x3c00, 0x0000, 0x4100, 0x0000};
    uint8_t bgra[4] = {};
    // The source pitch is 8 bytes, four halves of two bytes, and the target pitch 4.
    platform::ToneMapPicture({reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(half)), {1, 1}, 8},
                             {bgra, {1, 1}, 4}, 2.5f);
    // The order turns from RGBA to BGRA, so blue comes first: 2.5 / 2.5 = 1 gives 255. Red is 1 /
    // 2.5 = 0.4, encoded to 0.6651, and times 255 that rounds to 170. The source alpha of 0 is
    // ignored.
    EXPECT_EQ(bgra[0], 255);
    EXPECT_EQ(bgra[1], 0);
    EXPECT_EQ(bgra[2], 170);
    EXPECT_EQ(bgra[3], 255);
}

TEST(DisplayHdrTest, X11ShowsSdrAtEightyNitsAndOnlyTheGraphicsCardKeepsHdr) {
    const platform::DisplayHdr display = platform::DisplayHdrInfo(0x1234);
    EXPECT_FALSE(display.on);
    EXPECT_EQ(display.sdrWhiteNits, 80.0f);
    EXPECT_EQ(platform::SdrWhiteScale(display), 1.0f);
    // The scale is the white level over 80 nits: 200 / 80 = 2.5.
    EXPECT_EQ(platform::SdrWhiteScale({200.0f, true}), 2.5f);

    struct Case {
        uint32_t format;
        bool zeroCopy, hdrZeroCopyPossible, hdrOutput, staysHdr;
    };
    // The first row meets all four conditions. Each later row breaks just one of them, which is
    // enough to lose HDR.
    const Case cases[] = {
        {platform::kFormatRgba16Float, true, true, true, true},
        {platform::kFormatRgba16Float, false, true, true, false},
        {platform::kFormatRgba16Float, true, false, true, false},
        {platform::kFormatRgba16Float, true, true, false, false},
        {platform::kFormatBgra8, true, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::PictureStaysHdr(c.format, c.zeroCopy, c.hdrZeroCopyPossible, c.hdrOutput), c.staysHdr);
}

TEST(HresultTextTest, GivesTheMessageAndTheCodeInEightUpperCaseHexDigits) {
    EXPECT_EQ(platform::HresultText(platform::SystemError(3, "BadWindow (invalid Window parameter)")),
              "BadWindow (invalid Window parameter) (0x00000003)");
    // The leading 8 also shows that the code is printed as an unsigned number.
    EXPECT_EQ(platform::HresultText(platform::SystemError(0x8007000e, "Not enough memory")),
              "Not enough memory (0x8007000E)");
    // ENOMEM is 12 on Linux, hence the C, and the message is the system's own text for it.
    EXPECT_EQ(platform::HresultText(platform::ErrnoError(ENOMEM)), "Cannot allocate memory (0x0000000C)");
}

}  // namespace
