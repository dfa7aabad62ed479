/*
 * Converts between 8-bit sRGB pixels and linear half floats. BgraToScRgb goes to half floats
 * through small tables filled by FloatToHalf, and HalfToSrgbTable goes back by running each 16-bit
 * pattern through HalfToFloat. Both pass the white level through UsableSdrWhite, so the same level
 * scales up in one and down in the other.
 */
#include "effects/hdr_pixels.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fx {

float UsableSdrWhite(float sdrWhite)
{
    return std::isfinite(sdrWhite) && sdrWhite > 0.0f ? sdrWhite : 1.0f;
}

uint16_t FloatToHalf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity keeps an empty mantissa; a NaN gets one mantissa bit set, or it would turn into
    // infinity.
    if (exponent == 0xFF) return static_cast<uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    // Moves the exponent from a bias of 127 to one of 15, so 1.0 goes from 127 to 15.
    const int halfExponent = static_cast<int>(exponent) - 127 + 15;
    if (halfExponent >= 31) return static_cast<uint16_t>(sign | 0x7C00u);
    if (halfExponent <= 0) {
        // Below 2^-25, half the smallest subnormal, so the nearest value is a signed zero. Zero
        // itself leaves here too.
        if (halfExponent < -10) return sign;
        // Subnormal: shift the mantissa with its hidden bit in, rounding to nearest even.
        mantissa |= 0x800000u;
        // Between 14 and 24 here. For 2^-24 the exponent is -9 and the shift 23, which leaves the
        // hidden bit as 1, the smallest subnormal.
        const uint32_t shift = static_cast<uint32_t>(14 - halfExponent);
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1);
        const uint32_t middle = 1u << (shift - 1);
        if (rest > middle || (rest == middle && (half & 1u))) ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = (static_cast<uint32_t>(halfExponent) << 10) | (mantissa >> 13);
    // The 13 dropped bits decide the rounding, and a tie goes to the even neighbour: 65520 lies
    // midway above 0x7BFF, which is odd, and so becomes 0x7C00, infinity.
    const uint32_t rest = mantissa & 0x1FFFu;
    // A carry out of the mantissa correctly moves on to the next exponent (or infinity).
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half;
    return static_cast<uint16_t>(sign | half);
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = (half & 0x8000u) ? 1u : 0u;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    // The scale treats the mantissa as an integer: 1.0 has exponent 15 and mantissa 0, giving 1024
    // * 2^-10.
    float value = 0.0f;
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? NAN : INFINITY;
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    return sign ? -value : value;
}

std::array<uint8_t, 65536> HalfToSrgbTable(float sdrWhite)
{
    const float white = UsableSdrWhite(sdrWhite);
    std::array<uint8_t, 65536> table{};
    for (uint32_t h = 0; h < 65536; ++h) {
        const float v = HalfToFloat(static_cast<uint16_t>(h));
        if ((h & 0x8000u) || std::isnan(v)) continue;
        // Infinity is clamped to 1 and gives 255. With white at 2, a value of 1 becomes 0.5 and
        // encodes to 188.
        const double c = std::min(1.0, static_cast<double>(v) / white);
        const double s = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
        table[h] = static_cast<uint8_t>(std::lround(s * 255.0));
    }
    return table;
}

void BgraToScRgb(const uint32_t* pixels, uint64_t count, bool forceOpaque, float sdrWhite, uint16_t* out)
{
    const float white = UsableSdrWhite(sdrWhite);
    // The power function runs once per byte level instead of once per pixel. White scales colour
    // alone; alpha stays linear from 0 to 1.
    std::array<uint16_t, 256> colour{};
    std::array<uint16_t, 256> alpha{};
    for (uint32_t v = 0; v < 256; ++v) {
        const double c = v / 255.0;
        const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        colour[v] = FloatToHalf(static_cast<float>(linear * white));
        alpha[v] = FloatToHalf(static_cast<float>(c));
    }
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        // Red sits in bits 16 to 23 of the pixel but comes first in the output, which needs room
        // for four halves per pixel.
        out[4 * i + 0] = colour[(p >> 16) & 0xFFu];
        out[4 * i + 1] = colour[(p >> 8) & 0xFFu];
        out[4 * i + 2] = colour[p & 0xFFu];
        out[4 * i + 3] = forceOpaque ? alpha[255] : alpha[p >> 24];
    }
}

}  // namespace fx
