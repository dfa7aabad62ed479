#include "app/command_line.hpp"

#include <cstdio>

namespace {

void ReadRenderArguments(const std::vector<std::string>& arguments, size_t first, RenderArguments& render)
{
    render.input = arguments[first];
    render.preset = arguments[first + 1];
    render.output = arguments[first + 2];
    for (size_t i = first + 3; i < arguments.size(); ++i) {
        if (arguments[i] == "--gpu-source") {
            render.gpuSource = true;
            continue;
        }
        std::array<float, 4> mask{};
        if (arguments[i] != "--mask" || i + 1 == arguments.size() ||
            std::sscanf(arguments[i + 1].c_str(), "%f,%f,%f,%f", &mask[0], &mask[1], &mask[2], &mask[3]) != 4) {
            render.valid = false;
            return;
        }
        render.masks.push_back(mask);
        ++i;
    }
}

std::string CommandColumn(const std::string& command)
{
    std::string padded = "  " + command;
    padded.resize(32, ' ');
    return padded;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        bool hasValue = i + 1 < arguments.size();
        if (argument == "--relaunch") {
            line.relaunch = true;
        } else if (argument == "--minimized") {
            line.minimized = true;
        } else if (argument == "--help" || argument == "-h") {
            line.mode = ConsoleMode::Help;
            return line;
        } else if (argument == "--version") {
            line.mode = ConsoleMode::Version;
            return line;
        } else if (argument == "--effects-url" && hasValue) {
            line.effectsUrl = arguments[++i];
        } else if (argument == "--presets-url" && hasValue) {
            line.presetsUrl = arguments[++i];
        } else if (argument == "--install-effects") {
            line.mode = ConsoleMode::InstallEffects;
            return line;
        } else if (argument == "--render") {
            if (arguments.size() - i - 1 < 3) {
                line.mode = ConsoleMode::RenderUsage;
                return line;
            }
            line.mode = ConsoleMode::Render;
            ReadRenderArguments(arguments, i + 1, line.render);
            return line;
        }
    }
    return line;
}

std::string UsageText(const std::string& version, const std::string& dataFolder)
{
    const std::string indent(32, ' ');
    return "Corvanta " + version + "\n\n" +
           CommandColumn("corvanta") + "Starts the launcher.\n" +
           CommandColumn("corvanta --install-effects") + "Downloads effects and presets into " + dataFolder + ".\n" +
           "  corvanta --render IN.png PRESET.ini OUT.png [--gpu-source] [--mask X,Y,WIDTH,HEIGHT]...\n" +
           indent + "Applies a preset to an image without a window, to check effects.\n" +
           indent + "--gpu-source hands the image over on the graphics card, as zero-copy\n" +
           indent + "capture does. --mask keeps a part of the image out of effects, as the\n" +
           indent + "game's interface, in fractions of its size.\n";
}
