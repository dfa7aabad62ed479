#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

enum class ConsoleMode {
    None,  // the launcher
    Help,
    Version,
    InstallEffects,
    Render,
    RenderUsage,  // --render with fewer than three paths
};

struct RenderArguments {
    std::string input;
    std::string preset;
    std::string output;
    bool gpuSource = false;
    std::vector<std::array<float, 4>> masks;  // x, y, width, height as fractions, in order
    bool valid = true;                        // false for an unknown trailing argument or a bad or missing mask
};

// Options are read left to right; a console mode starts where its option stands, so nothing
// after it is read (except the render mode's own arguments).
struct CommandLine {
    ConsoleMode mode = ConsoleMode::None;
    bool relaunch = false;
    bool minimized = false;
    std::optional<std::string> effectsUrl;
    std::optional<std::string> presetsUrl;
    RenderArguments render;
};

// The arguments without the program's name; unknown ones are ignored.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
// Every option that ParseCommandLine reads, the render mode's own ones last.
std::vector<std::string> CommandLineOptionNames();

// Writes the usage text, one line at a time, with the data folder's path escaped as a name.
void PrintUsage(std::FILE* stream, const std::string& version, const std::filesystem::path& dataFolder);
