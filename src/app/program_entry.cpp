/*
 * Turns the command line into one run of the program and its exit code. List addresses from the
 * command line are applied before the mode is chosen, so they are in place for whatever runs next.
 * Installing and rendering check the data folder and start the console log first, and
 * EndConsoleMode closes their session.
 */
#include "app/program_entry.hpp"

#include "app/command_line.hpp"
#include "app/install_effects_mode.hpp"
#include "app/launcher_mode.hpp"
#include "app/render_mode.hpp"
#include "core/data_folder.hpp"
#include "core/log.hpp"
#include "core/version.hpp"
#include "effects/effect_installer.hpp"
#include "platform/http_transport.hpp"
#include "platform/sentence.hpp"

#include <cstdio>

namespace {

void PrintUsage()
{
    PrintUsage(stdout, CorvantaVersion, DataFolder());
}

void ApplyListAddresses(const CommandLine& line)
{
    if (!line.effectsUrl && !line.presetsUrl) return;
    // Starts from the current sources, so giving one address keeps the other as it was.
    InstallSources sources = CurrentInstallSources();
    if (line.effectsUrl) sources.effectListUrl = *line.effectsUrl;
    if (line.presetsUrl) sources.presetsUrl = *line.presetsUrl;
    sources.fromCommandLine = true;
    SetInstallSources(sources);
}

bool HasDataFolder()
{
    const std::string problem = DataFolderProblem();
    if (problem.empty()) return true;
    platform::PrintLine(stderr, "%s", platform::Said(problem));
    return false;
}

int EndConsoleMode(int exitCode)
{
    Log(LogInfo, "Session ended: exit_code=%d.", exitCode);
    // The log is flushed before the exit code goes back, so the last line is written before the
    // process ends.
    FlushLog();
    return exitCode;
}

int RunRenderMode(const RenderArguments& render)
{
    // Checked ahead of the arguments, so a data folder problem gives 1 even when the arguments are
    // invalid too.
    if (!HasDataFolder()) return 1;
    StartConsoleLog();
    if (!render.valid) {
        PrintUsage();
        return 2;
    }
    std::vector<MaskRect> masks;
    for (const std::array<float, 4>& mask : render.masks) masks.push_back({mask[0], mask[1], mask[2], mask[3], 0.0f});
    return EndConsoleMode(RunRender(render.input, render.preset, render.output, render.gpuSource, masks));
}

}  // namespace

int RunProgram(int argc, char** argv, AppInterface* windowInterface)
{
    platform::StartHttp();
    // Skips the program's name; with argc at 0 the range is empty instead of running backwards.
    CommandLine line = ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    ApplyListAddresses(line);
    switch (line.mode) {
    // Help and version return without the data folder check, so a problem there does not block
    // them.
    case ConsoleMode::Help: PrintUsage(); return 0;
    case ConsoleMode::Version: platform::PrintLine(stdout, "%s", platform::Said(CorvantaVersion)); return 0;
    case ConsoleMode::RenderUsage: PrintUsage(); return 2;
    case ConsoleMode::InstallEffects:
        if (!HasDataFolder()) return 1;
        StartConsoleLog();
        return EndConsoleMode(InstallEffectsFromConsole());
    case ConsoleMode::Render: return RunRenderMode(line.render);
    case ConsoleMode::None: break;
    }
    return RunLauncher(line, windowInterface);
}
