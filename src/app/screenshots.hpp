#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What a screenshot saves.
enum ScreenshotKind : int32_t {
    ScreenshotWithEffects = 0,
    ScreenshotWithoutEffects = 1,
    ScreenshotSideBySide = 2,  // before on the left, after on the right, in one picture
    ScreenshotTwoFiles = 3,    // " after" and " before" files
};

// What the background task of one screenshot works on; it owns everything here.
struct ScreenshotJob {
    std::filesystem::path folder;
    std::string baseName;    // the title and the time stamp
    int32_t sameSecond = 1;  // the count the first name tries; a name that is taken counts up
    std::string ending;      // the main file's text before ".png"
    bool twoFiles = false;
    bool withoutEffects = false;
    bool toClipboard = false;
    std::string displayFolder;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> processed;     // RGBA
    std::vector<uint8_t> unprocessed;   // RGBA, or empty
    std::vector<uint8_t> capturedBgrx;  // blue, green, red and an ignored byte, or empty
};

// The kind the user's screenshot settings ask for.
ScreenshotKind KindFromSettings(bool original, bool effects, bool twoFiles, bool toClipboard);

// What a screenshot's background task gives back.
struct ScreenshotResult {
    std::string message;             // the toast's text; empty when nothing is to be shown
    std::filesystem::path mainPath;  // the main file written; empty for a clipboard copy or a failure
};

// Counts screenshots within one second of the local time "%Y-%m-%d %H-%M-%S": 1 for the first.
struct ScreenshotNamer {
    std::string lastStamp;
    int32_t sameSecond = 0;

    int32_t Count(const std::string& stamp);
};
// A screenshot's file name: the base name, from the count 2 on a space and the count, the
// ending and ".png".
std::string ScreenshotFileName(const std::string& baseName, int32_t count, const std::string& ending);
// The text before ".png" for the kind (the with-effects file for two files).
std::string KindEnding(ScreenshotKind kind);
// The local time as file names carry it.
std::string FileTimeStamp();

// The folder as shown to the user: a leading home folder becomes "~" when HOME is set and the
// folder lies inside it.
std::string ShownFolder(const std::filesystem::path& folder, const char* home);

// Converts, composes and writes the pictures (or copies to the clipboard). Files are created
// only where nothing stands: a taken name counts up, so no earlier file is ever replaced. A file
// that cannot be written whole is removed and the failure is logged with its reason.
ScreenshotResult WriteScreenshotFiles(ScreenshotJob job);
