/*
 * Converts half-float pixels to bytes channel by channel: HalfToFloat decodes, ToneMapToSrgb
 * scales, clips and encodes, and ToneMapPicture rounds and reorders the channels.
 */
#include "platform/capture/tone_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = (half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1f;
    const uint32_t mantissa = half & 0x3ffu;
    float value;
    if (exponent == 0) {
        value = std::ldexp(static_cast<float>(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa == 0 ? INFINITY : NAN;
    } else {
        // Restores the implicit leading 1 bit: 0x3C00 has exponent 15 and mantissa 0, so 1024 *
        // 2^-10 = 1.
        value = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    }
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Setting the sign bit directly also covers negative zero and infinity.
    bits |= sign;
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

float ToneMapToSrgb(float linear, float sdrWhite)
{
    // NaN clips to 0 like the saturate of a shader.
    const float c = std::isnan(linear) ? 0.0f : std::clamp(linear / sdrWhite, 0.0f, 1.0f);
    return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

void ToneMapPicture(const PixelRows& source, const PixelRows& target, float sdrWhite)
{
    const auto toByte = [sdrWhite](uint16_t half) {
        // Adding 0.5 rounds to nearest: 1.25 with sdrWhite 2.5 is 0.5 linear, about 0.735 encoded,
        // and becomes 188.
        return static_cast<uint8_t>(ToneMapToSrgb(HalfToFloat(half), sdrWhite) * 255.0f + 0.5f);
    };
    // Only the source's size is used, so the target must have room for as many pixels.
    for (uint32_t y = 0; y < source.size.height; ++y) {
        const auto* in = reinterpret_cast<const uint16_t*>(source.data + y * source.rowPitch);
        uint8_t* out = target.data + y * target.rowPitch;
        for (uint32_t x = 0; x < source.size.width; ++x, in += 4, out += 4) {
            out[0] = toByte(in[2]);
            out[1] = toByte(in[1]);
            out[2] = toByte(in[0]);
            out[3] = 255;
        }
    }
}

}  // namespace platform
