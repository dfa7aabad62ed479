/*
 * Turns the program's arguments into a CommandLine and prints the usage text. ParseCommandLine
 * looks each argument up in the Options table and runs the matching function, which sets a flag,
 * takes a value or starts a console mode. Starting a mode ends the reading, so an option that
 * should affect it must come earlier on the line.
 */
#include "app/command_line.hpp"

#include "platform/sentence.hpp"

#include <cstdio>

namespace {

// These two have meaning only behind --render, so they are not in the Options table;
// CommandLineOptionNames adds them by hand.
constexpr const char* GpuSourceOption = "--gpu-source";
constexpr const char* MaskOption = "--mask";

// The caller makes sure that three arguments stand from first on; they are read without a check.
// Everything after them belongs to the render options.
void ReadRenderArguments(const std::vector<std::string>& arguments, size_t first, RenderArguments& render)
{
    render.input = arguments[first];
    render.preset = arguments[first + 1];
    render.output = arguments[first + 2];
    for (size_t i = first + 3; i < arguments.size(); ++i) {
        if (arguments[i] == GpuSourceOption) {
            render.gpuSource = true;
            continue;
        }
        std::array<float, 4> mask{};
        // Stops at a missing or malformed value: "0,0,0.5" yields three numbers, not four, and
        // marks the arguments invalid. An unknown option does the same, unlike in
        // ParseCommandLine, which passes over it.
        if (arguments[i] != MaskOption || i + 1 == arguments.size() ||
            std::sscanf(arguments[i + 1].c_str(), "%f,%f,%f,%f", &mask[0], &mask[1], &mask[2], &mask[3]) != 4) {
            render.valid = false;
            return;
        }
        render.masks.push_back(mask);
        // Steps over the mask's value; the loop's own increment then moves past the option.
        ++i;
    }
}

using Arguments = std::vector<std::string>;
// What an option does with the line; `next` is the place of the argument after it, which an
// option with a value moves past. True when a console mode starts there and reading ends.
using ApplyOption = bool (*)(CommandLine& line, const Arguments& arguments, size_t& next);

struct CommandLineOption {
    const char* name;
    ApplyOption apply;
};

// An option whose value is missing is ignored.
std::optional<std::string> TakeValue(const Arguments& arguments, size_t& next)
{
    if (next >= arguments.size()) return std::nullopt;
    // The next argument is taken whatever it looks like: in "--effects-url --help" the value is
    // "--help", and no help mode starts.
    return arguments[next++];
}

// Returns false so that an entry of the table can set its flag and let reading go on in one
// expression.
bool SetFlag(bool& flag)
{
    flag = true;
    return false;
}

bool StartMode(CommandLine& line, ConsoleMode mode)
{
    line.mode = mode;
    return true;
}

// The names must differ from one another, because the search goes on through the table after an
// option that returned false.
const CommandLineOption Options[] = {
    {"--relaunch", [](CommandLine& line, const Arguments&, size_t&) { return SetFlag(line.relaunch); }},
    {"--minimized", [](CommandLine& line, const Arguments&, size_t&) { return SetFlag(line.minimized); }},
    {"--help", [](CommandLine& line, const Arguments&, size_t&) { return StartMode(line, ConsoleMode::Help); }},
    {"-h", [](CommandLine& line, const Arguments&, size_t&) { return StartMode(line, ConsoleMode::Help); }},
    {"--version", [](CommandLine& line, const Arguments&, size_t&) { return StartMode(line, ConsoleMode::Version); }},
    {"--effects-url",
     [](CommandLine& line, const Arguments& arguments, size_t& next) {
         if (std::optional<std::string> value = TakeValue(arguments, next)) line.effectsUrl = value;
         return false;
     }},
    {"--presets-url",
     [](CommandLine& line, const Arguments& arguments, size_t& next) {
         if (std::optional<std::string> value = TakeValue(arguments, next)) line.presetsUrl = value;
         return false;
     }},
    {"--install-effects",
     [](CommandLine& line, const Arguments&, size_t&) { return StartMode(line, ConsoleMode::InstallEffects); }},
    {"--render",
     [](CommandLine& line, const Arguments& arguments, size_t& next) {
         // next is never beyond the size, so the unsigned difference cannot wrap. For "--render
         // in.png look.ini" it is 3 - 1 = 2, too few, and the usage mode starts instead.
         if (arguments.size() - next < 3) return StartMode(line, ConsoleMode::RenderUsage);
         ReadRenderArguments(arguments, next, line.render);
         // The mode is Render even when the options were malformed; render.valid carries that to
         // whoever runs it.
         return StartMode(line, ConsoleMode::Render);
     }},
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (size_t next = 0; next < arguments.size();) {
        // next already points behind the option when its function runs, which is where TakeValue
        // and --render expect their first value.
        const std::string& argument = arguments[next++];
        // An argument that matches no option is passed over without an error.
        for (const CommandLineOption& option : Options)
            if (argument == option.name && option.apply(line, arguments, next)) return line;
    }
    return line;
}

std::vector<std::string> CommandLineOptionNames()
{
    std::vector<std::string> names;
    for (const CommandLineOption& option : Options) names.push_back(option.name);
    names.push_back(GpuSourceOption);
    names.push_back(MaskOption);
    return names;
}

// The text is written by hand and not built from Options, so a new option has to be added here to
// be shown; --minimized and the two URL options, for example, do not appear.
void PrintUsage(std::FILE* stream, const std::string& version, const std::filesystem::path& dataFolder)
{
    // Line by line through the one printer: the data folder is a name, which may hold anything.
    platform::PrintLine(stream, "Corvanta %s", platform::Said(version));
    platform::PrintLine(stream, "");
    platform::PrintLine(stream, "  corvanta                      Starts the launcher.");
    platform::PrintLine(stream, "  corvanta --install-effects    Downloads effects and presets into %s.",
                        platform::Name(dataFolder));
    platform::PrintLine(stream,
                        "  corvanta --render IN.png PRESET.ini OUT.png [--gpu-source] [--mask X,Y,WIDTH,HEIGHT]...");
    for (const char* line : {"Applies a preset to an image without a window, to check effects.",
                             "--gpu-source puts the image in the graphics card's memory first and",
                             "reads it from there, checking that it arrives unchanged. --mask keeps",
                             "a part of the image, such as the game's interface, out of the effects:",
                             "X, Y, WIDTH and HEIGHT are fractions of the image's size."})
        platform::PrintLine(stream, "                                %s", platform::Said(line));
}
