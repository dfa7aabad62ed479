/*
 * Tests the way from an encoded picture to pixels in memory, for PNG, BMP, TGA, JPEG and DDS,
 * given as bytes or as a file. The inputs are made here, the ordinary formats by stb's writer from
 * one small picture and the DDS files field by field, so the expected pixels are known. The size
 * is judged from the header before a decoder runs, and the error texts tell which stage refused
 * the input. Decoded pixels count against the shared image budget until their LoadedImage goes, so
 * the file test compares the count before and after.
 */
#include "effects/image_decoding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "core/temp_folder.hpp"
#include "effects/dds_reader.hpp"
#include "effects/image_budget.hpp"

namespace {

using Bytes = std::vector<unsigned char>;

// A 3x2 picture with every channel different, alpha included.
const unsigned char kPicture[3 * 2 * 4] = {
    255, 0,   0,   255, 0,  255, 0,  200, 0,   0,   255, 100,
    10,  20,  30,  255, 40, 50,  60, 255, 128, 128, 128, 0,
};

// The writer may call this several times for one file, so it appends; context is the Bytes object
// given to the writer.
void AppendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<Bytes*>(context);
    bytes->insert(bytes->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

// An unknown format name gives an empty result, which callers can test for.
Bytes Encode(const std::string& format) {
    Bytes bytes;
    // PNG wants the row stride in bytes, 3 pixels of 4; the JPEG call below passes a quality in
    // that place.
    if (format == "png") stbi_write_png_to_func(AppendBytes, &bytes, 3, 2, 4, kPicture, 3 * 4);
    if (format == "bmp") stbi_write_bmp_to_func(AppendBytes, &bytes, 3, 2, 4, kPicture);
    if (format == "tga") stbi_write_tga_to_func(AppendBytes, &bytes, 3, 2, 4, kPicture);
    if (format == "jpg") stbi_write_jpg_to_func(AppendBytes, &bytes, 3, 2, 4, kPicture, 100);
    return bytes;
}

// Signature and IHDR of a PNG, enough for the size probe, with no picture data behind it.
Bytes PngHeader(uint32_t width, uint32_t height) {
    // The 13 is the length of the IHDR data: two 4-byte sizes and 5 more bytes.
    Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t value : {width, height}) {
        // Most significant byte first, as PNG stores numbers: 8192 becomes 0, 0, 32, 0.
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
    // Five bytes complete the 13 of IHDR and the last four fill its checksum field.
    for (unsigned char byte : {8, 6, 0, 0, 0, 0, 0, 0, 0}) bytes.push_back(byte);
    return bytes;
}

LoadedImage Decode(const Bytes& bytes, bool wantFloat = false) {
    return DecodeImage(bytes.data(), bytes.size(), wantFloat);
}

TEST(ImageDecoding, LosslessFormatsGiveTheirPixelsTopRowFirst) {
    for (const char* format : {"png", "bmp", "tga"}) {
        const Bytes file = Encode(format);
        ASSERT_FALSE(file.empty()) << format;
        const LoadedImage image = Decode(file);
        ASSERT_NE(image.pixels, nullptr) << format << ": " << image.error;
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.layers, 1);
        EXPECT_TRUE(image.error.empty());
        // BMP and TGA store blue first and can store the bottom row first, so a match with the
        // source bytes shows that both orders have been put right.
        EXPECT_EQ(std::memcmp(image.pixels, kPicture, sizeof kPicture), 0) << format;
    }
}

TEST(ImageDecoding, JpegDecodesToOpaqueRgba) {
    const LoadedImage image = Decode(Encode("jpg"));
    ASSERT_NE(image.pixels, nullptr) << image.error;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    const auto* pixels = static_cast<const unsigned char*>(image.pixels);
    // JPEG carries no alpha, so the source's 200, 100 and 0 come back as 255. Its colours are
    // lossy and are not compared.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pixels[i * 4 + 3], 255);
}

TEST(ImageDecoding, FloatOutputIsLinearColourWithStraightAlpha) {
    const LoadedImage image = Decode(Encode("png"), true);
    ASSERT_NE(image.pixels, nullptr) << image.error;
    const auto* pixels = static_cast<const float*>(image.pixels);
    EXPECT_FLOAT_EQ(pixels[0], 1.0f);
    EXPECT_FLOAT_EQ(pixels[1], 0.0f);
    // Pixel 5 is grey 128 with alpha 0: 0.502 to the power 2.2 is about 0.2195. Colour multiplied
    // by alpha would be 0.
    EXPECT_NEAR(pixels[5 * 4 + 0], std::pow(128 / 255.0f, 2.2f), 1e-6);
    // Alpha is scaled without the power: 200 / 255 = 0.784.
    EXPECT_NEAR(pixels[1 * 4 + 3], 200 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(pixels[5 * 4 + 3], 0.0f);
}

TEST(ImageDecoding, SizesAreJudgedFromTheHeaderBeforeDecoding) {
    // A header that passes the size check gets as far as the decoder, which finds no data.
    const std::string tooLarge = "invalid image or dimensions beyond the size limit";
    const std::string decoderFailed = "could not decode image within the memory limit";
    struct Case {
        uint32_t width, height;
        bool wantFloat;
        // Refers to one of the two strings above, which outlive the cases.
        const std::string& error;
    };
    // At 4 bytes a pixel 8192 x 4096 is exactly 128 MiB and passes, while 5793 x 5793 goes over.
    // Float output takes 16 bytes a pixel, which halves the longest square side: 2896 passes and
    // 2897 fails. 16385 x 1 is small in bytes but too long on one axis.
    const Case cases[] = {
        {8192, 4096, false, decoderFailed}, {5792, 5792, false, decoderFailed}, {5793, 5793, false, tooLarge},
        {2896, 2896, true, decoderFailed},  {2897, 2897, true, tooLarge},       {16385, 1, false, tooLarge},
    };
    for (const Case& c : cases) {
        const LoadedImage image = Decode(PngHeader(c.width, c.height), c.wantFloat);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.error, c.error) << c.width << "x" << c.height;
        // A refused picture reports width 0, even though the header gave a size.
        EXPECT_EQ(image.width, 0);
    }
}

TEST(ImageDecoding, BrokenInputIsReportedNotDecoded) {
    const Bytes png = Encode("png");
    // The first half still holds the whole header, so the size check passes and the decoder is the
    // one to fail.
    const Bytes truncated(png.begin(), png.begin() + png.size() / 2);
    const Bytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // The signature of a Radiance file with nothing behind it, refused even when float output is
    // asked for.
    const Bytes radiance = {'#', '?', 'R', 'A', 'D', 'I', 'A', 'N', 'C', 'E', '\n'};

    // The bytes are a good PNG, so the size of 0 alone causes the refusal.
    EXPECT_EQ(DecodeImage(png.data(), 0, false).error, "image file is empty or exceeds the size limit");
    EXPECT_EQ(Decode(garbage).error, "invalid image or dimensions beyond the size limit");
    EXPECT_EQ(Decode(radiance, true).error, "invalid image or dimensions beyond the size limit");
    EXPECT_EQ(Decode(truncated).error, "could not decode image within the memory limit");
}

TEST(ImageDecoding, FilesAreReadWithinTheBudgetAndGiveEveryByteBack) {
    const int64_t before = ImageMemoryBudget::UsedBytes();
    TempFolder folder;
    const auto write = [&](const std::string& name, const Bytes& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before it is read.
        std::ofstream(folder.path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return folder.path() / name;
    };
    const auto picture = write("picture.png", Encode("png"));
    const auto empty = write("empty.png", {});
    const auto broken = write("broken.png", Bytes(40, 0xAB));
    {
        LoadedImage image = LoadImageFile(picture, false);
        ASSERT_NE(image.pixels, nullptr) << image.error;
        EXPECT_EQ(std::memcmp(image.pixels, kPicture, sizeof kPicture), 0);
        // What stays counted is the pixels, 3 * 2 * 4 = 24 bytes; the memory used for reading and
        // decoding has been given back.
        EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before + int64_t(sizeof kPicture));

        // The float picture holds 3 * 2 * 16 = 96 bytes. The move has to free them as it takes
        // over the 24, or the count would stay at 120.
        LoadedImage moved = LoadImageFile(picture, true);
        moved = std::move(image);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before + int64_t(sizeof kPicture));
    }
    EXPECT_EQ(LoadImageFile(empty, false).error, "image file is missing or exceeds the size limit");
    EXPECT_EQ(LoadImageFile(folder.path() / "missing.png", false).error,
              "image file is missing or exceeds the size limit");
    // A folder gets the same error as a missing file.
    EXPECT_EQ(LoadImageFile(folder.path(), false).error, "image file is missing or exceeds the size limit");
    EXPECT_EQ(LoadImageFile(broken, false).error, "invalid image or dimensions beyond the size limit");
    {
        // Leaves 10 bytes, fewer than the PNG file itself takes.
        const uint64_t held = ImageMemoryBudget::kTotalLimit - ImageMemoryBudget::UsedBytes() - 10;
        ASSERT_TRUE(ImageMemoryBudget::TryReserve(held));
        EXPECT_EQ(LoadImageFile(picture, false).error, "image memory limit reached");
        ImageMemoryBudget::GiveBack(held);
    }
    EXPECT_EQ(ImageMemoryBudget::UsedBytes(), before);
}

