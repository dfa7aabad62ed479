/*
 * Checks the arithmetic that carries pictures between 8-bit sRGB and half-float scRGB, on the CPU
 * alone. The float and half conversions are tested on chosen bit patterns, and the other tests
 * build on them to index a 65536-entry table that maps the bits of a half to an sRGB byte. Bytes
 * survive the trip when the same SDR white is used both ways.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/hdr_pixels.hpp"

namespace fx {
namespace {

TEST(HdrPixels, HalfFloatConversionRoundsAndKeepsSpecialValues)
{
    struct Case {
        float value;
        uint16_t half;
        bool exact;  // the half holds the value itself
    };
    // 65520 lies halfway between the largest half, 65504, and 65536, and goes to infinity. 2.9e-8
    // is less than half the smallest subnormal and goes to zero. Just above 1 the halves are
    // 1/1024 apart, so 1 + 1/2048 goes down to 0x3C00 and 1 + 3/2048 up to 0x3C02.
    const Case cases[] = {
        {0.0f, 0x0000, true},
        {-0.0f, 0x8000, true},
        {1.0f, 0x3C00, true},
        {-2.0f, 0xC000, true},
        {65504.0f, 0x7BFF, true},
        {65520.0f, 0x7C00, false},
        {1e9f, 0x7C00, false},
        {INFINITY, 0x7C00, true},
        {5.9604645e-8f, 0x0001, true},  // smallest subnormal
        {2.9e-8f, 0x0000, false},
        {6.1035156e-5f, 0x0400, true},  // smallest normal
        // Halfway between two halves rounds to the even one.
        {1.00048828125f, 0x3C00, false},
        {1.00146484375f, 0x3C02, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
        if (c.exact) {
            EXPECT_EQ(HalfToFloat(c.half), c.value) << c.value;
        }
    }
    // Kept out of the table because a NaN never equals itself.
    EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(NAN))));
}

TEST(HdrPixels, ReadBackTableClampsAtSdrWhiteAndZeroesNegativesAndNans)
{
    const float white = 2.5f;
    const std::array<uint8_t, 65536> table = HalfToSrgbTable(white);
    EXPECT_EQ(table[FloatToHalf(2.0f * white)], 255);
    EXPECT_EQ(table[FloatToHalf(white)], 255);
    EXPECT_EQ(table[FloatToHalf(INFINITY)], 255);
    EXPECT_EQ(table[FloatToHalf(-1.0f)], 0);
    EXPECT_EQ(table[FloatToHalf(-0.0f)], 0);
    EXPECT_EQ(table[0x7E00], 0);  // NaN
    EXPECT_EQ(table[0], 0);
    // Linear 0.214 of white is sRGB 0.5.
    EXPECT_EQ(table[FloatToHalf(0.21404114f * white)], 128);
}

TEST(HdrPixels, SdrWhiteThatIsNotPositiveCountsAsOne)
{
    const std::array<uint8_t, 65536> one = HalfToSrgbTable(1.0f);
    // Infinity is positive, yet it falls back to 1 as well.
    for (float white : {0.0f, -3.0f, NAN, INFINITY}) {
        EXPECT_EQ(UsableSdrWhite(white), 1.0f);
        EXPECT_EQ(HalfToSrgbTable(white), one) << white;
    }
}

TEST(HdrPixels, EightBitPictureSurvivesTheTripThroughScRgb)
{
    // Every byte value in every channel, with its alpha.
    std::vector<uint32_t> bgra;
    // Red, green and blue differ in every pixel, so swapped channels would show; v = 0 gives
    // 0x0000FF5A.
    for (uint32_t v = 0; v < 256; ++v) bgra.push_back((v << 24) | (v << 16) | ((255 - v) << 8) | (v ^ 0x5A));
    for (float white : {1.0f, 2.5f, 0.0f}) {
        std::vector<uint16_t> half(bgra.size() * 4);
        BgraToScRgb(bgra.data(), bgra.size(), false, white, half.data());
        const std::array<uint8_t, 65536> table = HalfToSrgbTable(white);
        for (size_t i = 0; i < bgra.size(); ++i) {
            const uint32_t p = bgra[i];
            ASSERT_EQ(table[half[4 * i + 0]], (p >> 16) & 0xFF) << "white " << white << " pixel " << i;
            ASSERT_EQ(table[half[4 * i + 1]], (p >> 8) & 0xFF);
            ASSERT_EQ(table[half[4 * i + 2]], p & 0xFF);
            // Alpha is linear and skips the table. Rounding to a half moves it by at most 1/4096,
            // about 0.06 of a level, so the byte comes back.
            ASSERT_EQ(std::lround(HalfToFloat(half[4 * i + 3]) * 255.0f), p >> 24);
        }
    }
    std::vector<uint16_t> opaque(4);
    const uint32_t transparent = 0x00102030;
    // The true argument forces alpha to 1 although the pixel holds 0.
    BgraToScRgb(&transparent, 1, true, 1.0f, opaque.data());
    EXPECT_EQ(HalfToFloat(opaque[3]), 1.0f);
}

}  // namespace
}  // namespace fx
