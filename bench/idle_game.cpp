// bench-links: corvanta_app
// What an attached game costs while it is shown and while it is minimised: the App attached to a
// stand-in game that changes its picture about 60 times a second, under a window manager
// (openbox unless named) on a private Xvfb, with a one-effect preset and the launcher iconified. For each phase it reports the
// program's CPU time per second (all its threads, and the main thread alone), the main loop's
// passes per second and the X requests per second that the main thread sends on its two
// connections (GLFW's and the platform layer's), and then the ratio of minimised to shown.
//
// Usage: bench_idle_game [seconds per phase] [window manager]   (default 10, openbox)

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

// The App's headers come before Xlib's, whose macros (None, Status) clash with their names.
#include "app/app.hpp"
#include "platform/crash_handler.hpp"
#include "platform/x11/x11_connection.hpp"

#include <X11/Xlib.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include "painting_game.hpp"
#include "core/temp_folder.hpp"
#include "support/test_files.hpp"
#include "support/test_window.hpp"
#include "support/window_frames.hpp"
#include "support/window_manager.hpp"
#include "support/xvfb_display.hpp"

namespace {

namespace fs = std::filesystem;

double CpuSeconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

double ThreadCpu(pthread_t thread)
{
    clockid_t clock{};
    pthread_getcpuclockid(thread, &clock);
    return CpuSeconds(clock);
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the program did up to a moment.
struct Reading {
    double wall = 0;
    double process = 0;  // CPU seconds of the program's threads, the bench's own left out
    double main = 0;     // CPU seconds of the main thread
    uint64_t passes = 0;
    uint64_t requests = 0;
};

struct Phase {
    double cpu = 0;       // per second of wall time, in cores
    double mainCpu = 0;   // the same for the main thread
    double passes = 0;    // per second
    double requests = 0;  // per second
    bool overlayShown = false;
};

struct Sampler {
    App& app;
    pthread_t mainThread;
    pthread_t painter;
    Display* glfwDisplay;
    Display* platformDisplay;

    Reading Read() const
    {
        Reading reading;
        reading.wall = WallSeconds();
        reading.process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - ThreadCpu(painter) - ThreadCpu(pthread_self());
        reading.main = ThreadCpu(mainThread);
        reading.passes = app.loopPasses.load();
        // Read while the main thread may send: a count a request off does not matter here.
        reading.requests = XNextRequest(glfwDisplay) + XNextRequest(platformDisplay);
        return reading;
    }

    Phase Measure(double seconds) const
    {
        const Reading start = Read();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const Reading end = Read();
        const double wall = end.wall - start.wall;
        Phase phase;
        phase.cpu = (end.process - start.process) / wall;
        phase.mainCpu = (end.main - start.main) / wall;
        phase.passes = static_cast<double>(end.passes - start.passes) / wall;
        phase.requests = static_cast<double>(end.requests - start.requests) / wall;
        phase.overlayShown = app.overlayVisible;
        return phase;
    }
};

void WriteDataFolder(const fs::path& data)
{
    using testing_support::WriteFile;
    WriteFile(data / "lumivane-shaders" / "Shaders" / "Invert.fx",
              testing_support::FullscreenVS + testing_support::InvertEffect);
    WriteFile(data / "presets" / "Invert.ini", "Techniques=Invert@Invert.fx\n");
    WriteFile(data / "Corvanta.ini",
              "[GENERAL]\r\nPresetPath=presets/Invert.ini\r\nCheckForUpdates=0\r\n[HOST]\r\nDiscordPresence=0\r\n");
    WriteFile(data / "games.ini",
              "[Games]\r\nCount=1\r\n\r\n[Game0]\r\nExecutable=corvanta_test_window\r\nName=Bench\r\nEnabled=1\r\n");
}

void Print(const char* name, const Phase& phase)
{
    std::printf("  %-10s CPU %6.1f%% of a core (main thread %6.1f%%), %6.1f loop passes/s, %7.0f X requests/s%s\n",
                name, phase.cpu * 100.0, phase.mainCpu * 100.0, phase.passes, phase.requests,
                phase.overlayShown ? ", overlay shown" : ", overlay hidden");
}

double Ratio(double part, double whole)
{
    return whole > 0 ? part / whole : 0.0;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(2.0, std::atof(argv[1])) : 10.0;
    const std::string managerName = argc > 2 ? argv[2] : "openbox";
    XvfbDisplay xvfb;
    std::string error;
    if (!xvfb.Start(error, "1280x800x24")) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Display* watcher = XOpenDisplay(nullptr);
    testing_support::WindowManager manager;
    if (watcher == nullptr || !manager.Start(watcher, managerName)) {
        std::fprintf(stderr, "%s did not start.\n", managerName.c_str());
        return 1;
    }
    testing_support::TestWindow game;
    if (!game.Start("Idle Bench", 960, 540)) {
        std::fputs("The stand-in game window did not start.\n", stderr);
        return 1;
    }
    const TempFolder root;
    const fs::path data = root.path();
    WriteDataFolder(data);

    bench::PaintingGame painting(game);

    setenv("CORVANTA_ONLINE_SERVER", "http://127.0.0.1:1", 1);
    glfwInit();
    Phase shown, minimised, restored;
    bool ran = false;
    {
        AppFolders folders;
        folders.dataFolder = data;
        folders.settings = {data, data};
        folders.presetsRoot = data / "presets";
        folders.screenshots = data / "Screenshots";
        App app(SystemDesktop(), folders);
        app.startMinimized = true;
        if (!app.Init(error)) {
            std::fprintf(stderr, "The App did not start: %s\n", error.c_str());
        } else {
            ran = true;
            const Sampler sampler{app, pthread_self(), painting.Thread(), glfwGetX11Display(),
                                  platform::x11::MainDisplay()};
            std::thread control([&] {
                platform::ThreadSignalStack stack;
                testing_support::MakeActive(watcher, game.WindowId());
                // Long enough to attach, show the overlay and settle.
                std::this_thread::sleep_for(std::chrono::seconds(4));
                shown = sampler.Measure(seconds);
                XIconifyWindow(watcher, game.WindowId(), DefaultScreen(watcher));
                XFlush(watcher);
                std::this_thread::sleep_for(std::chrono::seconds(2));
                minimised = sampler.Measure(seconds);
                XMapWindow(watcher, game.WindowId());
                testing_support::MakeActive(watcher, game.WindowId());
                std::this_thread::sleep_for(std::chrono::seconds(2));
                restored = sampler.Measure(std::min(seconds, 3.0));
                glfwSetWindowShouldClose(app.launcher.window, GLFW_TRUE);
                glfwPostEmptyEvent();
            });
            app.Run();
            control.join();
        }
        app.Shutdown();
    }
    glfwTerminate();
    if (!ran) return 1;

    std::printf("An attached stand-in game at 960x540 painting 60 times a second, under %s (%.0f s a phase):\n",
                managerName.c_str(), seconds);
    Print("shown", shown);
    Print("minimised", minimised);
    Print("restored", restored);
    std::printf("  minimised / shown: CPU %.3f, main thread %.3f, loop passes %.3f, X requests %.3f\n",
                Ratio(minimised.cpu, shown.cpu), Ratio(minimised.mainCpu, shown.mainCpu),
                Ratio(minimised.passes, shown.passes), Ratio(minimised.requests, shown.requests));
    return 0;
}
