#pragma once

#include <array>
#include <cstdint>

namespace fx {

// Bytes per pixel of the runtime's images: half-float RGBA in HDR, 8-bit BGRA otherwise.
inline uint32_t PicturePixelBytes(bool hdr)
{
    return hdr ? 8u : 4u;
}

// The white level to scale by: a level that is not a positive number stands for 1, so that
// a display that reported nothing neither divides by zero nor blackens the picture.
float UsableSdrWhite(float sdrWhite);

uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);

// One byte per half-float bit pattern: the value brought from SDR white to 1, clamped and
// sRGB-encoded. Negative values and NaNs give 0.
std::array<uint8_t, 65536> HalfToSrgbTable(float sdrWhite);

// 8-bit BGRA pixels as scRGB half-float RGBA, colour decoded from sRGB and scaled to SDR white.
// With forceOpaque every alpha becomes 1.
void BgraToScRgb(const uint32_t* pixels, uint64_t count, bool forceOpaque, float sdrWhite, uint16_t* out);

}  // namespace fx
