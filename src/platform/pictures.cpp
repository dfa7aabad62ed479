/*
 * Converts pictures between the byte layouts that icons and the clipboard use, working on whole
 * byte vectors in memory. IconFromNetWmIcon unpacks ARGB items into RGBA; PngFromRgba and
 * DibFromRgba start from RGBA pixels and first pass the size through SizeFits. BmpFromDib takes a
 * finished DIB, so a BMP is made by calling DibFromRgba and then BmpFromDib. Failure shows as an
 * empty result, and an empty DIB gives an empty BMP.
 */
#include "platform/pictures.hpp"

#include <stb/stb_image_write.h>

namespace platform {

namespace {

constexpr size_t kDibHeaderSize = 40;
constexpr size_t kBmpFileHeaderSize = 14;

// Writes into bytes that must exist already: out needs at least at + 4 of them. The value 40
// becomes 40, 0, 0, 0.
void PutLittleEndian(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutLittleEndian16(std::vector<uint8_t>& out, size_t at, uint16_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The callback stb writes through; context is the vector PngFromRgba passed. It appends, so the
// file may come in one piece or several.
void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool SizeFits(int width, int height)
{
    // Multiplied in 64 bits, since the product may not fit an int. Below 2^31 bytes, the int
    // stride width * 4 and the 32-bit size fields cannot overflow: 23170 by 23170 (2147395600
    // bytes) passes, 23171 by 23171 does not.
    return width > 0 && height > 0 && static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 < (1ull << 31);
}

}  // namespace

IconPicture IconFromNetWmIcon(const std::vector<unsigned long>& items)
{
    size_t best = 0;
    uint64_t bestArea = 0;
    for (size_t at = 0; at + 2 <= items.size();) {
        const uint64_t width = items[at] & 0xFFFFFFFF, height = items[at + 1] & 0xFFFFFFFF;
        const uint64_t area = width * height;
        // The loop condition keeps items.size() - at - 2 from wrapping below zero. A bad entry
        // ends the walk, because the next one is found only through this one's size; the best icon
        // before it is still used.
        if (width == 0 || height == 0 || width > 4096 || height > 4096 || area > items.size() - at - 2) break;
        // Strictly larger, so the first of several icons of equal area wins.
        if (area > bestArea) {
            bestArea = area;
            best = at;
        }
        // A 16 by 16 icon takes 2 + 256 items, so the next one starts 258 further on.
        at += 2 + area;
    }
    IconPicture icon;
    if (bestArea == 0) return icon;
    icon.width = static_cast<int32_t>(items[best]);
    icon.height = static_cast<int32_t>(items[best + 1]);
    icon.rgba.resize(bestArea * 4);
    for (size_t i = 0; i < bestArea; ++i) {
        const unsigned long argb = items[best + 2 + i];
        // The item 0x80FF0000 becomes 255, 0, 0, 128: red, green, blue, then alpha.
        icon.rgba[i * 4 + 0] = static_cast<uint8_t>(argb >> 16);
        icon.rgba[i * 4 + 1] = static_cast<uint8_t>(argb >> 8);
        icon.rgba[i * 4 + 2] = static_cast<uint8_t>(argb);
        icon.rgba[i * 4 + 3] = static_cast<uint8_t>(argb >> 24);
    }
    return icon;
}

std::vector<uint8_t> PngFromRgba(const uint8_t* rgba, int width, int height, bool opaque)
{
    std::vector<uint8_t> png;
    if (rgba == nullptr || !SizeFits(width, height)) return png;
    const size_t size = static_cast<size_t>(width) * height * 4;
    // A copy, so that setting alpha leaves the caller's pixels alone.
    std::vector<uint8_t> pixels(rgba, rgba + size);
    if (opaque)
        for (size_t i = 3; i < size; i += 4) pixels[i] = 255;
    // Zero means failure; whatever was appended until then is dropped, so no partial file is
    // returned.
    if (stbi_write_png_to_func(AppendBytes, &png, width, height, 4, pixels.data(), width * 4) == 0) png.clear();
    return png;
}

std::vector<uint8_t> DibFromRgba(const uint8_t* rgba, int width, int height)
{
    if (rgba == nullptr || !SizeFits(width, height)) return {};
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t imageSize = rowBytes * height;
    // Filled with zeros, which the header fields not written below rely on.
    std::vector<uint8_t> dib(kDibHeaderSize + imageSize, 0);
    PutLittleEndian(dib, 0, kDibHeaderSize);
    PutLittleEndian(dib, 4, static_cast<uint32_t>(width));
    PutLittleEndian(dib, 8, static_cast<uint32_t>(height));  // positive: rows bottom-up
    PutLittleEndian16(dib, 12, 1);                           // planes
    PutLittleEndian16(dib, 14, 32);                          // bits per pixel; compression 0 is BI_RGB
    PutLittleEndian(dib, 20, static_cast<uint32_t>(imageSize));
    for (int row = 0; row < height; ++row) {
        // With a height of 3, DIB row 0 is read from source row 2 and row 2 from source row 0.
        const uint8_t* source = rgba + static_cast<size_t>(height - 1 - row) * rowBytes;
        uint8_t* target = dib.data() + kDibHeaderSize + static_cast<size_t>(row) * rowBytes;
        for (int x = 0; x < width; ++x) {
            target[x * 4 + 0] = source[x * 4 + 2];
            target[x * 4 + 1] = source[x * 4 + 1];
            target[x * 4 + 2] = source[x * 4 + 0];
            target[x * 4 + 3] = 255;
        }
    }
    return dib;
}

std::vector<uint8_t> BmpFromDib(const std::vector<uint8_t>& dib)
{
    if (dib.size() < kDibHeaderSize) return {};
    std::vector<uint8_t> bmp(kBmpFileHeaderSize, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLittleEndian(bmp, 2, static_cast<uint32_t>(kBmpFileHeaderSize + dib.size()));
    // Where the pixels start: 14 + 40 = 54. This holds for a DIB like DibFromRgba's, with no
    // colour table between header and pixels.
    PutLittleEndian(bmp, 10, static_cast<uint32_t>(kBmpFileHeaderSize + kDibHeaderSize));
    bmp.insert(bmp.end(), dib.begin(), dib.end());
    return bmp;
}

}  // namespace platform
