#pragma once

// Pictures the desktop services hand over: icons, and the clipboard's picture formats.

#include <cstdint>
#include <vector>

namespace platform {

// RGBA pixels, 4 bytes each, rows top to bottom; empty when there is no picture.
struct IconPicture {
    std::vector<uint8_t> rgba;
    int32_t width = 0;
    int32_t height = 0;
};

// The largest icon of an _NET_WM_ICON property (items: width, height, then that many ARGB
// pixels, repeated); empty when the property holds none whole.
IconPicture IconFromNetWmIcon(const std::vector<unsigned long>& items);

// A PNG file of the RGBA pixels; empty when it cannot be made.
std::vector<uint8_t> PngFromRgba(const uint8_t* rgba, int width, int height, bool opaque);
// A device-independent bitmap: a 40-byte BITMAPINFOHEADER (bottom-up rows, 32 bits, BI_RGB),
// then the rows from the last to the first as blue, green, red and 255.
std::vector<uint8_t> DibFromRgba(const uint8_t* rgba, int width, int height);
// The DIB as a BMP file (image/bmp): the 14-byte file header before it.
std::vector<uint8_t> BmpFromDib(const std::vector<uint8_t>& dib);

}  // namespace platform
