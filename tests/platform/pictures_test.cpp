/*
 * Takes the bytes made by the picture conversions apart by hand and compares them with values
 * worked out from one small picture. The DIB is also the input of the BMP check, while the PNG is
 * walked chunk by chunk, its checksums recomputed and its pixel data inflated with zlib. Refused
 * sizes must give empty results, and a truncated window icon must be passed over.
 */
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>
#include <zlib.h>

#include "platform/pictures.hpp"

namespace {

uint32_t BigEndian(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// Built byte by byte because a field need not be aligned: the BMP's file size starts at offset 2.
uint32_t LittleEndian(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

// A 3 x 2 picture whose every pixel differs, with an alpha that is not 255.
const std::vector<uint8_t> kPicture = {
    10, 20, 30, 40,  11, 21, 31, 41,  12, 22, 32, 42,
    50, 60, 70, 80,  51, 61, 71, 81,  52, 62, 72, 82,
};

TEST(ClipboardPictures, TheDibHasItsHeaderThenBottomUpOpaqueBgraRows)
{
    const std::vector<uint8_t> dib = platform::DibFromRgba(kPicture.data(), 3, 2);
    ASSERT_EQ(dib.size(), 40u + 24u);
    EXPECT_EQ(LittleEndian(dib, 0), 40u);
    EXPECT_EQ(LittleEndian(dib, 4), 3u);
    EXPECT_EQ(LittleEndian(dib, 8), 2u);
    EXPECT_EQ(LittleEndian(dib, 12), 1u | 32u << 16);  // planes, bits per pixel
    EXPECT_EQ(LittleEndian(dib, 16), 0u);              // BI_RGB
    EXPECT_EQ(LittleEndian(dib, 20), 24u);
    for (size_t at = 24; at < 40; at += 4) EXPECT_EQ(LittleEndian(dib, at), 0u);
    const std::vector<uint8_t> rows(dib.begin() + 40, dib.end());
    // The bottom row comes first, red and blue swap places and alpha becomes 255: the pixel 50,
    // 60, 70, 80 is stored as 70, 60, 50, 255.
    EXPECT_EQ(rows, (std::vector<uint8_t>{70, 60, 50, 255, 71, 61, 51, 255, 72, 62, 52, 255,
                                          30, 20, 10, 255, 31, 21, 11, 255, 32, 22, 12, 255}));

    const std::vector<uint8_t> bmp = platform::BmpFromDib(dib);
    ASSERT_EQ(bmp.size(), 14u + dib.size());
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(LittleEndian(bmp, 2), bmp.size());
    // The pixels start after the 14-byte file header and the 40-byte DIB header: 14 + 40 = 54.
    EXPECT_EQ(LittleEndian(bmp, 10), 54u);
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14));
}

TEST(ClipboardPictures, ThePngHoldsTheOpaquePixelsInSoundChunks)
{
    stbi_write_force_png_filter = 0;  // plain rows, so that inflating is enough to read them
    const std::vector<uint8_t> png = platform::PngFromRgba(kPicture.data(), 3, 2, true);
    // The setting is global, so it goes back to -1, the library's automatic choice, before a
    // failed assertion can leave the test.
    stbi_write_force_png_filter = -1;
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    std::vector<uint8_t> compressed;
    std::string chunks;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = BigEndian(&png[at]);
        ASSERT_LE(at + 12 + length, png.size());
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        chunks += type + " ";
        // The checksum covers the four type bytes and the data but not the length field, hence
        // length + 4 bytes from at + 4.
        EXPECT_EQ(crc32(0, &png[at + 4], length + 4), BigEndian(&png[at + 8 + length])) << type;
        if (type == "IHDR") {
            EXPECT_EQ(BigEndian(&png[at + 8]), 3u);
            EXPECT_EQ(BigEndian(&png[at + 12]), 2u);
            EXPECT_EQ(png[at + 16], 8);  // bits per channel
            EXPECT_EQ(png[at + 17], 6);  // RGBA
        }
        if (type == "IDAT") compressed.insert(compressed.end(), &png[at + 8], &png[at + 8 + length]);
        at += 12 + length;
    }
    EXPECT_EQ(chunks, "IHDR IDAT IEND ");
    // Each row is one filter byte, 0 here, then 3 pixels of 4 bytes: 2 * 13 = 26 bytes.
    std::vector<uint8_t> rows(2 * (1 + 12));
    uLongf size = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &size, compressed.data(), compressed.size()), Z_OK);
    ASSERT_EQ(size, rows.size());
    EXPECT_EQ(rows, (std::vector<uint8_t>{0, 10, 20, 30, 255, 11, 21, 31, 255, 12, 22, 32, 255,
                                          0, 50, 60, 70, 255, 51, 61, 71, 255, 52, 62, 72, 255}));
}

TEST(ClipboardPictures, NoPictureGivesNoFile)
{
    EXPECT_TRUE(platform::PngFromRgba(nullptr, 3, 2, true).empty());
    EXPECT_TRUE(platform::PngFromRgba(kPicture.data(), 0, 2, true).empty());
    EXPECT_TRUE(platform::DibFromRgba(kPicture.data(), 3, -2).empty());
    // The pixels would take 65536 * 65536 * 4 = 2^34 bytes, a product that wraps to 0 in 32 bits.
    EXPECT_TRUE(platform::DibFromRgba(kPicture.data(), 65536, 65536).empty());  // beyond 2 GiB
}

TEST(WindowIcons, TheLargestWholeIconBecomesRgba)
{
    // Each icon is a width, a height, then width * height pixels packed as ARGB, so 0x80112233
    // becomes the bytes 11 22 33 80. The last entry claims the largest area but is cut short, so
    // the 2 x 1 icon wins.
    const std::vector<unsigned long> items = {
        1, 1, 0xFF0000FF,                                            // 1 x 1
        2, 1, 0x80112233, 0xFF445566,                                // 2 x 1: the largest
        2, 2, 0xFFFFFFFF,                                            // claims 4 pixels, holds 1
    };
    const platform::IconPicture icon = platform::IconFromNetWmIcon(items);
    EXPECT_EQ(icon.width, 2);
    EXPECT_EQ(icon.height, 1);
    EXPECT_EQ(icon.rgba, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0xFF}));
    EXPECT_TRUE(platform::IconFromNetWmIcon({}).rgba.empty());
    EXPECT_TRUE(platform::IconFromNetWmIcon({0, 5}).rgba.empty());
}

}  // namespace
