/*
 * Sizes one pixel: 8 bytes for half floats, 4 for anything else.
 */
#include "platform/capture/captured_frame.hpp"

namespace platform {

uint32_t BytesPerPixel(uint32_t format)
{
    return format == kFormatRgba16Float ? 8 : 4;
}

}  // namespace platform
