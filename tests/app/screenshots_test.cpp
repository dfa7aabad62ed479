/*
 * Checks how screenshots are named, composed and written to disk as PNG files. The naming tests
 * call the small functions directly. The writing tests build a two-pixel job, alter the fields
 * they need, pass it to WriteScreenshotFiles and compare the returned path and message with what
 * is really in a temporary folder. Failures are reported through the shared message log rather
 * than the result, so tests that look for one clear that log before the write.
 */
#include "app/screenshots.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <signal.h>
#include <sys/resource.h>

#include <set>

#include "core/log.hpp"
#include "core/temp_folder.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

struct Png {
    int width = 0, height = 0;
    // Four bytes a pixel, left to right; stays empty if the file could not be decoded, so a
    // comparison with expected pixels fails.
    std::vector<uint8_t> rgba;
};

// Asks the decoder for four channels whatever the file stores, so expected values can be written
// as RGBA.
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
    // One namer serves all rows, so their order matters: the last row returns to an earlier second
    // and starts again without a number. Names already on disk are WriteScreenshotFiles's concern.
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
    for (const auto& c : cases)
        EXPECT_EQ(ScreenshotFileName("Game " + std::string(c.stamp), namer.Count(c.stamp), ""), std::string(c.name) + ".png");
    EXPECT_EQ(KindEnding(ScreenshotWithEffects), "");
    EXPECT_EQ(KindEnding(ScreenshotWithoutEffects), " without effects");
    EXPECT_EQ(KindEnding(ScreenshotSideBySide), " before-after");
    EXPECT_EQ(KindEnding(ScreenshotTwoFiles), " after");
    // Ten characters of date, a space and eight of time, as in the stamps above.
    EXPECT_EQ(FileTimeStamp().size(), 19u);

    // One picture wanted decides the kind alone, even with the two-files setting on; that setting
    // counts only when both pictures are wanted.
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
    // The home path is a prefix of these characters, but the next one is neither a slash nor the
    // end, so nothing is shortened.
    EXPECT_EQ(ShownFolder("/home/annabel/Pictures", "/home/anna"), "/home/annabel/Pictures");
    EXPECT_EQ(ShownFolder("/home/anna/Pictures", "/home/anna/"), "~/Pictures");
    EXPECT_EQ(ShownFolder("/home/annabel", "/home/anna/"), "/home/annabel");
    EXPECT_EQ(ShownFolder("/home/anna/Pictures", ""), "/home/anna/Pictures");
    EXPECT_EQ(ShownFolder("/home/anna/Pictures", nullptr), "/home/anna/Pictures");
}

// Both pictures have distinct bytes, so a swapped channel, pixel or half shows up in a comparison.
// The display folder differs from the real one because only the message uses it.
ScreenshotJob TinyJob(const fs::path& folder)
{
    ScreenshotJob job;
    job.folder = folder;
    job.baseName = "Game 2024-05-01 18-30-05";
    job.width = 2;
    job.height = 1;
    job.processed = {10, 20, 30, 255, 40, 50, 60, 255};
    job.capturedBgrx = {3, 2, 1, 0, 6, 5, 4, 0};  // blue, green, red, ignored
    job.displayFolder = "~/shots";
    return job;
}

