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
    std::filesystem::path mainPath;
    std::filesystem::path beforePath;
    bool twoFiles = false;
    bool withoutEffects = false;
    bool toClipboard = false;
    std::string displayFolder;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> processed;      // RGBA
    std::vector<uint8_t> unprocessed;    // RGBA, or empty
    std::vector<uint8_t> capturedBgrx;   // blue, green, red and an ignored byte, or empty
};

// The kind the user's screenshot settings ask for.
ScreenshotKind KindFromSettings(bool original, bool effects, bool twoFiles, bool toClipboard);

// Names screenshots: the title, the local time "%Y-%m-%d %H-%M-%S" and, from the second
// screenshot in the same second on, a counter.
struct ScreenshotNamer {
    std::string lastStamp;
    int32_t sameSecond = 0;

    // The base name without the kind's ending and ".png".
    std::string BaseName(const std::string& title, const std::string& stamp);
};
// The text before ".png" for the kind (the with-effects file for two files).
std::string KindEnding(ScreenshotKind kind);
// The local time as file names carry it.
std::string FileTimeStamp();

// The folder as shown to the user: a leading home folder becomes "~" when HOME is set and the
// folder lies inside it.
std::string ShownFolder(const std::filesystem::path& folder, const char* home);

// Converts, composes and writes the pictures (or copies to the clipboard); the message to show,
// empty when nothing is to be shown (failures are logged).
std::string WriteScreenshotFiles(ScreenshotJob job);
