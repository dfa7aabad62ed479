#include "effects/builtin/uimask_pass.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <filesystem>
#include <limits>
#include <random>
#include <vector>

#include <stb/stb_image_write.h>

#include "core/log.hpp"
#include "core/temp_folder.hpp"
#include "effects/hdr_pixels.hpp"
#include "effects/image_decoding.hpp"
#include "gpu_pictures.hpp"
#include "support/link_targets.hpp"
#include "support/vulkan_test_support.hpp"

namespace {

using uimask::ComputeParams;
using uimask::Params;

TEST(UiMaskParams, RectanglesInPixelsWithTheFeatherAround) {
    const Params params = ComputeParams({{0.1f, 0.1f, 0.2f, 0.1f, 0.0f}, {0.15f, 0.12f, 0.05f, 0.05f, 1.0f}}, 1920,
                                        1080, 10, false, false, 0.0f, 0);
    EXPECT_EQ(params.rects[0], (std::array<float, 4>{192, 108, 576, 216}));
    EXPECT_EQ(params.rects[1], (std::array<float, 4>{288, 130, 384, 184}));  // the scene rectangle after
    EXPECT_EQ(params.rects[2], (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(params.counts, (std::array<float, 4>{1, 1, 4, 10}));
    EXPECT_EQ(params.size, (std::array<float, 4>{1920, 1080, 960, 540}));
    EXPECT_EQ(params.content, (std::array<int32_t, 4>{188, 104, 392, 116}));
    EXPECT_EQ(params.detect, (std::array<float, 4>{0, 0, 0, 0}));
}

TEST(UiMaskParams, DetectionCoversThePictureAndPicksItsLevels) {
    const Params params = ComputeParams({}, 1920, 1080, 10, true, true, 0.005f, 10);
    EXPECT_EQ(params.detect, (std::array<float, 4>{1, 1, 0.005f, 9}));
    EXPECT_EQ(params.lods, (std::array<float, 4>{5, 6, 3, 0}));
    EXPECT_EQ(params.content, (std::array<int32_t, 4>{0, 0, 1920, 1080}));
    // A small picture keeps the feather at 2 and its levels within the pyramid.
    const Params small = ComputeParams({{0, 0, 1, 1, 0}}, 64, 36, 6, true, false, 0.0f, 6);
    EXPECT_EQ(small.counts[2], 2.0f);
    EXPECT_EQ(small.lods, (std::array<float, 4>{1, 2, 0, 0}));
}

TEST(UiMaskParams, OnlySceneRectanglesLeaveNothingToFill) {
    const Params params = ComputeParams({{0.2f, 0.2f, 0.2f, 0.2f, 1.0f}}, 200, 100, 7, false, false, 0.0f, 0);
    EXPECT_EQ(params.counts[0], 0.0f);
    EXPECT_EQ(params.content[2] * params.content[3], 0);
}

TEST(UiMaskCells, LargestCertaintyOfTheTexelsOfEachCell) {
    // 768 x 432 texels: each cell covers 2 x 2 of them.
    std::vector<uint16_t> halves(768 * 432 * 4, fx::FloatToHalf(0.0f));
    const auto alpha = [&](uint32_t x, uint32_t y, float value) { halves[(size_t{y} * 768 + x) * 4 + 3] = fx::FloatToHalf(value); };
    alpha(1, 1, 0.5f);  // cell (0, 0)
    alpha(2, 0, 2.0f);  // cell (1, 0), clamped
    alpha(4, 0, std::numeric_limits<float>::infinity());  // cell (2, 0), counts as 0
    alpha(6, 0, std::numeric_limits<float>::quiet_NaN());  // cell (3, 0)
    alpha(767, 431, 0.25f);  // the last cell
    const std::vector<uint8_t> cells = uimask::ReduceToCells(halves, 768, 432);
    ASSERT_EQ(cells.size(), 384u * 216u);
    EXPECT_EQ(cells[0], 128);
    EXPECT_EQ(cells[1], 255);
    EXPECT_EQ(cells[2], 0);
    EXPECT_EQ(cells[3], 0);
    EXPECT_EQ(cells.back(), 64);
    // A smaller picture than the cells: every cell still reads one texel.
    const std::vector<uint8_t> tiny = uimask::ReduceToCells(std::vector<uint16_t>(4, fx::FloatToHalf(1.0f)), 1, 1);
    EXPECT_EQ(tiny[384 * 216 - 1], 255);
}

class UiMaskPassTest : public GpuTest {
protected:
    void TearDown() override {
        uimask::Destroy();
        uimask::ShowMask(false);
        uimask::SetRects({});
        uimask::UseMaskFile(false, {});
        DestroyImage(gVulkan, picture_);
        gVulkan.DestroyBuffer(frames_[0]);
        gVulkan.DestroyBuffer(frames_[1]);
        GpuTest::TearDown();
    }

    std::vector<uint8_t> Pixel(const std::vector<uint8_t>& bgra, uint32_t x, uint32_t y) {
        const uint8_t* p = &bgra[(size_t{y} * picture_.width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    GpuImage picture_;
    GpuBuffer frames_[2];
};

MATCHER_P2(NearColour, expected, tolerance, "") {
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(int(arg[i]) - int(expected[i])) > tolerance) return false;
    return true;
}

TEST_F(UiMaskPassTest, FillsTheInterfaceBeforeEffectsAndBlendsItBackAfter) {
    constexpr uint32_t Width = 128, Height = 72;
    const uint32_t inside = 0xFFC83232u;   // B 0x32, G 0x32, R 0xC8 as BGRA bytes
    const uint32_t outside = 0xFF1478F0u;
    std::vector<uint32_t> pixels(Width * Height);
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x) pixels[y * Width + x] = x < Width / 2 ? inside : outside;
    picture_ = UploadPicture(Width, Height, VK_FORMAT_B8G8R8A8_UNORM, pixels.data());

    // Only a scene rectangle: nothing to do.
    uimask::SetRects({{0.0f, 0.0f, 0.5f, 1.0f, 1.0f}});
    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    EXPECT_FALSE(uimask::Apply(cmd, picture_, true, 0.0f));
    ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));

    uimask::SetRects({{0.0f, 0.0f, 0.5f, 1.0f, 0.0f}});
    uimask::ShowMask(true);
    int32_t generation = 0;
    EXPECT_EQ(uimask::MaskPreview(generation), nullptr);
    const int32_t before = generation;
    cmd = gVulkan.BeginOneShot();
    EXPECT_TRUE(uimask::Apply(cmd, picture_, true, 0.0f));
    ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));
    const GpuImage* preview = uimask::MaskPreview(generation);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(generation, before + 1);
    EXPECT_EQ(preview->width, Width / 2);
    uimask::ShowMask(false);
    EXPECT_EQ(uimask::MaskPreview(generation), nullptr);
    const std::vector<uint8_t> filled = ReadPicture(picture_);
    const std::vector<uint8_t> sceneColour = {0xF0, 0x78, 0x14};
    EXPECT_THAT(Pixel(filled, 5, 5), NearColour(sceneColour, 2));
    EXPECT_THAT(Pixel(filled, 63, 40), NearColour(sceneColour, 2));
    EXPECT_THAT(Pixel(filled, 100, 40), NearColour(sceneColour, 0));

