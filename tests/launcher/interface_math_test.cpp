// The arithmetic of the launcher's interface that needs no window: picture scaling and colours,
// the in-game scale, the preview size, the backdrops' freshness rule, the clamps of what add-ons
// draw and the debug panel's text size.

#include "core/temp_folder.hpp"
#include "launcher/pictures/backdrops.hpp"
#include "launcher/debug_view.hpp"
#include "launcher/pictures/game_pictures.hpp"
#include "launcher/interface/in_game.hpp"
#include "launcher/interface/interface_setup.hpp"
#include "platform/font_files.hpp"
#include "launcher/launcher_views.hpp"
#include "support/ui_harness.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>

namespace {

using launcher::DownscalePicture;

std::vector<uint8_t> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b, a});
    return pixels;
}

TEST(DownscalePicture, AveragesBoxesWeightedByAlpha)
{
    // 2 x 1 into 1 x 1: a red pixel at alpha 255 and a blue one at alpha 85.
    const std::vector<uint8_t> pair = {255, 0, 0, 255, 0, 0, 255, 85};
    EXPECT_EQ(DownscalePicture(pair.data(), 2, 1, 1), (std::vector<uint8_t>{191, 0, 63, 170}));

    // 512 x 512 into 32: each output pixel is the mean of a 16 x 16 box.
    std::vector<uint8_t> icon = Solid(512, 512, 0, 0, 0, 0);
    for (int y = 16; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* pixel = &icon[(static_cast<size_t>(y) * 512 + x) * 4];
            pixel[0] = 200;
            pixel[1] = 100;
            pixel[2] = 50;
            pixel[3] = x < 8 ? 255 : 0;  // half the box opaque
        }
    const std::vector<uint8_t> small = DownscalePicture(icon.data(), 512, 512, 32);
    ASSERT_EQ(small.size(), 32u * 32u * 4u);
    const uint8_t* box = &small[(1 * 32 + 0) * 4];
    EXPECT_EQ(std::vector<uint8_t>(box, box + 4), (std::vector<uint8_t>{200, 100, 50, 127}));
    // A fully transparent box gives colour 0 and alpha 0, whatever colour its pixels have.
    EXPECT_EQ(std::vector<uint8_t>(small.begin(), small.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(DownscalePicture, RepeatsPixelsOfASmallerSourceAndStretchesToTheSquare)
{
    const std::vector<uint8_t> two = {10, 20, 30, 255, 40, 50, 60, 255};  // 2 x 1
    const std::vector<uint8_t> big = DownscalePicture(two.data(), 2, 1, 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(big[(row * 4 + 1) * 4], 10) << row;
        EXPECT_EQ(big[(row * 4 + 2) * 4], 40) << row;
    }
}

TEST(GamePictures, AverageColourIsWeightedByAlphaAndOpaque)
{
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 0};
    EXPECT_EQ(launcher::AverageColor(pixels), IM_COL32(255, 0, 0, 255));
    EXPECT_EQ(launcher::AverageColor(Solid(2, 2, 9, 9, 9, 0)), 0u);
}

TEST(GamePictures, TheProgramsLogoDecodesAndUnknownSourcesGiveNothing)
{
    int width = 0, height = 0;
    EXPECT_EQ(launcher::LoadPictureSource("logo", width, height).size(), 512u * 512u * 4u);
    EXPECT_EQ(width, 512);
    EXPECT_TRUE(launcher::LoadPictureSource("/nonexistent/folder", width, height).empty());
    // Only ".exe" and ".EXE" name programs; "a.Exe" is read as a picture file and fails.
    EXPECT_TRUE(launcher::LoadPictureSource("/nonexistent/a.Exe", width, height).empty());
    EXPECT_TRUE(launcher::DecodePicture("/nonexistent/b.png", 48).pixels.empty());
}

TEST(GamePictures, SizesOutsideOneTo1024PixelsStartNothing)
{
    UiHarness ui;
    ui.Frame([] {
        EXPECT_EQ(launcher::PictureTexture("logo", 0), nullptr);
        EXPECT_EQ(launcher::PictureTexture("logo", 1025), nullptr);
        EXPECT_FALSE(launcher::CurrentPictures().pictures.at({"logo", 0}).decodeStarted);
        EXPECT_FALSE(launcher::CurrentPictures().pictures.at({"logo", 1025}).decodeStarted);
        // Two sizes of one picture are two entries; without an open frame nothing is uploaded.
        EXPECT_EQ(launcher::PictureTexture("logo", 48), nullptr);
        EXPECT_EQ(launcher::PictureTexture("logo", 96), nullptr);
        EXPECT_TRUE(launcher::CurrentPictures().pictures.at({"logo", 48}).decodeStarted);
        EXPECT_TRUE(launcher::CurrentPictures().pictures.at({"logo", 96}).decodeStarted);
        EXPECT_EQ(launcher::PictureColor("logo"), 0u);
    });
    launcher::RemovePictureSet(ui.Context());
}

// An RGBA picture of one colour as a PNG file, compressed by zlib, which the sanitized builds do
// not instrument: the image writer's own compressor took most of the tests' time at this size.
bool WriteSolidPng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
{
    // Rows copied whole: the tests' own code is built without optimisation.
    std::vector<uint8_t> row(1 + 4 * width, 0);  // a row starts with its filter, none
    for (uint32_t column = 0; column < width; ++column) std::memcpy(&row[1 + 4 * column], rgba.data(), 4);
    std::vector<uint8_t> rows(row.size() * height);
    for (uint32_t at = 0; at < height; ++at) std::memcpy(&rows[at * row.size()], row.data(), row.size());
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 1) != Z_OK) return false;
    packed.resize(packedSize);
    std::string file = "\x89PNG\r\n\x1a\n";
    const auto bigEndian = [&](std::string& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
    };
    const auto chunk = [&](const char* type, const std::string& data) {
        bigEndian(file, static_cast<uint32_t>(data.size()));
        const std::string typed = type + data;
        file += typed;
        bigEndian(file, static_cast<uint32_t>(
                            crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    };
    std::string header;
    bigEndian(header, width);
    bigEndian(header, height);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk("IHDR", header);
    chunk("IDAT", std::string(packed.begin(), packed.end()));
    chunk("IEND", "");
    std::ofstream out(path, std::ios::binary);
    return static_cast<bool>(out << file);
}

// A picture large enough that its decode is still running right after it was asked for.
class SlowPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<TempFolder>();
        source_ = (folder_->path() / "big.png").string();
        ASSERT_TRUE(WriteSolidPng(source_, 2048, 2048, {10, 20, 30, 255}));
    }
    static void TearDownTestSuite() { folder_.reset(); }
    ~SlowPicture() override { launcher::RemovePictureSet(ui.Context()); }

    static void WaitForDecode(launcher::PictureEntry& entry)
    {
        if (entry.decode.valid()) entry.decode.wait();
    }

    static inline std::unique_ptr<TempFolder> folder_;
    static inline std::string source_;
    UiHarness ui;
};

