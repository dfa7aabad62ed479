#pragma once

// The HDR state of the game's display and what it means for a captured picture.

#include <cstdint>

#include "platform/windows/window.hpp"

namespace platform {

struct DisplayHdr {
    float sdrWhiteNits = 80.0f;  // meaningful only while HDR is on
    bool on = false;
};

// X11 has no HDR output: every screen shows SDR, with SDR white at 80 nits.
DisplayHdr DisplayHdrInfo(WindowHandle window);

// SDR white in scRGB units (nits / 80), 1 when the display is not in HDR.
float SdrWhiteScale(const DisplayHdr& display);

// Whether a picture stays half-float HDR: only on the graphics card (the zero-copy path, when
// Vulkan can import half-float pictures) and only when HDR output is wished. Otherwise it is
// tone-mapped into 8 bits.
bool PictureStaysHdr(uint32_t pictureFormat, bool zeroCopy, bool hdrZeroCopyPossible, bool hdrOutput);

}  // namespace platform