    // The effects turn everything white; the interface comes back over them, fading out over
    // the two-pixel feather right of its edge.
    cmd = gVulkan.BeginOneShot();
    VkClearColorValue white{};
    white.float32[0] = white.float32[1] = white.float32[2] = white.float32[3] = 1.0f;
    const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdClearColorImage(cmd, picture_.image, VK_IMAGE_LAYOUT_GENERAL, &white, 1, &range);
    uimask::RestoreInterface(cmd, picture_);
    ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));
    const std::vector<uint8_t> restored = ReadPicture(picture_);
    // The original pixel over white by how much of it is covered.
    const auto blend = [](uint32_t original, double covered) {
        std::vector<uint8_t> colour(3);
        for (int i = 0; i < 3; ++i)
            colour[i] = static_cast<uint8_t>(std::lround(((original >> (8 * i)) & 0xFF) * covered + 255 * (1 - covered)));
        return colour;
    };
    EXPECT_THAT(Pixel(restored, 0, 0), NearColour(blend(inside, 1.0), 0));
    EXPECT_THAT(Pixel(restored, 63, 71), NearColour(blend(inside, 1.0), 0));
    EXPECT_THAT(Pixel(restored, 64, 30), NearColour(blend(outside, 0.75), 2));
    EXPECT_THAT(Pixel(restored, 65, 30), NearColour(blend(outside, 0.25), 2));
    EXPECT_THAT(Pixel(restored, 66, 30), NearColour(blend(outside, 0.0), 0));
    EXPECT_THAT(Pixel(restored, 127, 71), NearColour(blend(outside, 0.0), 0));

    // Nothing is pending any more.
    cmd = gVulkan.BeginOneShot();
    uimask::RestoreInterface(cmd, picture_);
    ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));
    EXPECT_EQ(ReadPicture(picture_), restored);
}

