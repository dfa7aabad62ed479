#pragma once

// Pictures read back from the X server, for window tests that check and save what is shown.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The drawable's pixels in the rectangle as 0xRRGGBB, row by row; empty when it cannot be read.
inline std::vector<uint32_t> ReadPixels(Display* display, Drawable drawable, int x, int y, int width, int height)
{
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display, drawable, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

// Writes 0xRRGGBB pixels as an RGB PNG; false when nothing could be written.
inline bool WriteRgbPng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    std::vector<unsigned char> rgb;
    for (uint32_t pixel : pixels)
        rgb.insert(rgb.end(), {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                               static_cast<unsigned char>(pixel)});
    if (rgb.empty()) return false;
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace testing_support
