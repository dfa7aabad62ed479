// bench-links: corvanta_launcher corvanta_app
// Memory of the program as a user runs it, whatever fonts the system has: the program attached
// to a 1900x1000 stand-in game with a two-effect preset on a private Xvfb, its resident memory
// once with the system's fonts and once with a fontconfig that sees only DejaVu, and the font
// atlas that the interface builds from each at interface scales 1, 1.5 and 2.
//
// Usage: bench_interface_memory            (both font sets)
//        bench_interface_memory --atlas    (the atlas for the current fontconfig only)

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <imgui.h>

#include "launcher/interface/interface_setup.hpp"
#include "support/running_program.hpp"
#include "support/test_files.hpp"
#include "support/test_window.hpp"
#include "support/xvfb_display.hpp"
#include "ui/fonts.hpp"
#include "ui/kit_state.hpp"
#include "ui/palette.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int GameWidth = 1900;
constexpr int GameHeight = 1000;
// After the overlay is placed, long enough for the interface's first frames and the effects'
// pipelines to settle.
constexpr int SettleMilliseconds = 4000;

const char* const Preset =
    "Techniques=Warmth@Warmth.fx,Invert@Invert.fx\n"
    "TechniqueSorting=Warmth@Warmth.fx,Invert@Invert.fx\n";

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The atlas the interface builds from the system's fallbacks, as the launcher loads them.
void PrintAtlases()
{
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        ImGuiContext* context = ImGui::CreateContext();
        ui::Scale = scale;
        const double start = Seconds();
        ui::LoadFonts(ui::InterRegularFace(), launcher::BuildFontFallbacks(false), ui::InterSemiBoldFace(),
                      launcher::BuildFontFallbacks(true), ui::InterBoldFace());
        const double seconds = Seconds() - start;
        const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        const ImFont* fallback = ui::CurrentKitState().FallbackFont;
        std::printf("  scale %.1f: atlas %dx%d, %d fallback glyphs, built in %.2f s\n", scale, atlas->TexWidth,
                    atlas->TexHeight, fallback ? fallback->Glyphs.Size : 0, seconds);
        ui::ForgetKitState(context);
        ImGui::DestroyContext(context);
    }
    ui::Scale = 1;
}

// A fontconfig file that sees DejaVu only, with its own cache.
fs::path WriteDejaVuOnlyConfig(const fs::path& folder)
{
    const fs::path file = folder / "fonts.conf";
    testing_support::WriteFile(file,
                               "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                               "<fontconfig>\n  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                               "  <cachedir>" +
                                   (folder / "font-cache").string() +
                                   "</cachedir>\n"
                                   "</fontconfig>\n");
    return file;
}

// The data folder: a copy of the program, the two effects, the preset and the settings.
void WriteDataFolder(const fs::path& data)
{
    const std::pair<const char*, std::string> files[] = {
        {"lumivane-shaders/Shaders/Warmth.fx",
         testing_support::ReadAll(fs::path(CORVANTA_SOURCE_DIR) / "examples/Shaders/Warmth.fx")},
        {"lumivane-shaders/Shaders/Invert.fx", testing_support::FullscreenVS + testing_support::InvertEffect},
        {"presets/Two.ini", Preset},
        {"Corvanta.ini",
         "[GENERAL]\r\nPresetPath=presets/Two.ini\r\nCheckForUpdates=0\r\n[HOST]\r\nDiscordPresence=0\r\n"},
        {"games.ini",
         "[Games]\r\nCount=1\r\n\r\n[Game0]\r\nExecutable=corvanta_test_window\r\nName=Bench\r\nEnabled=1\r\n"},
    };
    for (const auto& [name, text] : files) testing_support::WriteFile(data / name, text);
    fs::copy_file(CORVANTA_BINARY_DIR "/corvanta", data / "corvanta", fs::copy_options::overwrite_existing);
}

// A "Vm...:" line of /proc/PID/status in MiB; 0 when it cannot be read.
double StatusMiB(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024.0;
    }
    return 0;
}

struct Memory {
    double resident = 0;  // MiB
    double peak = 0;
    double anonymous = 0;  // of the resident memory: the heap and other private memory
    double files = 0;      // and mapped files: libraries, fonts
};

// Starts the program over the game, waits until its overlay is placed and has settled, and reads
// its memory; zeros when it did not get there within a minute.
Memory ProgramMemory(const fs::path& data, const std::vector<std::string>& environment)
{
    const fs::path log = data / "Corvanta.log";
    fs::remove(log);
    testing_support::RunningProgram program(data / "corvanta", data, {"--minimized"}, data / "output.txt", environment);
    const bool placed = testing_support::WaitFor(
        [&] { return testing_support::ReadAll(log).find("Overlay placed: bounds=") != std::string::npos; }, 60000);
    if (!placed) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(SettleMilliseconds));
    const Memory memory{StatusMiB(program.Pid(), "VmRSS"), StatusMiB(program.Pid(), "VmHWM"),
                        StatusMiB(program.Pid(), "RssAnon"), StatusMiB(program.Pid(), "RssFile")};
    program.Signal(SIGTERM);
    program.Wait(20000);
    return memory;
}

int RunSelf(const std::string& self, const std::string& fontconfig)
{
    std::fflush(stdout);
    const std::string command =
        (fontconfig.empty() ? "" : "FONTCONFIG_FILE='" + fontconfig + "' ") + "'" + self + "' --atlas";
    return std::system(command.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--atlas") {
        PrintAtlases();
        return 0;
    }
    const fs::path work = fs::temp_directory_path() / ("corvanta-memory-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    const fs::path dejavu = WriteDejaVuOnlyConfig(work);
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::puts("Font atlas with the system's fonts:");
    RunSelf(self, "");
    std::puts("Font atlas with DejaVu only:");
    RunSelf(self, dejavu.string());

    XvfbDisplay xvfb;
    std::string error;
    if (!xvfb.Start(error, "1920x1080x24")) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    testing_support::TestWindow game;
    if (!game.Start("Memory Bench", GameWidth, GameHeight)) {
        std::fputs("The stand-in game window did not start.\n", stderr);
        return 1;
    }
    const fs::path data = work / "data";
    WriteDataFolder(data);
    const Memory system = ProgramMemory(data, {});
    const Memory only = ProgramMemory(data, {"FONTCONFIG_FILE=" + dejavu.string()});
    std::error_code ignored;
    fs::remove_all(work, ignored);
    if (system.resident == 0 || only.resident == 0) {
        std::fputs("The program did not place its overlay over the game within a minute.\n", stderr);
        return 1;
    }
    std::printf(
        "Program attached to a %dx%d game with two effects (MiB: resident, of it anonymous and mapped "
        "files; peak):\n",
        GameWidth, GameHeight);
    for (const auto& [name, memory] : {std::pair{"system's fonts", system}, std::pair{"DejaVu only   ", only}}) {
        std::printf("  %s %.0f (%.0f + %.0f), peak %.0f\n", name, memory.resident, memory.anonymous, memory.files,
                    memory.peak);
    }
    std::printf("  ratio %.2f\n", system.resident / only.resident);
    return 0;
}
