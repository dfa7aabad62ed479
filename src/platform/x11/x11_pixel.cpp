/*
 * Widens each channel to the 16 bits of XColor and lets the server pick the pixel.
 */
#include "platform/x11/x11_pixel.hpp"

#include <X11/Xlib.h>

namespace platform::x11 {

unsigned long PixelOfColour(Display* display, unsigned long rgb)
{
    const unsigned long red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    XColor colour{};
    // 257 spreads 8 bits over 16 evenly: 0 stays 0, 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF.
    colour.red = static_cast<unsigned short>(red * 257);
    colour.green = static_cast<unsigned short>(green * 257);
    colour.blue = static_cast<unsigned short>(blue * 257);
    const int screen = DefaultScreen(display);
    if (XAllocColor(display, DefaultColormap(display, screen), &colour) != 0) return colour.pixel;
    return red + green + blue >= 3 * 128 ? WhitePixel(display, screen) : BlackPixel(display, screen);
}

}  // namespace platform::x11