TEST_F(SlowPicture, AtMostTwoDecodesRunAtOnce)
{
    ui.Frame([&] {
        launcher::PictureTexture(source_, 300);
        launcher::PictureTexture(source_, 301);
        launcher::PictureTexture(source_, 302);
    });
    launcher::PictureSet& set = launcher::CurrentPictures();
    EXPECT_TRUE(set.pictures.at({source_, 300}).decodeStarted);
    EXPECT_TRUE(set.pictures.at({source_, 301}).decodeStarted);
    EXPECT_FALSE(set.pictures.at({source_, 302}).decodeStarted);
    // Once they are done, the third starts on a later request.
    WaitForDecode(set.pictures.at({source_, 300}));
    WaitForDecode(set.pictures.at({source_, 301}));
    ui.Frame([&] { launcher::PictureTexture(source_, 302); });
    EXPECT_TRUE(set.pictures.at({source_, 302}).decodeStarted);
    WaitForDecode(set.pictures.at({source_, 302}));
}

TEST_F(SlowPicture, TheSweepKeepsWhatIsDrawnAndForgetsTheRest)
{
    const auto keepAll = [](const std::string&) { return true; };
    const std::string missing = "/nonexistent/picture.png";
    ui.Frame([&] {
        launcher::PictureTexture(source_, 64);
        launcher::PictureTexture(missing, 64);
    });
    launcher::PictureSet& set = launcher::CurrentPictures();
    WaitForDecode(set.pictures.at({source_, 64}));
    WaitForDecode(set.pictures.at({missing, 64}));
    // Drawn since the last sweep: a finished decode waiting for a frame stays; a picture that
    // could not be had (taken, no texture) goes and may be asked for again.
    ui.Frame([&] { EXPECT_EQ(launcher::PictureTexture(missing, 64), nullptr); });
    ui.Frame([&] { launcher::ForgetPictures(keepAll); });
    EXPECT_EQ(set.pictures.count({source_, 64}), 1u);
    EXPECT_EQ(set.pictures.count({missing, 64}), 0u);
    // Not drawn for a whole sweep period: released.
    ui.Frame([&] { launcher::ForgetPictures(keepAll); });
    EXPECT_TRUE(set.pictures.empty());
}

