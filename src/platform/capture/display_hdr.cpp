/*
 * Reports HDR as off for every window, so SdrWhiteScale then yields 1.
 */
#include "platform/capture/display_hdr.hpp"

#include "platform/capture/captured_frame.hpp"

namespace platform {

DisplayHdr DisplayHdrInfo(WindowHandle)
{
    return {};
}

float SdrWhiteScale(const DisplayHdr& display)
{
    // With HDR on, 200 nits give 200 / 80 = 2.5.
    return display.on ? display.sdrWhiteNits / 80.0f : 1.0f;
}

bool PictureStaysHdr(uint32_t pictureFormat, bool zeroCopy, bool hdrZeroCopyPossible, bool hdrOutput)
{
    return pictureFormat == kFormatRgba16Float && zeroCopy && hdrZeroCopyPossible && hdrOutput;
}

}  // namespace platform