TEST_F(UiMaskPassTest, ARememberedMaskIsFilledFromTheFirstPicture) {
    constexpr uint32_t Width = 128, Height = 72;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("corvanta_uimask_seed_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "interface.png";
    // The left half of the game was remembered as interface.
    std::vector<uint8_t> cells(384 * 216, 0);
    for (uint32_t r = 0; r < 216; ++r)
        for (uint32_t c = 0; c < 192; ++c) cells[r * 384 + c] = 255;
    ASSERT_TRUE(stbi_write_png(file.c_str(), 384, 216, 1, cells.data(), 384));
    uimask::UseMaskFile(true, file);

    const uint32_t left = 0xFF3050A0u, right = 0xFF20C040u;
    std::vector<uint32_t> pixels(Width * Height);
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x) pixels[y * Width + x] = x < Width / 2 ? left : right;
    picture_ = UploadPicture(Width, Height, VK_FORMAT_B8G8R8A8_UNORM, pixels.data());
    uimask::SetFrameSerial(1);
    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    EXPECT_TRUE(uimask::Apply(cmd, picture_, true, 0.0f));
    ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));

    const std::vector<uint8_t> filled = ReadPicture(picture_);
    const std::vector<uint8_t> rightColour = {0x40, 0xC0, 0x20};
    EXPECT_THAT(Pixel(filled, 10, 10), NearColour(rightColour, 2));
    EXPECT_THAT(Pixel(filled, 50, 60), NearColour(rightColour, 2));
    EXPECT_THAT(Pixel(filled, 100, 30), NearColour(rightColour, 0));
    std::filesystem::remove_all(folder);
}

// The game's folder may be the user's own link: the remembered mask is read where it leads only
// when nobody else can change it there; one in another user's folder or in a folder anyone may
// write to is neither read nor decoded, and is named with where the link leads.
TEST_F(UiMaskPassTest, ARememberedMaskIsReadThroughALinkOnlyWhereItLeadsPasses) {
    constexpr uint32_t Width = 128, Height = 72;
    const TempFolder root;
    // The left half of the game was remembered as interface.
    std::vector<uint8_t> cells(384 * 216, 0);
    for (uint32_t r = 0; r < 216; ++r)
        for (uint32_t c = 0; c < 192; ++c) cells[r * 384 + c] = 255;
    const uint32_t left = 0xFF3050A0u, right = 0xFF20C040u;
    std::vector<uint32_t> pixels(Width * Height);
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x) pixels[y * Width + x] = x < Width / 2 ? left : right;
    int number = 0;
    for (const testing_support::LinkTarget& c : testing_support::LinkTargets()) {
        ClearRecentMessages();
        const std::string name = std::to_string(++number);
        const std::filesystem::path game = root.path() / ("game" + name), folder = root.path() / ("folder" + name);
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(stbi_write_png((folder / "interface.png").c_str(), 384, 216, 1, cells.data(), 384));
        std::filesystem::create_directory_symlink(folder, game);
        c.judge(folder);
        uimask::UseMaskFile(true, game / "interface.png");

        picture_ = UploadPicture(Width, Height, VK_FORMAT_B8G8R8A8_UNORM, pixels.data());
        uimask::SetFrameSerial(1);
        VkCommandBuffer cmd = gVulkan.BeginOneShot();
        uimask::Apply(cmd, picture_, true, 0.0f);
        ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));
        const std::vector<uint8_t> shown = Pixel(ReadPicture(picture_), 10, 10);
        uimask::UseMaskFile(false, {});
        uimask::Destroy();
        DestroyImage(gVulkan, picture_);

        std::vector<std::string> messages;
        for (const LogEntry& entry : RecentMessages()) messages.push_back(entry.text);
        if (c.why.empty()) {
            EXPECT_THAT(shown, NearColour(std::vector<uint8_t>{0x40, 0xC0, 0x20}, 2)) << c.name;
            EXPECT_TRUE(messages.empty()) << c.name;
            continue;
        }
        EXPECT_THAT(shown, NearColour(std::vector<uint8_t>{0xA0, 0x50, 0x30}, 0)) << c.name;
        EXPECT_EQ(messages, std::vector<std::string>{(game / "interface.png").string() + " leads to " +
                                                     folder.string() + ", which " + c.why +
                                                     ", so Corvanta leaves it out."})
            << c.name;
    }
}

