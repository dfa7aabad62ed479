#pragma once

// Turning a linear scRGB (HDR) picture into 8-bit sRGB for the effects.

#include <cstdint>

#include "platform/capture/picture_scale.hpp"

namespace platform {

float HalfToFloat(uint16_t half);

// One channel: linear / sdrWhite clipped to 0..1, then sRGB-encoded. sdrWhite is in scRGB
// units (nits / 80), so SDR white becomes 1 and everything brighter clips.
float ToneMapToSrgb(float linear, float sdrWhite);

// Half-float R, G, B, A pixels of the source into B, G, R, A bytes of the same size, alpha 255.
void ToneMapPicture(const PixelRows& source, const PixelRows& target, float sdrWhite);

}  // namespace platform
