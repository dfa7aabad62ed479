#pragma once

// Pictures read back from the X server, for window tests that check and save what is shown.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb/stb_image_write.h>

#include <bit>
#include <cstdint>
#include <cstring>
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
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The tests wait for a picture by reading the screen again and again: the usual layout of a
    // 24-bit screen is read row by row, not through a call a pixel, which took most of the
    // tests' time under the sanitizers.
    const bool littleEndian = std::endian::native == std::endian::little;
    if (image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
        image->blue_mask == 0xFF && image->byte_order == (littleEndian ? LSBFirst : MSBFirst)) {
        for (int row = 0; row < height; ++row) {
            uint32_t* out = pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
            std::memcpy(out, image->data + static_cast<size_t>(row) * static_cast<size_t>(image->bytes_per_line),
                        static_cast<size_t>(width) * sizeof(uint32_t));
            for (int column = 0; column < width; ++column) out[column] &= 0xFFFFFF;
        }
    } else {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] =
                    static_cast<uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return pixels;
}

// Writes 0xRRGGBB pixels as an RGB PNG; false when nothing could be written.
inline bool WriteRgbPng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    if (pixels.empty()) return false;
    // Written through a pointer: the tests' own code is built without optimisation, where a
    // vector's insert a pixel took most of the time of the tests that save many pictures.
    std::vector<unsigned char> rgb(pixels.size() * 3);
    unsigned char* out = rgb.data();
    for (const uint32_t pixel : pixels) {
        *out++ = static_cast<unsigned char>(pixel >> 16);
        *out++ = static_cast<unsigned char>(pixel >> 8);
        *out++ = static_cast<unsigned char>(pixel);
    }
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace testing_support