// A set, since a directory is listed in no particular order.
std::set<std::string> FileNames(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

bool HasMessage(const std::string& text)
{
    for (const LogEntry& entry : RecentMessages())
        if (entry.text == text) return true;
    return false;
}

TEST(Screenshots, FilesAreComposedAndWrittenByKind)
{
    TempFolder folder;
    // Not created here: the first write has to make the folder.
    const fs::path shots = folder.path() / "shots";
    ScreenshotJob job = TinyJob(shots);
    job.ending = " before-after";
    ScreenshotResult result = WriteScreenshotFiles(job);
    EXPECT_EQ(result.message, "Screenshot saved to ~/shots");
    EXPECT_EQ(result.mainPath, shots / "Game 2024-05-01 18-30-05 before-after.png");
    Png both = ReadPng(result.mainPath);
    EXPECT_EQ(both.width, 4);
    // Captured pixel 3, 2, 1, 0 becomes 1, 2, 3, 255. The captured half is on the left, doubling
    // the width from 2 to 4.
    EXPECT_EQ(both.rgba, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 10, 20, 30, 255, 40, 50, 60, 255}));

    job.twoFiles = true;
    job.ending = " after";
    result = WriteScreenshotFiles(job);
    EXPECT_EQ(result.message, "Screenshots saved to ~/shots");
    EXPECT_EQ(ReadPng(shots / "Game 2024-05-01 18-30-05 before.png").rgba,
              (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    EXPECT_EQ(ReadPng(result.mainPath).rgba, job.processed);

    // A folder that cannot be made stops the task before any file.
    ClearRecentMessages();
    // A regular file stands where a parent folder is needed, so creating the folder fails even for
    // root.
    job.folder = folder.path() / "shots" / "Game 2024-05-01 18-30-05 after.png" / "below a file";
    result = WriteScreenshotFiles(job);
    EXPECT_EQ(result.message, "");
    EXPECT_TRUE(result.mainPath.empty());
    EXPECT_TRUE(HasMessage("Could not save the screenshot to " + (job.folder / "Game 2024-05-01 18-30-05 before.png").string() + "."));
    // The side-by-side file and the earlier pair; the failed write added none.
    EXPECT_EQ(FileNames(shots).size(), 3u);
}

// Another copy of the program, or a clock set back, may have taken the next name already.
TEST(Screenshots, ATakenNameKeepsItsFileAndTheScreenshotCountsUp)
{
    TempFolder folder;
    const fs::path& shots = folder.path();
    testing_support::WriteFile(shots / "Game 2024-05-01 18-30-05.png", "older");
    testing_support::WriteFile(shots / "Game 2024-05-01 18-30-05 2 after.png", "older");
    ScreenshotJob job = TinyJob(shots);
    // Only the exact name counts as taken: "2 after" does not block a plain "2".
    EXPECT_EQ(WriteScreenshotFiles(job).mainPath, shots / "Game 2024-05-01 18-30-05 2.png");

    // Both files of one screenshot share the first count at which both names are free.
    job.twoFiles = true;
    job.ending = " after";
    EXPECT_EQ(WriteScreenshotFiles(job).mainPath, shots / "Game 2024-05-01 18-30-05 after.png");
    // Count 1 is used by the previous write. At count 2 "before" is free but "after" is taken, so
    // the pair moves to 3, and the set below shows no stray "2 before".
    EXPECT_EQ(WriteScreenshotFiles(job).mainPath, shots / "Game 2024-05-01 18-30-05 3 after.png");
    EXPECT_EQ(FileNames(shots), (std::set<std::string>{
                                    "Game 2024-05-01 18-30-05.png", "Game 2024-05-01 18-30-05 2.png",
                                    "Game 2024-05-01 18-30-05 before.png", "Game 2024-05-01 18-30-05 after.png",
                                    "Game 2024-05-01 18-30-05 2 after.png", "Game 2024-05-01 18-30-05 3 before.png",
                                    "Game 2024-05-01 18-30-05 3 after.png"}));
    EXPECT_EQ(testing_support::ReadAll(shots / "Game 2024-05-01 18-30-05.png"), "older");
    EXPECT_EQ(testing_support::ReadAll(shots / "Game 2024-05-01 18-30-05 2 after.png"), "older");
}

// A file size limit fails writes the way a full disk does, partway through the file, and needs
// no mount: the screenshot must leave no file, half or empty, and say why.
TEST(Screenshots, AFullDiskLeavesNoFileAndSaysSo)
{
    TempFolder folder;
    ScreenshotJob job = TinyJob(folder.path());
    // The two captured pixels would not fit the 64 by 64 size set next.
    job.capturedBgrx.clear();
    job.width = job.height = 64;
    job.processed.resize(64 * 64 * 4);
    uint32_t noise = 1;  // pixels that do not compress, so the file outgrows the limit
    // Unsigned arithmetic wraps, and the top byte is the most random one of this generator; the
    // first is 60. The fixed seed gives the same 16,384 bytes on every run.
    for (uint8_t& byte : job.processed) byte = static_cast<uint8_t>((noise = noise * 1664525u + 1013904223u) >> 24);

    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    // Only the soft limit is lowered. Lowering the hard one could not be undone without
    // privileges.
    small.rlim_cur = 4096;
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max < small.rlim_cur) GTEST_SKIP() << "the file size limit is below 4 KiB";
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) GTEST_SKIP() << "this machine does not let a process limit its file sizes";
    // By default this signal ends the process; ignored, the write fails with EFBIG instead, which
    // is the error text expected below.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ClearRecentMessages();
    const ScreenshotResult result = WriteScreenshotFiles(job);
    // Restored before any check, as the limit holds for the whole process, and before the signal
    // handler, so no write meets the small limit with the default action back.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.message, "");
    EXPECT_TRUE(result.mainPath.empty());
    EXPECT_TRUE(FileNames(folder.path()).empty());
    EXPECT_TRUE(HasMessage("Could not save the screenshot to " + (folder.path() / "Game 2024-05-01 18-30-05.png").string() + "."));
    EXPECT_TRUE(HasMessage("Writing it failed: File too large."));
}

}  // namespace
