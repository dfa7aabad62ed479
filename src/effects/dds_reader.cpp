/*
 * Turns the bytes of a DDS file into plain RGBA8 pixels. Both entry points first go through
 * ReadLayout, which checks the header against the given length and yields a DdsLayout; after that
 * the decoders index the data without further bounds checks, so a new format needs its size
 * accounted for there. ReadDdsPixels then walks the layers, sending block formats to DecodeBlocks
 * and the rest to ConvertPixels. Nothing is kept between calls.
 */
#include "effects/dds_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "effects/image_budget.hpp"

namespace {

constexpr uint32_t kFlagsRequired = 0x1007;  // caps, height, width, pixel format
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kPixelFourCC = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kPixelYuv = 0x200;
constexpr uint32_t kPixelLuminance = 0x20000;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsMipmap = 0x400000;
constexpr uint32_t kCaps2Cubemap = 0x200;

// The array of five is four characters and the terminator. Going through uint8_t keeps a negative
// char from spreading its sign into the higher bytes.
constexpr uint32_t FourCC(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

// Where the pixels of a validated file lie and how they are stored.
struct DdsLayout {
    // Width and height are those of the top mip level in pixels, not in blocks.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t layers = 1;
    // Offset of the first pixel byte from the file's start: 128 for the magic and the plain
    // header, 148 with the DX10 extension.
    std::size_t headerBytes = 128;
    uint32_t blockBytes = 0;     // 0 for uncompressed data
    bool bc1 = false;            // 8-byte blocks: colour only, with one-bit alpha
    bool explicitAlpha = false;  // 4-bit alphas (DXT2, DXT3, BC2) rather than an alpha ramp
    // Filled for block formats too, but has a meaning only while blockBytes is 0.
    uint32_t bytesPerPixel = 0;
    bool blueFirst = false;  // three or four bytes stored as B, G, R
    bool opaque = false;     // a fourth byte that is padding, not alpha
    // Stored size of one layer with its mip levels, hence the step from one layer to the next,
    // while only the top level is decoded.
    uint64_t layerBytes = 0;
};

// Little-endian and independent of alignment. The caller must have checked that four bytes exist
// at the offset.
uint32_t Read32(const unsigned char* bytes, std::size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

uint16_t Read16(const unsigned char* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

// Fills the format fields from the FourCC or the DX10 extension; false for other formats.
bool ReadCompressedFormat(const unsigned char* bytes, std::size_t length, DdsLayout& layout)
{
    const uint32_t fourCC = Read32(bytes, 84);
    if (fourCC == FourCC("DX10")) {
        // The extension occupies bytes 128 to 147, so the length is tested before anything in it
        // is read. The array size at 140 must be 1; texture arrays are refused.
        if (length < 148 || Read32(bytes, 140) != 1) return false;
        layout.headerBytes = 148;
        switch (Read32(bytes, 128)) {
        // The uncompressed cases leave blockBytes at 0, which sends them to ConvertPixels, and
        // leave blueFirst and opaque false, so red is taken from the first byte and a fourth byte
        // counts as alpha.
        case 28: return true;  // R8G8B8A8_UNORM
        case 49:               // R8G8_UNORM
        case 61: return true;  // R8_UNORM
        case 71:
            layout.blockBytes = 8;
            layout.bc1 = true;
            return true;
        case 74:
            layout.blockBytes = 16;
            layout.explicitAlpha = true;
            return true;
        case 77: layout.blockBytes = 16; return true;
        default: return false;
        }
    }
    if (fourCC == FourCC("DXT1")) {
        layout.blockBytes = 8;
        layout.bc1 = true;
        return true;
    }
    if (fourCC == FourCC("DXT2") || fourCC == FourCC("DXT3")) {
        layout.blockBytes = 16;
        layout.explicitAlpha = true;
        return true;
    }
    if (fourCC == FourCC("DXT4") || fourCC == FourCC("DXT5")) {
        layout.blockBytes = 16;
        return true;
    }
    return false;
}

// Sums the top level and the levels below it. A 16x16 BC1 layer with 3 levels takes 128 + 32 + 8 =
// 168 bytes.
uint64_t LayerBytes(const DdsLayout& layout, uint32_t levels)
{
    const uint64_t width = layout.width;
    const uint64_t height = layout.height;
    if (layout.blockBytes != 0) {
        // Rounded up because a partly covered block is stored whole: a 5x5 picture needs 2x2
        // blocks.
        uint64_t total = ((height + 3) / 4) * ((width + 3) / 4) * layout.blockBytes;
        for (uint32_t level = 1; level < levels; ++level) {
            total += std::max<uint64_t>(1, height >> (level + 2)) * std::max<uint64_t>(1, width >> (level + 2)) *
                     layout.blockBytes;
        }
        return total;
    }
    uint64_t total = height * width * layout.bytesPerPixel;
    // Each level halves both sides, and the floor of 1 keeps a narrow picture from counting as
    // empty: 8x1 is followed by 4x1, 2x1 and 1x1.
    for (uint32_t level = 1; level < levels; ++level) {
        total += std::max<uint64_t>(1, height >> level) * std::max<uint64_t>(1, width >> level) * layout.bytesPerPixel;
    }
    return total;
}

std::optional<DdsLayout> ReadLayout(const unsigned char* bytes, std::size_t length)
{
    // 128 bytes cover the magic and the whole plain header, so the fixed offsets read below stay
    // in bounds. Offsets count from the start of the file, magic included.
    if (bytes == nullptr || length < 128) return std::nullopt;
    const uint32_t pixelFlags = Read32(bytes, 80);
    const uint32_t caps = Read32(bytes, 108);
    // The header and its pixel format block state their own sizes, 124 and 32.
    if (Read32(bytes, 4) != 124 || (Read32(bytes, 8) & kFlagsRequired) != kFlagsRequired || Read32(bytes, 76) != 32 ||
        (caps & kCapsTexture) == 0 || (pixelFlags & (kPixelFourCC | kPixelRgb | kPixelYuv | kPixelLuminance)) == 0) {
        return std::nullopt;
    }

    DdsLayout layout;
    layout.height = Read32(bytes, 12);
    layout.width = Read32(bytes, 16);
    if ((pixelFlags & kPixelFourCC) != 0 && !ReadCompressedFormat(bytes, length, layout)) return std::nullopt;
    if ((pixelFlags & kPixelFourCC) == 0) {
        // Legacy uncompressed data is blue first unless its red mask is the lowest byte.
        layout.blueFirst = Read32(bytes, 92) != 0xFF;
        // Without the alpha flag a fourth byte is padding, and ConvertPixels writes 255 in its
        // place.
        layout.opaque = (pixelFlags & kPixelAlpha) == 0;
    }

    const uint32_t depth = Read32(bytes, 24);
    const bool cube = (Read32(bytes, 112) & kCaps2Cubemap) != 0;
    // Never 0, which the division by layers further down relies on.
    layout.layers = depth > 1 ? depth : cube ? 6 : 1;
    if (cube && (layout.width != layout.height || depth > 1)) return std::nullopt;
    uint64_t total = 0;
    // Four bytes per pixel because the budget concerns the RGBA8 result, not the stored form. It
    // comes before the size arithmetic that uses these dimensions.
    if (!CheckImageSize(layout.width, layout.height, layout.layers, 4, total)) return std::nullopt;

    const uint32_t bitCount = Read32(bytes, 88);
    // A missing bit count is replaced by 4 bytes with alpha and 3 without.
    layout.bytesPerPixel = bitCount != 0 ? bitCount / 8 : (pixelFlags & kPixelAlpha) != 0 ? 4 : 3;
    // Block formats skip this test, since their size comes from blockBytes.
    if (layout.blockBytes == 0 && (bitCount % 8 != 0 || layout.bytesPerPixel < 1 || layout.bytesPerPixel > 4)) {
        return std::nullopt;
    }

    uint32_t levels = 1;
    const uint32_t mipCount = Read32(bytes, 28);
    if ((caps & kCapsMipmap) != 0 && mipCount > 1) {
        // The bit width of the longer side is the length of a full mip chain: 256 gives 9 levels,
        // 256 down to 1. A greater count is refused.
        if (mipCount > static_cast<uint32_t>(std::bit_width(std::max(layout.width, layout.height)))) {
            return std::nullopt;
        }
        levels = mipCount;
    }
    layout.layerBytes = LayerBytes(layout, levels);
    // Dividing the available bytes instead of multiplying layerBytes by the layers gives the same
    // answer without a product that could overflow. headerBytes never exceeds length here, so the
    // subtraction cannot wrap.
    if ((length - layout.headerBytes) / layout.layers < layout.layerBytes) return std::nullopt;
    return layout;
}

// 5:6:5 colour to 8 bits per channel, the low bits repeating the high ones.
void Expand565(uint16_t colour, unsigned char* rgba)
{
    // Repeating the high bits makes the range reach both ends: red 31 becomes 248 | 7 = 255, and 0
    // stays 0.
    const uint32_t red = colour >> 11, green = (colour >> 5) & 0x3F, blue = colour & 0x1F;
    rgba[0] = static_cast<unsigned char>(red << 3 | red >> 2);
    rgba[1] = static_cast<unsigned char>(green << 2 | green >> 4);
    rgba[2] = static_cast<unsigned char>(blue << 3 | blue >> 2);
    rgba[3] = 255;
}

// The weights must add up to parts, which keeps the result within 0 to 255; the division rounds
// down.
unsigned char Mix(unsigned a, unsigned b, unsigned weightA, unsigned weightB, unsigned parts)
{
    return static_cast<unsigned char>((a * weightA + b * weightB) / parts);
}

// Decodes one colour block into 16 RGBA texels; alpha stays 255 unless the block is a BC1
// block in its three-colour mode, where index 3 is transparent black.
void DecodeColourBlock(const unsigned char* block, bool threeColourMode, unsigned char (&texels)[16][4])
{
    const uint16_t first = Read16(block), second = Read16(block + 2);
    unsigned char palette[4][4];
    Expand565(first, palette[0]);
    Expand565(second, palette[1]);
    // The order of the raw 16-bit end points selects the BC1 mode, and equal ones give three
    // colours. With end points 255 and 0 in a channel, four colours add 170 and 85, three colours
    // add 127 and the transparent entry.
    const bool fourColours = !threeColourMode || first > second;
    for (int channel = 0; channel < 3; ++channel) {
        const unsigned a = palette[0][channel], b = palette[1][channel];
        palette[2][channel] = fourColours ? Mix(a, b, 2, 1, 3) : Mix(a, b, 1, 1, 2);
        palette[3][channel] = fourColours ? Mix(a, b, 1, 2, 3) : 0;
    }
    palette[2][3] = 255;
    palette[3][3] = fourColours ? 255 : 0;
    const uint32_t indices = Read32(block, 4);
    // Two bits per texel, lowest bits first, row by row from the top left.
    for (int texel = 0; texel < 16; ++texel) std::memcpy(texels[texel], palette[(indices >> (2 * texel)) & 3], 4);
}

// DXT2/DXT3: sixteen explicit 4-bit alphas.
void DecodeExplicitAlpha(const unsigned char* block, unsigned char (&texels)[16][4])
{
    for (int texel = 0; texel < 16; ++texel) {
        // The low half of each byte belongs to the earlier texel. Multiplying by 17 maps 0 to 15
        // exactly onto 0 to 255, so 8 becomes 136.
        const unsigned nibble = (block[texel / 2] >> (4 * (texel % 2))) & 0xF;
        texels[texel][3] = static_cast<unsigned char>(nibble * 17);
    }
}

// DXT4/DXT5: two end points and sixteen 3-bit indices into the ramp between them.
void DecodeInterpolatedAlpha(const unsigned char* block, unsigned char (&texels)[16][4])
{
    const unsigned first = block[0], second = block[1];
    unsigned ramp[8] = {first, second};
    // The order of the end points selects the ramp. 255 and 0 give six steps between them, from
    // 218 down to 36; 0 and 255 give four, 51 to 204, and the last two entries are fixed at 0 and
    // 255.
    if (first > second) {
        for (unsigned i = 1; i < 7; ++i) ramp[i + 1] = ((7 - i) * first + i * second) / 7;
    } else {
        for (unsigned i = 1; i < 5; ++i) ramp[i + 1] = ((5 - i) * first + i * second) / 5;
        ramp[6] = 0;
        ramp[7] = 255;
    }
    // The 48 index bits are gathered into one integer because an index can straddle bytes, as
    // texel 2 does with bits 6 to 8.
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i) indices |= uint64_t(block[2 + i]) << (8 * i);
    for (int texel = 0; texel < 16; ++texel) {
        texels[texel][3] = static_cast<unsigned char>(ramp[(indices >> (3 * texel)) & 7]);
    }
}

void DecodeBlocks(const DdsLayout& layout, const unsigned char* source, unsigned char* target)
{
    const uint32_t blocksWide = (layout.width + 3) / 4;
    const uint32_t blocksHigh = (layout.height + 3) / 4;
    for (uint32_t by = 0; by < blocksHigh; ++by) {
        for (uint32_t bx = 0; bx < blocksWide; ++bx) {
            const unsigned char* block = source + (std::size_t(by) * blocksWide + bx) * layout.blockBytes;
            unsigned char texels[16][4];
            if (layout.bc1) {
                DecodeColourBlock(block, true, texels);
            } else {
                // A 16-byte block holds alpha in its first half and colour in its second. Colour
                // goes first, as it sets alpha to 255, which the alpha decoders then overwrite.
                DecodeColourBlock(block + 8, false, texels);
                if (layout.explicitAlpha) {
                    DecodeExplicitAlpha(block, texels);
                } else {
                    DecodeInterpolatedAlpha(block, texels);
                }
            }
            // Clips blocks that reach past the right or bottom edge: at width 5 the second block
            // supplies one column.
            for (uint32_t y = 0; y < 4 && by * 4 + y < layout.height; ++y) {
                for (uint32_t x = 0; x < 4 && bx * 4 + x < layout.width; ++x) {
                    const std::size_t pixel = std::size_t(by * 4 + y) * layout.width + bx * 4 + x;
                    std::memcpy(target + pixel * 4, texels[y * 4 + x], 4);
                }
            }
        }
    }
}

// Reads rows as tightly packed, with no padding between them. One byte becomes opaque grey, two
// become grey and alpha.
void ConvertPixels(const DdsLayout& layout, const unsigned char* source, unsigned char* target)
{
    const std::size_t count = std::size_t(layout.width) * layout.height;
    const uint32_t size = layout.bytesPerPixel;
    for (std::size_t i = 0; i < count; ++i, source += size, target += 4) {
        if (size <= 2) {
            target[0] = target[1] = target[2] = source[0];
            target[3] = size == 2 ? source[1] : 255;
            continue;
        }
        target[0] = source[layout.blueFirst ? 2 : 0];
        target[1] = source[1];
        target[2] = source[layout.blueFirst ? 0 : 2];
        target[3] = size == 4 && !layout.opaque ? source[3] : 255;
    }
}

}  // namespace

// Shares ReadLayout with ReadDdsPixels, so both accept the same headers. The outputs are untouched
// on false.
bool ValidateDdsHeader(const unsigned char* bytes, std::size_t length, int32_t& width, int32_t& height, int32_t& layers)
{
    const std::optional<DdsLayout> layout = ReadLayout(bytes, length);
    if (!layout) return false;
    width = static_cast<int32_t>(layout->width);
    height = static_cast<int32_t>(layout->height);
    layers = static_cast<int32_t>(layout->layers);
    return true;
}

unsigned char* ReadDdsPixels(const unsigned char* bytes, std::size_t length, int32_t& width, int32_t& height,
                             int32_t& layers)
{
    const std::optional<DdsLayout> layout = ReadLayout(bytes, length);
    if (!layout) return nullptr;
    const std::size_t layerPixels = std::size_t(layout->width) * layout->height * 4;
    // The caller owns this block. The outputs are written only after decoding, so a null result
    // leaves them as they were.
    auto* pixels = static_cast<unsigned char*>(BudgetedAlloc(layerPixels * layout->layers));
    if (pixels == nullptr) return nullptr;
    for (uint32_t layer = 0; layer < layout->layers; ++layer) {
        const unsigned char* source = bytes + layout->headerBytes + layer * layout->layerBytes;
        unsigned char* target = pixels + layer * layerPixels;
        if (layout->blockBytes != 0) {
            DecodeBlocks(*layout, source, target);
        } else {
            ConvertPixels(*layout, source, target);
        }
    }
    width = static_cast<int32_t>(layout->width);
    height = static_cast<int32_t>(layout->height);
    layers = static_cast<int32_t>(layout->layers);
    return pixels;
}