// Learning: a still bright bar among moving noise becomes interface, and after 600 pictures the
// mask is remembered in the game's file.
TEST_F(UiMaskPassTest, LearnsAStillBarAmongMovingNoiseAndRemembersIt) {
    constexpr uint32_t Width = 128, Height = 72;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("corvanta_uimask_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "interface.png";

    // A remembered file of the wrong size is ignored.
    std::vector<uint8_t> wrong(383 * 216, 255);
    ASSERT_TRUE(stbi_write_png(file.c_str(), 383, 216, 1, wrong.data(), 383));
    uimask::UseMaskFile(true, file);

    // Noise in black and white blocks of 2 x 2 pixels, inverted in every other picture so that
    // every detection texel outside the bar moves; the grey bar always has edges against it.
    std::mt19937 random(7);
    std::vector<uint8_t> blocks(Width * Height / 4);
    for (uint8_t& block : blocks) block = random() % 2 ? 255 : 0;
    for (uint32_t f = 0; f < 2; ++f) {
        ASSERT_TRUE(gVulkan.CreateBuffer(frames_[f], Width * Height * 4, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false));
        auto* pixels = static_cast<uint32_t*>(frames_[f].mapped);
        for (uint32_t y = 0; y < Height; ++y)
            for (uint32_t x = 0; x < Width; ++x) {
                const bool bar = x >= 40 && x < 88 && y >= 36 && y < 40;
                const uint32_t noise = blocks[(y / 2) * (Width / 2) + x / 2] ^ (f == 0 ? 0 : 255);
                const uint32_t grey = bar ? 128 : noise;
                pixels[y * Width + x] = grey | grey << 8 | grey << 16 | 0xFF000000u;
            }
    }
    std::vector<uint32_t> black(Width * Height, 0xFF000000u);
    picture_ = UploadPicture(Width, Height, VK_FORMAT_B8G8R8A8_UNORM, black.data());

    const auto frame = [&](VkCommandBuffer cmd, uint32_t serial) {
        VkBufferImageCopy copy{};
        copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        copy.imageExtent = {Width, Height, 1};
        vkCmdCopyBufferToImage(cmd, frames_[serial % 2].buffer, picture_.image, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
        FullBarrier(cmd);
        uimask::SetFrameSerial(serial);
        uimask::Apply(cmd, picture_, false, 0.0f);
    };
    // The pass writes its parameters into mapped memory as it records, so the first picture,
    // which restarts the history, goes alone: the later ones of its batch would overwrite
    // that before it ran, and the history would start from whatever the images held.
    for (uint32_t serial = 1; serial < 600; serial = serial == 1 ? 2 : serial + 50) {
        VkCommandBuffer cmd = gVulkan.BeginOneShot();
        for (uint32_t i = serial; i < std::min(serial == 1 ? 2 : serial + 50, 600u); ++i) frame(cmd, i);
        ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));
    }
    EXPECT_EQ(ValidationRecorder::Messages().size(), 0u);
    EXPECT_FALSE(LoadImageFile(file, false).width == 384) << "saved before 600 pictures";
    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    frame(cmd, 600);
    ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));

    const LoadedImage saved = LoadImageFile(file, false);
    ASSERT_EQ(saved.width, 384);
    ASSERT_EQ(saved.height, 216);
    const auto cell = [&](uint32_t c, uint32_t r) { return static_cast<const uint8_t*>(saved.pixels)[(r * 384 + c) * 4]; };
    // The bar covers detection texels 20..43 by 18..19, six cells each way per texel.
    EXPECT_GT(cell(190, 112), 200);
    EXPECT_LT(cell(20, 20), 50);
    EXPECT_LT(cell(300, 180), 50);
    std::filesystem::remove_all(folder);
}

}  // namespace