TEST(InterfaceFonts, FallbacksStartWithTheInterfaceFaceAndNeverRepeat)
{
    for (bool bold : {false, true}) {
        const std::vector<ui::FontFace> faces = launcher::BuildFontFallbacks(bold);
        const std::string main = platform::UiFontFile(bold);
        if (!main.empty()) {
            ASSERT_FALSE(faces.empty());
            EXPECT_EQ(faces.front().Path, main);
        }
        std::set<std::pair<std::string, int>> seen;
        for (const ui::FontFace& face : faces) EXPECT_TRUE(seen.insert({face.Path, face.Index}).second) << face.Path;
    }
}

TEST(InGameScale, FollowsTheDisplayAndTheMenuSize)
{
    struct Case {
        float content;
        ImVec2 size;
        float menu;
        float expected;
    };
    const Case cases[] = {
        {1, {1920, 1080}, 1, 1.0f},    {1, {1280, 720}, 1, 0.75f}, {1, {3840, 2160}, 1, 2.0f},
        {1, {1920, 1080}, 1.5f, 1.5f}, {2, {3840, 2160}, 1, 2.0f}, {1, {0, 1080}, 1, 0.0f},
        {1, {300, 1080}, 1, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(launcher::InGameScale(c.content, c.size, c.menu), c.expected, 1e-5f) << c.size.x << "x" << c.size.y;
}

TEST(Backdrops, ThePreviewIsReducedByAtLeastTwoToAbout1280Pixels)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{3840, 3}, {1920, 2}, {1280, 2}, {2561, 3}, {640, 2}, {7680, 6}};
    for (const auto& [width, divisor] : cases) EXPECT_EQ(launcher::PreviewDivisor(width), divisor) << width;
}

// Only the live blur follows the current picture: the preview and the screenshot's copy keep
// their last picture until they are made again (as first written, the screenshot's flying
// picture vanished after one frame and the preview flickered).
TEST(Backdrops, OnlyTheBlurGoesStaleWithANewerPicture)
{
    launcher::BackdropTarget target;
    target.ready = true;
    target.serial = 7;
    launcher::BackdropFrame frame;
    frame.attached = true;
    frame.serial = 8;
    ImGuiContext* context = reinterpret_cast<ImGuiContext*>(0x10);
    EXPECT_FALSE(launcher::BackdropShowable(target, launcher::MenuBlur, frame, context));
    EXPECT_TRUE(launcher::BackdropShowable(target, launcher::LivePreview, frame, context));
    EXPECT_TRUE(launcher::BackdropShowable(target, launcher::ScreenshotCopy, frame, context));
    frame.serial = 7;
    EXPECT_TRUE(launcher::BackdropShowable(target, launcher::MenuBlur, frame, context));
    // Nothing without a game, before the first success, or in another context than the owner's.
    frame.attached = false;
    EXPECT_FALSE(launcher::BackdropShowable(target, launcher::LivePreview, frame, context));
    frame.attached = true;
    target.texture = reinterpret_cast<ImTextureID>(5);
    target.owner = reinterpret_cast<ImGuiContext*>(0x20);
    EXPECT_FALSE(launcher::BackdropShowable(target, launcher::LivePreview, frame, context));
    target.owner = context;
    target.ready = false;
    EXPECT_FALSE(launcher::BackdropShowable(target, launcher::ScreenshotCopy, frame, context));
}