// DDS files made field by field; the defaults describe one 4x4 DXT1 texture.
struct DdsSpec {
    // 124 bytes of header and the 4 magic bytes before it make up the 128 that MakeDds starts
    // with.
    uint32_t size = 124;
    uint32_t flags = 0x1007;
    uint32_t height = 4;
    uint32_t width = 4;
    uint32_t depth = 0;
    uint32_t mips = 0;
    uint32_t formatSize = 32;
    uint32_t formatFlags = 0x4;
    // MakeDds copies exactly four characters from here, so the string must have at least four.
    const char* fourCC = "DXT1";
    uint32_t bitCount = 0;
    uint32_t redMask = 0;
    uint32_t caps = 0x1000;
    uint32_t caps2 = 0;
    uint32_t dxgiFormat = 0;  // with fourCC "DX10"
    uint32_t arraySize = 1;
};

Bytes MakeDds(const DdsSpec& spec, const Bytes& data) {
    // Bytes that no field below sets stay zero.
    Bytes bytes(128, 0);
    const auto put = [&](std::size_t offset, uint32_t value) {
        // Least significant byte first: 0x1007 becomes 07 10 00 00. Offsets count from the start
        // of the file, magic included.
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    std::memcpy(bytes.data(), "DDS ", 4);
    put(4, spec.size);
    put(8, spec.flags);
    put(12, spec.height);
    put(16, spec.width);
    put(24, spec.depth);
    put(28, spec.mips);
    put(76, spec.formatSize);
    put(80, spec.formatFlags);
    std::memcpy(bytes.data() + 84, spec.fourCC, 4);
    put(88, spec.bitCount);
    put(92, spec.redMask);
    put(108, spec.caps);
    put(112, spec.caps2);
    if (std::string(spec.fourCC) == "DX10") {
        // The buffer has to grow before the puts at 128 and 140, which would otherwise write past
        // its end. Pixel data then follows these 20 extra bytes.
        bytes.resize(148, 0);
        put(128, spec.dxgiFormat);
        put(140, spec.arraySize);
    }
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// One BC1 block: colour 0 pure red, colour 1 pure blue, texel i taking index i % 4.
const Bytes kRedBlueBlock = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};

TEST(DdsReader, HeadersAreAcceptedOnlyWhenTheReaderCanDecodeThem) {
    struct Case {
        const char* what;
        DdsSpec spec;
        // Zero bytes placed after the header. Cases refused for their header get enough of them,
        // so that a shortage cannot be the reason.
        std::size_t dataBytes;
        bool accepted;
    };
    const DdsSpec dxt1;
    DdsSpec mipmapped = dxt1;
    mipmapped.width = mipmapped.height = 8;
    mipmapped.caps |= 0x400000;
    mipmapped.mips = 4;  // 8, 4, 2, 1
    DdsSpec tooManyMips = mipmapped;
    tooManyMips.mips = 5;
    DdsSpec cube = dxt1;
    cube.caps2 = 0x200;
    DdsSpec oblongCube = cube;
    oblongCube.width = 8;
    DdsSpec dx10 = dxt1;
    dx10.fourCC = "DX10";
    dx10.dxgiFormat = 71;
    DdsSpec dx10Array = dx10;
    dx10Array.arraySize = 2;
    DdsSpec dx10Float = dx10;
    dx10Float.dxgiFormat = 2;
    DdsSpec rgb24 = dxt1;
    rgb24.formatFlags = 0x40;
    rgb24.bitCount = 24;
    DdsSpec rgb12 = rgb24;
    rgb12.bitCount = 12;
    DdsSpec rgb40 = rgb24;
    rgb40.bitCount = 40;
    DdsSpec unknownFourCC = dxt1;
    unknownFourCC.fourCC = "ATI2";
    DdsSpec badSize = dxt1;
    badSize.size = 123;
    DdsSpec noWidthFlag = dxt1;
    // This is 0x1007 without the 0x4 bit, the one that announces the width.
    noWidthFlag.flags = 0x1003;
    DdsSpec badFormatSize = dxt1;
    badFormatSize.formatSize = 24;
    DdsSpec noFormatKind = dxt1;
    noFormatKind.formatFlags = 0x1;
    DdsSpec noTextureCaps = dxt1;
    noTextureCaps.caps = 0x8;
    DdsSpec wide = dxt1;
    wide.width = 16385;
    DdsSpec volume = rgb24;
    volume.depth = 3;

    // Sizes round up to whole 4x4 blocks of 8 bytes. The 8x8 chain takes 4 blocks for its first
    // level and one each for 4x4, 2x2 and 1x1, so 32 + 8 + 8 + 8 = 56; a width of 16385 makes 4097
    // blocks.
    const Case cases[] = {
        {"DXT1", dxt1, 8, true},
        {"DXT1 a byte short", dxt1, 7, false},
        {"mip chain", mipmapped, 32 + 8 + 8 + 8, true},
        {"mip chain a byte short", mipmapped, 32 + 8 + 8 + 7, false},
        {"more mips than the chain", tooManyMips, 1000, false},
        {"cube map", cube, 6 * 8, true},
        {"cube map a byte short", cube, 6 * 8 - 1, false},
        {"cube map not square", oblongCube, 6 * 16, false},
        {"DX10 BC1", dx10, 8, true},
        {"DX10 array of two", dx10Array, 16, false},
        {"DX10 float format", dx10Float, 256, false},
        {"24-bit RGB", rgb24, 4 * 4 * 3, true},
        {"volume of three slices", volume, 3 * 4 * 4 * 3, true},
        {"12-bit pixels", rgb12, 100, false},
        {"5-byte pixels", rgb40, 100, false},
        {"unknown FourCC", unknownFourCC, 100, false},
        {"header size", badSize, 8, false},
        {"missing width flag", noWidthFlag, 8, false},
        {"pixel format size", badFormatSize, 8, false},
        {"no format kind", noFormatKind, 8, false},
        {"no texture caps", noTextureCaps, 8, false},
        {"too wide", wide, 4097 * 8, false},
    };
    for (const Case& c : cases) {
        const Bytes file = MakeDds(c.spec, Bytes(c.dataBytes, 0));
        int32_t width = 0, height = 0, layers = 0;
        EXPECT_EQ(ValidateDdsHeader(file.data(), file.size(), width, height, layers), c.accepted) << c.what;
    }
    const Bytes headerOnly = MakeDds(dxt1, {});
    int32_t width = 0, height = 0, layers = 0;
    // The buffer holds a full 128-byte header, but the size passed is one byte less, which must be
    // enough to refuse it.
    EXPECT_FALSE(ValidateDdsHeader(headerOnly.data(), 127, width, height, layers));
}

TEST(DdsReader, CompressedBlocksDecodeToRgba) {
    // DXT5 alpha: end points 255 and 0 with indices 0, 1, 2, ... giving 255, 0, then the ramp.
    Bytes dxt5 = {255, 0};
    uint64_t indices = 0;
    // Sixteen 3-bit indices fill 48 bits with texel 0 lowest; the next loop writes them as 6
    // bytes, low byte first.
    for (int texel = 0; texel < 16; ++texel) indices |= uint64_t(texel % 8) << (3 * texel);
    for (int i = 0; i < 6; ++i) dxt5.push_back(static_cast<unsigned char>(indices >> (8 * i)));
    // The 8 alpha bytes come before the 8 colour bytes, in DXT3 as well.
    dxt5.insert(dxt5.end(), kRedBlueBlock.begin(), kRedBlueBlock.end());
    Bytes dxt3(8, 0);
    // Four bits a texel, low half first: texel 0 gets 0 and texel 1 gets 15, which widens to 255.
    dxt3[0] = 0xF0;  // texel 0 alpha 0, texel 1 alpha 255
    dxt3.insert(dxt3.end(), kRedBlueBlock.begin(), kRedBlueBlock.end());
    DdsSpec dxt5Spec;
    dxt5Spec.fourCC = "DXT5";
    DdsSpec dxt3Spec;
    dxt3Spec.fourCC = "DXT3";

    const LoadedImage bc1 = Decode(MakeDds(DdsSpec{}, kRedBlueBlock));
    const LoadedImage bc3 = Decode(MakeDds(dxt5Spec, dxt5));
    const LoadedImage bc2 = Decode(MakeDds(dxt3Spec, dxt3));
    // The three files share one colour block, so the same colours are expected from them; just the
    // alpha differs.
    for (const LoadedImage* image : {&bc1, &bc3, &bc2}) {
        ASSERT_NE(image->pixels, nullptr) << image->error;
        EXPECT_EQ(image->width, 4);
        EXPECT_EQ(image->layers, 1);
        const auto* texel = static_cast<const unsigned char*>(image->pixels);
        EXPECT_EQ((std::vector<int>{texel[0], texel[1], texel[2]}), (std::vector<int>{255, 0, 0}));
        EXPECT_EQ((std::vector<int>{texel[4], texel[5], texel[6]}), (std::vector<int>{0, 0, 255}));
        // Index 2 mixes two parts of red with one of blue: 2 * 255 / 3 = 170 and 255 / 3 = 85.
        EXPECT_EQ((std::vector<int>{texel[8], texel[9], texel[10]}), (std::vector<int>{170, 0, 85}));
    }
    const auto alpha = [](const LoadedImage& image, int texel) {
        return static_cast<const unsigned char*>(image.pixels)[texel * 4 + 3];
    };
    // Index 3 is an opaque mix here because colour 0, 0xF800, is above colour 1, 0x001F.
    EXPECT_EQ(alpha(bc1, 3), 255);
    EXPECT_EQ(alpha(bc3, 0), 255);
    EXPECT_EQ(alpha(bc3, 1), 0);
    // Index 2 is the first step down the ramp: (6 * 255 + 1 * 0) / 7 gives 218 after rounding
    // down.
    EXPECT_EQ(alpha(bc3, 2), (6 * 255) / 7);
    EXPECT_EQ(alpha(bc2, 0), 0);
    EXPECT_EQ(alpha(bc2, 1), 255);
}

TEST(DdsReader, BlockColourModeWithTransparentBlack) {
    // Colour 0 below colour 1 switches BC1 to three colours and transparent black.
    const Bytes block = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    // The block puts blue, 0x001F, before red, 0xF800, and each 0xFF byte packs index 3 four
    // times, so the first texel takes the transparent entry.
    const LoadedImage image = Decode(MakeDds(DdsSpec{}, block));
    ASSERT_NE(image.pixels, nullptr) << image.error;
    const auto* texel = static_cast<const unsigned char*>(image.pixels);
    EXPECT_EQ((std::vector<int>{texel[0], texel[1], texel[2], texel[3]}), (std::vector<int>{0, 0, 0, 0}));
}

TEST(DdsReader, UncompressedPixelsAndLayers) {
    DdsSpec bgra;
    bgra.formatFlags = 0x41;
    bgra.bitCount = 32;
    // Red sits in bits 16 to 23, the third byte of a little-endian pixel, so 1 2 3 4 has to come
    // out as 3 2 1 4.
    bgra.redMask = 0xFF0000;
    bgra.width = 2;
    bgra.height = 1;
    const LoadedImage swapped = Decode(MakeDds(bgra, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_NE(swapped.pixels, nullptr) << swapped.error;
    // The escapes are octal, so \10 is 8, and \377 further down is 255.
    EXPECT_EQ(std::memcmp(swapped.pixels, "\3\2\1\4\7\6\5\10", 8), 0);
    DdsSpec padded = bgra;
    padded.formatFlags = 0x40;  // no alpha: the fourth byte is padding
    const LoadedImage opaque = Decode(MakeDds(padded, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_NE(opaque.pixels, nullptr) << opaque.error;
    EXPECT_EQ(std::memcmp(opaque.pixels, "\3\2\1\377\7\6\5\377", 8), 0);

    DdsSpec grey = bgra;
    grey.formatFlags = 0x20000;
    grey.bitCount = 8;
    const LoadedImage widened = Decode(MakeDds(grey, {9, 200}));
    ASSERT_NE(widened.pixels, nullptr) << widened.error;
    // In octal \11 is 9 and \310 is 200: the grey is copied to the three colours and alpha is
    // filled with 255.
    EXPECT_EQ(std::memcmp(widened.pixels, "\11\11\11\377\310\310\310\377", 8), 0);

    // Six faces of one pixel each, in file order, with the red mask saying red comes first.
    DdsSpec cube = bgra;
    cube.width = 1;
    cube.redMask = 0xFF;
    cube.caps2 = 0x200;
    Bytes faces;
    // The red byte carries the face number, so faces out of order would show in the comparison.
    for (unsigned char face = 0; face < 6; ++face) faces.insert(faces.end(), {face, 0, 0, 255});
    const LoadedImage stacked = Decode(MakeDds(cube, faces));
    ASSERT_NE(stacked.pixels, nullptr) << stacked.error;
    EXPECT_EQ(stacked.layers, 6);
    EXPECT_EQ(std::memcmp(stacked.pixels, faces.data(), faces.size()), 0);

    // The same file decoded above to 8-bit pixels, so the request for float output is what gets it
    // refused.
    EXPECT_EQ(Decode(MakeDds(bgra, {1, 2, 3, 4, 5, 6, 7, 8}), true).error,
              "invalid image or dimensions beyond the size limit");
}

}  // namespace
