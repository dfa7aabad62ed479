#include "app/screenshots.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "core/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Png ReadPng(const fs::path& path)
{
    Png png;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &png.width, &png.height, &channels, 4);
    if (pixels != nullptr) png.rgba.assign(pixels, pixels + png.width * png.height * 4);
    stbi_image_free(pixels);
    return png;
}

TEST(Screenshots, NamesCountWithinOneSecondAndNameTheKind)
{
    ScreenshotNamer namer;
    const struct {
        const char* stamp;
        const char* name;
    } cases[] = {
        {"2024-05-01 18-30-05", "Game 2024-05-01 18-30-05"},
        {"2024-05-01 18-30-05", "Game 2024-05-01 18-30-05 2"},
        {"2024-05-01 18-30-05", "Game 2024-05-01 18-30-05 3"},
        {"2024-05-01 18-30-06", "Game 2024-05-01 18-30-06"},
        {"2024-05-01 18-30-05", "Game 2024-05-01 18-30-05"},
    };
    for (const auto& c : cases) EXPECT_EQ(namer.BaseName("Game", c.stamp), c.name);
    EXPECT_EQ(KindEnding(ScreenshotWithEffects), "");
    EXPECT_EQ(KindEnding(ScreenshotWithoutEffects), " without effects");
    EXPECT_EQ(KindEnding(ScreenshotSideBySide), " before-after");
    EXPECT_EQ(KindEnding(ScreenshotTwoFiles), " after");
    EXPECT_EQ(FileTimeStamp().size(), 19u);

    EXPECT_EQ(KindFromSettings(false, true, true, false), ScreenshotWithEffects);
    EXPECT_EQ(KindFromSettings(true, false, true, false), ScreenshotWithoutEffects);
    EXPECT_EQ(KindFromSettings(true, true, true, false), ScreenshotTwoFiles);
    EXPECT_EQ(KindFromSettings(true, true, true, true), ScreenshotSideBySide);  // never two files on the clipboard
    EXPECT_EQ(KindFromSettings(true, true, false, false), ScreenshotSideBySide);
}

TEST(Screenshots, HomeIsShortenedOnlyAtAFolderBoundary)
{
    EXPECT_EQ(ShownFolder("/home/anna/Pictures/Corvanta", "/home/anna"), "~/Pictures/Corvanta");
    EXPECT_EQ(ShownFolder("/home/anna", "/home/anna"), "~");
    EXPECT_EQ(ShownFolder("/home/annabel/Pictures", "/home/anna"), "/home/annabel/Pictures");
    EXPECT_EQ(ShownFolder("/home/anna/Pictures", "/home/anna/"), "~Pictures");
    EXPECT_EQ(ShownFolder("/home/anna/Pictures", ""), "/home/anna/Pictures");
    EXPECT_EQ(ShownFolder("/home/anna/Pictures", nullptr), "/home/anna/Pictures");
}

TEST(Screenshots, FilesAreComposedAndWrittenByKind)
{
    TempFolder folder;
    ScreenshotJob job;
    job.width = 2;
    job.height = 1;
    job.processed = {10, 20, 30, 255, 40, 50, 60, 255};
    job.capturedBgrx = {3, 2, 1, 0, 6, 5, 4, 0};  // blue, green, red, ignored
    job.mainPath = folder.path() / "shots" / "Game before-after.png";
    job.displayFolder = "~/shots";
    EXPECT_EQ(WriteScreenshotFiles(job), "Screenshot saved to ~/shots");
    Png both = ReadPng(job.mainPath);
    EXPECT_EQ(both.width, 4);
    EXPECT_EQ(both.rgba, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 10, 20, 30, 255, 40, 50, 60, 255}));

    job.twoFiles = true;
    job.mainPath = folder.path() / "shots" / "Game after.png";
    job.beforePath = folder.path() / "shots" / "Game before.png";
    EXPECT_EQ(WriteScreenshotFiles(job), "Screenshots saved to ~/shots");
    EXPECT_EQ(ReadPng(job.beforePath).rgba, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    EXPECT_EQ(ReadPng(job.mainPath).rgba, job.processed);

    // A before file that cannot be written stops the task before the main file.
    job.beforePath = folder.path() / "shots";  // a folder cannot be written as a file
    job.mainPath = folder.path() / "shots" / "Second after.png";
    EXPECT_EQ(WriteScreenshotFiles(job), "");
    EXPECT_FALSE(fs::exists(job.mainPath));
}

}  // namespace