TEST(AddonDrawing, ArgumentsAreClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(launcher::AddonRounding(50, 20, 10), 5);
    EXPECT_FLOAT_EQ(launcher::AddonRounding(-3, 20, 10), 0);
    EXPECT_FLOAT_EQ(launcher::AddonRounding(2, 20, 10), 2);
    EXPECT_FLOAT_EQ(launcher::AddonTextSize(1000, 1080), 270);
    EXPECT_FLOAT_EQ(launcher::AddonTextSize(0.2f, 1080), 1);
    EXPECT_FLOAT_EQ(launcher::AddonTextSize(12, 2), 1);
    EXPECT_FLOAT_EQ(launcher::AddonTextSize(nan, 1080), 0);
    EXPECT_EQ(launcher::AddonColour(0x11223344), IM_COL32(0x11, 0x22, 0x33, 0x44));
}

TEST(AddonDrawing, DrawsInDisplayPixelsAndIgnoresDegenerateShapes)
{
    UiHarness ui;
    ui.Frame([] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const launcher::AddonCanvas canvas{list, 2, 1080};
        const int before = list->VtxBuffer.Size;
        launcher::AddonRect(canvas, 10, 10, 0, 5, 0xFF0000FF, 0, 0);
        launcher::AddonRect(canvas, 10, 10, 5, std::numeric_limits<float>::infinity(), 0xFF0000FF, 0, 0);
        launcher::AddonCircle(canvas, 1, 1, -2, 0xFF0000FF, 0);
        launcher::AddonText(canvas, 1, 1, 12, 0xFFFFFFFF, nullptr);
        EXPECT_EQ(list->VtxBuffer.Size, before);
        launcher::AddonRect(canvas, 10, 20, 20, 10, 0x00FF00FF, 0, 0);
        ASSERT_GT(list->VtxBuffer.Size, before);
        const ImRect bounds =
            UiHarness::Bounds(std::vector<ImDrawVert>(list->VtxBuffer.begin() + before, list->VtxBuffer.end()));
        EXPECT_FLOAT_EQ(bounds.Min.x, 20);
        EXPECT_FLOAT_EQ(bounds.Min.y, 40);
        EXPECT_FLOAT_EQ(bounds.Max.x, 60);
        EXPECT_FLOAT_EQ(bounds.Max.y, 60);
        EXPECT_FLOAT_EQ(launcher::AddonTextWidth(canvas, std::numeric_limits<float>::quiet_NaN(), "text"), 0);
        EXPECT_FLOAT_EQ(launcher::AddonTextWidth(canvas, 20, nullptr), 0);
        EXPECT_GT(launcher::AddonTextWidth(canvas, 20, "text"), 0);
    });
}

TEST(DebugPanel, TheTextSizeStaysWithin70And250Percent)
{
    const std::pair<int, int> cases[] = {{40, 70}, {400, 250}, {100, 100}, {70, 70}, {250, 250}, {-5, 70}};
    for (const auto& [stored, drawn] : cases) EXPECT_EQ(debug_view::ClampedTextSize(stored), drawn) << stored;
}

TEST(LauncherWindow, NoPictureColumnBelow920DesignUnits)
{
    struct Case {
        float available;
        float scale;
        bool wide;
        float picture;
    };
    const Case cases[] = {{919, 1, false, 560},   {920, 1, true, 560},   {1500, 1, true, 720},
                          {1839, 2, false, 1120}, {1840, 2, true, 1120}, {1000, 1, true, 600}};
    for (const Case& c : cases) {
        const launcher::PageColumns columns = launcher::PageColumnsFor(c.available, c.scale);
        EXPECT_EQ(columns.wide, c.wide) << c.available;
        EXPECT_FLOAT_EQ(columns.pictureTarget, c.picture) << c.available;
    }
}

}  // namespace
