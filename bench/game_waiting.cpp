// bench-links: corvanta_platform
// What waiting for a game costs: the program, started as a user starts it on a private Xvfb with
// jwm and a game list of a start script and a program, waits with no game running; its processor
// time (all its threads, from the kernel's account of it) is measured over a stretch with no
// other processes and again with 2,000 more, each holding a few files open, as a busy desktop
// has; then while another program reads the listed start script 1, 10 and 100 times a second
// (as a backup tool, tail -F or an indexer does), and while a new cat reads it as often. Waiting
// should cost the same however many processes the machine runs, and a read of a listed file next
// to nothing.
//
// Usage: bench_game_waiting [seconds per stretch] [program]   (default 20, the built corvanta)

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/temp_folder.hpp"
#include "support/running_program.hpp"
#include "support/test_files.hpp"
#include "support/window_manager.hpp"
#include "support/xvfb_display.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int ExtraProcesses = 2000;

// The process's user and system time with its threads', in seconds.
double ProcessorSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::strtoull(field.c_str(), nullptr, 10);
        if (number == 15) system = std::strtoull(field.c_str(), nullptr, 10);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of one core the program used over the stretch.
double CoreShare(pid_t pid, int seconds)
{
    const double before = ProcessorSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return (ProcessorSeconds(pid) - before) / seconds;
}

// Children that sleep with files open, as a desktop's programs do.
std::vector<pid_t> StartSleepers(const fs::path& folder, int count)
{
    std::vector<pid_t> sleepers;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (const char* name : {"a", "b", "c"}) open((folder / name).c_str(), O_RDONLY);
            pause();
            _exit(0);
        }
        if (pid > 0) sleepers.push_back(pid);
    }
    return sleepers;
}

// A child that reads the file the given times a second, itself or through a new cat each time.
pid_t StartReader(const fs::path& file, int perSecond, bool newProcess)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long step = 1000000000L / perSecond;
    for (;;) {
        if (newProcess) {
            const pid_t cat = fork();
            if (cat == 0) {
                const int quiet = open("/dev/null", O_WRONLY);
                dup2(quiet, 1);
                execl("/bin/cat", "cat", file.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            waitpid(cat, nullptr, 0);
        } else {
            const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
            char buffer[4096];
            if (descriptor >= 0) {
                while (read(descriptor, buffer, sizeof buffer) > 0) {}
                close(descriptor);
            }
        }
        next.tv_nsec += step;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    XvfbDisplay xvfb;
    std::string error;
    if (!xvfb.Start(error)) {
        std::fprintf(stderr, "Xvfb did not start: %s\n", error.c_str());
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    testing_support::WindowManager manager;
    if (display == nullptr || !manager.Start(display, "jwm")) {
        std::fprintf(stderr, "jwm did not start.\n");
        return 1;
    }

    const TempFolder root;
    const fs::path data = root.path() / "Corvanta", program = data / "corvanta";
    fs::create_directories(data);
    fs::copy_file(argc > 2 ? argv[2] : CORVANTA_BINARY_DIR "/corvanta", program);
    const fs::path script = root.path() / "games" / "start.sh";
    testing_support::WriteFile(script, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\nexec ./game.x86_64 \"$@\"\n");
    fs::permissions(script, fs::perms::owner_all);
    testing_support::WriteFile(data / "games.ini",
                               "[Games]\r\nCount=2\r\n\r\n[Game0]\r\nExecutable=" + script.string() +
                                   "\r\nName=Scripted\r\nEnabled=1\r\n\r\n[Game1]\r\n"
                                   "Executable=/opt/other/other.x86_64\r\nName=Other\r\nEnabled=1\r\n");
    for (const char* name : {"a", "b", "c"}) testing_support::WriteFile(root.path() / name, name);

    // In the tray, or iconified where there is none: nothing of it shows.
    testing_support::RunningProgram running(program, root.path(), {"--minimized"}, root.path() / "output.txt", {});
    const bool waiting = testing_support::WaitFor(
        [&] {
            return testing_support::ReadAll(data / "Corvanta.log").find("Waiting for a supported game...") !=
                   std::string::npos;
        },
        120000);
    if (!waiting) {
        std::fprintf(stderr, "The program did not start:\n%s\n",
                     testing_support::ReadAll(data / "Corvanta.log").c_str());
        return 1;
    }
    // Past its start-up.
    std::this_thread::sleep_for(std::chrono::seconds(3));

    const double alone = CoreShare(running.Pid(), seconds);
    const std::vector<pid_t> sleepers = StartSleepers(root.path(), ExtraProcesses);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double busy = CoreShare(running.Pid(), seconds);
    for (pid_t sleeper : sleepers) kill(sleeper, SIGKILL);
    for (pid_t sleeper : sleepers) waitpid(sleeper, nullptr, 0);

    std::printf("Waiting for a game, %d s each, all of the program's threads:\n", seconds);
    std::printf("  with no extra processes:      %.3f%% of a core\n", alone * 100);
    std::printf("  with %d extra processes:    %.3f%% of a core (%zu started)\n", ExtraProcesses, busy * 100,
                sleepers.size());
    std::printf("  ratio: %.2f\n", alone > 0 ? busy / alone : 0.0);
    std::fflush(stdout);
    for (const bool newProcess : {false, true})
        for (const int perSecond : {1, 10, 100}) {
            const pid_t reader = StartReader(script, perSecond, newProcess);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const double reading = CoreShare(running.Pid(), seconds);
            kill(reader, SIGKILL);
            waitpid(reader, nullptr, 0);
            std::printf("  the listed script read %3d times a second %s: %.3f%% of a core\n", perSecond,
                        newProcess ? "by a new cat each time" : "by one program     ", reading * 100);
            std::fflush(stdout);
        }
    running.Signal(SIGTERM);
    running.Wait(15000);
    manager.Stop();
    XCloseDisplay(display);
    return 0;
}
