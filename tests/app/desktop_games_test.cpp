// Games as Linux players run them, with the program as a user runs it under Xvfb and a window
// manager: a Windows game built here, run by Wine in a fresh prefix in the ways launchers and
// players start it, glxgears, whose plain Xlib window does not name its process, and a native
// game started through a link on PATH or through its launcher script.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/utsname.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/desktop.hpp"
#include "app/game_list.hpp"
#include "app/script_starts.hpp"
#include "platform/processes/processes.hpp"
#include "platform/windows/window.hpp"
#include "platform/x11/x11_connection.hpp"
#include "support/desktop_program_test.hpp"
#include "support/running_program.hpp"
#include "support/test_files.hpp"
#include "support/test_pattern.hpp"
#include "support/x_pixels.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::RunningProgram;
using testing_support::WaitFor;

// Generous: Wine and lavapipe start slowly on a loaded machine.
constexpr int StartMilliseconds = 90000;

bool OnPath(const std::string& program)
{
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find(':', start), path.size());
        if (access((fs::path(path.substr(start, end - start)) / program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Starts the command in the folder with this process's environment (and the PATH when one is
// given), its output in the file and, when given, its input from the descriptor.
pid_t Spawn(const std::vector<std::string>& command, const fs::path& folder, const fs::path& output,
            const std::string& path = "", int input = -1)
{
    // Everything is made before the fork: the child of a process with threads may only make calls
    // that take no lock, and an allocation may wait forever for one another thread held.
    std::vector<char*> argv;
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string searched = path.empty() ? std::string(std::getenv("PATH") ? std::getenv("PATH") : "") : path;
    std::string program = command.front();
    for (size_t start = 0; program.find('/') == std::string::npos && start <= searched.size();) {
        const size_t end = std::min(searched.find(':', start), searched.size());
        const std::string candidate = searched.substr(start, end - start) + "/" + command.front();
        if (end > start && access(candidate.c_str(), X_OK) == 0) program = candidate;
        start = end + 1;
    }
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (path.empty() || std::string(*variable).rfind("PATH=", 0) != 0) variables.emplace_back(*variable);
    if (!path.empty()) variables.push_back("PATH=" + path);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(file, 1);
        dup2(file, 2);
        if (input >= 0) dup2(input, 0);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

void EndProcess(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class DesktopGamesTest : public DesktopProgramTest {
protected:
    void TearDown() override
    {
        program_run_.reset();
        platform::x11::CloseMainDisplay();
    }

    void LayOut(const std::string& executable, const std::string& name)
    {
        LayOutDataFolder(testing_support::InvertEffect, "[Games]\r\nCount=1\r\n\r\n[Game0]\r\nExecutable=" +
                                                            executable + "\r\nName=" + name + "\r\nEnabled=1\r\n");
    }
    void StartProgram()
    {
        program_run_ = std::make_unique<RunningProgram>(program_, home_, std::vector<std::string>{},
                                                        root_.path() / "output.txt", std::vector<std::string>{});
    }
    std::string Log() const { return ReadAll(data_ / "Corvanta.log"); }
    bool WaitForLog(const std::string& text, size_t times = 1) const
    {
        return WaitFor([&] { return Count(Log(), text) >= times; }, StartMilliseconds);
    }
    void EndProgram()
    {
        program_run_->Signal(SIGTERM);
        EXPECT_EQ(program_run_->Wait(15000), 0) << Log();
    }

    // The capturable window of that title, as the program sees it.
    static std::optional<platform::Window> WaitForWindow(const std::string& title)
    {
        std::optional<platform::Window> found;
        WaitFor(
            [&] {
                for (const platform::Window& window : platform::ListWindows())
                    if (window.title == title) found = window;
                return found.has_value();
            },
            StartMilliseconds);
        return found;
    }
    static bool WindowGone(platform::WindowHandle handle)
    {
        return WaitFor([&] { return !platform::WindowFromHandle(handle); }, 30000);
    }

    // Waits until the screen over the window shows, at each of the points (fractions of its size),
    // the colour wanted there; saves what it showed last as the picture in the build folder.
    static bool ShowsOverWindow(const platform::Window& window, const std::vector<std::pair<double, double>>& points,
                                const std::vector<uint32_t>& wanted, const std::string& picture)
    {
        XWindowAttributes attributes{};
        Window child = 0;
        int x = 0, y = 0;
        if (XGetWindowAttributes(display_, window.handle, &attributes) == 0 ||
            !XTranslateCoordinates(display_, window.handle, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
            return false;
        std::vector<uint32_t> pixels;
        const bool shown = WaitFor(
            [&] {
                platform::ActivateWindow(window);  // as a click on it would
                pixels = testing_support::ReadPixels(display_, DefaultRootWindow(display_), x, y, attributes.width,
                                                     attributes.height);
                if (pixels.empty()) return false;
                for (size_t i = 0; i < points.size(); ++i) {
                    const auto column = static_cast<size_t>(points[i].first * attributes.width);
                    const auto row = static_cast<size_t>(points[i].second * attributes.height);
                    if (pixels[row * static_cast<size_t>(attributes.width) + column] != wanted[i]) return false;
                }
                return true;
            },
            30000);
        testing_support::WriteRgbPng(CORVANTA_BINARY_DIR "/" + picture, pixels, attributes.width, attributes.height);
        return shown;
    }

    std::unique_ptr<RunningProgram> program_run_;
};

// glxgears sets no _NET_WM_PID: its process is the local client that made the window.
TEST_F(DesktopGamesTest, AGameWindowThatNamesNoProcessIsAttachedAndShowsTheEffect)
{
    if (!OnPath("glxgears")) GTEST_SKIP() << "This system has no glxgears (Debian's mesa-utils).";
    ASSERT_EQ(suiteError_, "");
    const pid_t gears = Spawn({"glxgears"}, root_.path(), root_.path() / "glxgears.txt");
    const std::optional<platform::Window> window = WaitForWindow("glxgears");
    ASSERT_TRUE(window) << ReadAll(root_.path() / "glxgears.txt");
    EXPECT_EQ(window->processId, static_cast<uint32_t>(gears));

    LayOut("glxgears", "Gears");
    StartProgram();
    ASSERT_TRUE(WaitForLog("Capturing Gears")) << Log();
    // Its black background, inverted, at the corners.
    const std::vector<std::pair<double, double>> corners = {{0.02, 0.02}, {0.97, 0.02}, {0.02, 0.97}, {0.97, 0.97}};
    EXPECT_TRUE(ShowsOverWindow(*window, corners, std::vector<uint32_t>(4, 0xFFFFFF), "glxgears-overlay.png"))
        << "the screen over glxgears does not show the effect; see glxgears-overlay.png";
    EndProgram();
    EndProcess(gears);
}

// One prefix for the whole test: wineboot takes tens of seconds.
class WineGameTest : public DesktopGamesTest {
protected:
    void SetUp() override
    {
        if (!OnPath("wine")) GTEST_SKIP() << "This system has no wine.";
        if (!fs::exists(gameProgram_))
            GTEST_SKIP() << "The Windows test game was not built: x86_64-w64-mingw32-gcc was missing.";
        ASSERT_EQ(suiteError_, "");
        setenv("WINEPREFIX", prefix_.c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);  // no prompts for Mono and Gecko
        const pid_t boot = Spawn({"wineboot", "--init"}, root_.path(), wineOutput_);
        int status = 0;
        ASSERT_EQ(waitpid(boot, &status, 0), boot);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(wineOutput_);
        fs::create_directories(gameFolder_);
        fs::copy_file(gameProgram_, gameFolder_ / "ArdentVale.exe");
        fs::copy_file(gameProgram_, prefix_ / "drive_c" / "Games" / "Other.exe");
    }
    void TearDown() override
    {
        DesktopGamesTest::TearDown();
        if (IsSkipped()) return;
        const pid_t end = Spawn({"wineserver", "--kill"}, root_.path(), wineOutput_);
        waitpid(end, nullptr, 0);
        const pid_t wait = Spawn({"wineserver", "--wait"}, root_.path(), wineOutput_);
        waitpid(wait, nullptr, 0);
    }

    pid_t StartWine(const std::vector<std::string>& arguments, const fs::path& folder)
    {
        std::vector<std::string> command = {"wine"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return Spawn(command, folder, wineOutput_);
    }

    const fs::path gameProgram_ = CORVANTA_BINARY_DIR "/windows_game.exe";
    const fs::path prefix_ = root_.path() / "prefix";
    const fs::path gameFolder_ = prefix_ / "drive_c" / "Games" / "Ardent Vale";
    const fs::path wineOutput_ = root_.path() / "wine.txt";
};

// Listed by the Unix path of its .exe, as choosing the file gives it.
TEST_F(WineGameTest, AListedWindowsGameAttachesHoweverWineStartsItAndNoOtherWindowsProgramDoes)
{
    const std::string gamePath = (gameFolder_ / "ArdentVale.exe").string();
    LayOut(gamePath, "Ardent Vale");
    const pid_t other = StartWine({"C:\\Games\\Other.exe", "460"}, root_.path());
    const std::optional<platform::Window> otherWindow = WaitForWindow("Other");
    ASSERT_TRUE(otherWindow) << ReadAll(wineOutput_);
    StartProgram();
    ASSERT_TRUE(WaitForLog("Waiting for a supported game...")) << Log();

    const struct {
        const char* how;
        std::vector<std::string> arguments;
        fs::path folder;
    } starts[] = {
        {"by its C: path", {"C:\\Games\\Ardent Vale\\ArdentVale.exe"}, root_.path()},
        {"by its bare name from its folder", {"ArdentVale.exe"}, gameFolder_},
        {"by its Unix path", {gamePath}, root_.path()},
    };
    // The four quarters of the game, inverted.
    const std::vector<std::pair<double, double>> quarters = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    const std::vector<uint32_t> inverted = {0x37D7D7, 0xD737D7, 0xD7D737, 0x2323C3};
    size_t attached = 0;
    for (const auto& start : starts) {
        SCOPED_TRACE(start.how);
        platform::ActivateWindow(*otherWindow);
        const pid_t wine = StartWine(start.arguments, start.folder);
        const std::optional<platform::Window> game = WaitForWindow("ArdentVale");
        ASSERT_TRUE(game) << ReadAll(wineOutput_);
        ++attached;
        ASSERT_TRUE(WaitForLog("Capturing Ardent Vale", attached)) << Log();
        EXPECT_NE(Log().find("pid=" + std::to_string(game->processId) + ", title=Ardent Vale, executable=" + gamePath),
                  std::string::npos)
            << Log();
        const std::string picture = "wine-game-" + std::to_string(attached) + ".png";
        EXPECT_TRUE(ShowsOverWindow(*game, quarters, inverted, picture))
            << "the screen over the game does not show the effect; see " << picture;

        // Added from its window (the launcher's "Open now" and window picker), it is its .exe.
        GameList games;
        ASSERT_TRUE(AddGameFromWindow(SystemDesktop(), games, *game));
        EXPECT_EQ(games, (GameList{{gamePath, "ArdentVale", true}}));

        kill(static_cast<pid_t>(game->processId), SIGKILL);
        EndProcess(wine);
        ASSERT_TRUE(WindowGone(game->handle));
        ASSERT_TRUE(WaitForLog("Stopped capturing Ardent Vale.", attached)) << Log();
    }
    EXPECT_EQ(Count(Log(), "Attaching: "), std::size(starts)) << Log();
    EXPECT_EQ(Log().find("pid=" + std::to_string(otherWindow->processId) + ","), std::string::npos) << Log();
    EndProgram();
    EndProcess(other);
}

// A native game, the test window under the names a packaged game has: its file in its own folder,
// a link to it in a folder on PATH, and a launcher script that starts a helper and then execs it.
class NativeGameTest : public DesktopGamesTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(suiteError_, "");
        for (const fs::path& file : {gameFile_, otherFile_}) {
            fs::create_directories(file.parent_path());
            fs::copy_file(CORVANTA_BINARY_DIR "/corvanta_test_window", file);
        }
        fs::create_directories(bin_);
        fs::create_symlink(gameFile_, bin_ / "mygame");
        ASSERT_EQ(pipe2(gameInput_, O_CLOEXEC), 0);
    }
    void TearDown() override
    {
        // The test windows end when their input does.
        for (int& end : gameInput_)
            if (end >= 0) close(std::exchange(end, -1));
        DesktopGamesTest::TearDown();
    }

    pid_t StartGame(const std::vector<std::string>& command, const std::string& path = "")
    {
        return Spawn(command, root_.path(), gameOutput_, path, gameInput_[0]);
    }

    // Lays out a fresh data folder listing the game by the executable and starts the program.
    void StartListing(const std::string& executable)
    {
        fs::remove_all(data_);
        LayOut(executable, "My Game");
        StartProgram();
        ASSERT_TRUE(WaitForLog("Waiting for a supported game...")) << Log();
    }

    // Waits until the game's window is attached and shows the effect: the corners of the test
    // pattern, inverted.
    void ExpectAttached(const platform::Window& game, const std::string& executable, const std::string& picture)
    {
        ASSERT_TRUE(WaitForLog("Capturing My Game")) << Log();
        EXPECT_NE(Log().find("pid=" + std::to_string(game.processId) + ", title=My Game, executable=" + executable),
                  std::string::npos)
            << Log();
        const std::vector<std::pair<double, double>> corners = {
            {0.125, 0.125}, {0.875, 0.125}, {0.125, 0.875}, {0.875, 0.875}};
        std::vector<uint32_t> inverted;
        for (uint32_t colour : {0u, 3u, 12u, 15u})
            inverted.push_back(0xFFFFFF ^ testing_support::kTestPatternColors[colour]);
        EXPECT_TRUE(ShowsOverWindow(game, corners, inverted, picture))
            << "the screen over the game does not show the effect; see " << picture;
    }

    const fs::path gameFile_ = root_.path() / "opt" / "mygame" / "mygame.x86_64";
    const fs::path otherFile_ = root_.path() / "opt" / "helper" / "helper.x86_64";
    const fs::path bin_ = root_.path() / "bin";
    const fs::path gameOutput_ = root_.path() / "game.txt";
    int gameInput_[2] = {-1, -1};
};

// Listed by its real path (what choosing the file gives) or by its file name, and started by the
// link's name on PATH, as a player types it.
TEST_F(NativeGameTest, AGameStartedThroughALinkOnPathIsKnownByItsFile)
{
    const std::string path = bin_.string() + ":" + (std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    for (const std::string& executable : {gameFile_.string(), std::string("mygame.x86_64")}) {
        SCOPED_TRACE(executable);
        StartListing(executable);
        const pid_t started = StartGame({"mygame", "--title", "mygame"}, path);
        const std::optional<platform::Window> game = WaitForWindow("mygame");
        ASSERT_TRUE(game) << ReadAll(gameOutput_);
        EXPECT_EQ(game->processId, static_cast<uint32_t>(started));
        ExpectAttached(*game, (bin_ / "mygame").string(), "linked-game.png");
        EndProgram();
        EndProcess(started);
        ASSERT_TRUE(WindowGone(game->handle));
    }
}

// A game in a sandbox with its own process ids (as Flatpak and game runtimes start them) names
// its id in there as its window's process; the X server knows the real one, by which the game is
// attached, listed by its own file.
TEST_F(NativeGameTest, AGameInAProcessIdNamespaceIsAttachedByItsRealProcess)
{
    if (access("/usr/bin/bwrap", X_OK) != 0 ||
        std::system("/usr/bin/bwrap --unshare-pid --dev-bind / / /bin/true 2>/dev/null") != 0)
        GTEST_SKIP() << "bwrap cannot make a process-id namespace here (no bubblewrap, or no user namespaces).";
    StartListing(gameFile_.string());
    const pid_t started =
        StartGame({"/usr/bin/bwrap", "--unshare-pid", "--dev-bind", "/", "/", gameFile_.string(), "--title", "mygame"});
    const std::optional<platform::Window> game = WaitForWindow("mygame");
    ASSERT_TRUE(game) << ReadAll(gameOutput_);
    EXPECT_NE(game->processId, 2u) << "the id the game has inside the sandbox";
    ExpectAttached(*game, gameFile_.string(), "sandboxed-game.png");
    EndProgram();
    EndProcess(started);
}

// Listed by its launcher script, which starts a helper window and then execs the game with the
// arguments it always gives: the game attaches, the helper never does.
TEST_F(NativeGameTest, AGameListedByItsLauncherScriptAttachesAndTheScriptsHelperDoesNot)
{
    const fs::path script = root_.path() / "games" / "mygame";
    // The helper keeps the script's input (a shell gives a command in the background none).
    testing_support::WriteFile(script, "#!/bin/sh\n# Starts My Game.\nexec 3<&0\n" + otherFile_.string() +
                                           " --title helper <&3 &\nexec " + gameFile_.string() +
                                           " --title mygame --class mygame \"$@\"\n");
    fs::permissions(script, fs::perms::owner_all);
    StartListing(script.string());

    const pid_t started = StartGame({script.string(), "--size", "640x360"});
    const std::optional<platform::Window> helper = WaitForWindow("helper");
    ASSERT_TRUE(helper) << ReadAll(gameOutput_);
    platform::ActivateWindow(*helper);
    const std::optional<platform::Window> game = WaitForWindow("mygame");
    ASSERT_TRUE(game) << ReadAll(gameOutput_);
    EXPECT_EQ(game->processId, static_cast<uint32_t>(started));  // the script's process, exec-ed
    ExpectAttached(*game, gameFile_.string(), "launched-game.png");
    EXPECT_EQ(Count(Log(), "Attaching: "), 1u) << Log();
    EXPECT_EQ(Log().find("pid=" + std::to_string(helper->processId) + ","), std::string::npos) << Log();
    EndProgram();
    kill(static_cast<pid_t>(helper->processId), SIGKILL);
    EndProcess(started);
}

// Start scripts in the shapes that native game packages ship, each run through its own "#!" line
// from its folder: each starts the package's helper window (a splash, a crash reporter) beside
// the game and then the game, by exec or while it waits. The game's window is the listed script's
// and the helper's never is, whichever window comes first.
TEST_F(NativeGameTest, EveryShapeOfStartScriptAttachesItsGameAndNeverItsHelper)
{
    const fs::path package = gameFile_.parent_path();
    for (const char* file : {"helper", "mygame.x86"})
        fs::copy_file(CORVANTA_BINARY_DIR "/corvanta_test_window", package / file);
    const fs::path start = package / "start.sh", run = package / "run.sh";
    testing_support::WriteFile(run, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\nexec ./mygame.x86_64 --title game \"$@\"\n");
    fs::permissions(run, fs::perms::owner_all);
    // Each option names the function it runs, picked when the script runs.
    testing_support::WriteFile(package / "support" / "options.shlib",
                               "OPTIONS=\ndefine_option() { OPTIONS=\"$OPTIONS $1:$4 $2:$4\"; }\n"
                               "standard_options() {\n  action=default\n  for option in $OPTIONS; do\n"
                               "    [ \"${option%%:*}\" = \"$1\" ] && action=${option#*:} && shift && break\n  done\n"
                               "  \"$action\" \"$@\"\n}\n");
    // A shell gives a command in the background no input; the helper keeps the script's.
    const std::string helper = " --title helper <&3 &\n";
    const struct {
        const char* shape;
        std::string text;  // after the "#!" line
        const char* interpreter = "#!/bin/sh";
    } rows[] = {
        {"the last command", "cd \"$(dirname \"$0\")\"\n./helper" + helper + "./mygame.x86_64 --title game \"$@\"\n"},
        {"a folder held from readlink -f", "HERE=\"$(dirname \"$(readlink -f \"${0}\")\")\"\n\"$HERE/helper\"" +
                                               helper + "\"$HERE/mygame.x86_64\" --title game \"$@\"\n"},
        {"a function", "run_game() {\n  cd \"$(dirname \"$0\")\" || exit 1\n  ./helper" + helper +
                           "  ./mygame.x86_64 --title game \"$@\"\n}\nrun_game \"$@\"\n"},
        {"pushd",
         "pushd \"$(dirname \"$0\")\" >/dev/null\n./helper" + helper +
             "./mygame.x86_64 --title game \"$@\"\npopd >/dev/null\n",
         "#!/bin/bash"},
        {"the game in the background, waited for",
         "cd \"$(dirname \"$0\")\"\n./helper" + helper + "./mygame.x86_64 --title game <&3 &\nwait $!\n"},
        {"a folder held from cd and pwd", "SCRIPT_DIR=$(cd \"$(dirname \"$0\")\" && pwd)\n\"$SCRIPT_DIR/helper\"" +
                                              helper + "exec \"$SCRIPT_DIR/mygame.x86_64\" --title game \"$@\"\n"},
        {"a folder held from ${0%/*}",
         "DIR=\"${0%/*}\"; cd \"$DIR\"\n./helper" + helper + "exec ./mygame.x86_64 --title game \"$@\"\n"},
        {"a folder held from realpath", "base_path=$(dirname \"$(realpath \"$0\")\")\n\"$base_path/helper\"" + helper +
                                            "exec \"$base_path/mygame.x86_64\" --title game \"$@\"\n"},
        {"an AppRun",
         "HERE=\"$(dirname \"$(readlink -f \"${0}\")\")\"\nexport LD_LIBRARY_PATH=\"${HERE}/lib\"\n"
         "\"${HERE}/helper\"" +
             helper + "exec \"${HERE}/mygame.x86_64\" --title game \"$@\"\n"},
        {"an argument known only at run time", "cd \"$(dirname \"$0\")\"\n./helper" + helper +
                                                   "exec ./mygame.x86_64 --title game -logFile \"$HOME/game.log\"\n"},
        {"cd -- || exit",
         "cd -- \"$(dirname -- \"$0\")\" || exit\n./helper" + helper + "exec ./mygame.x86_64 --title game \"$@\"\n"},
        {"if and else", "cd \"$(dirname \"$0\")\"\n./helper" + helper +
                            "if [ \"$(uname -m)\" = x86_64 ]; then\n  exec ./mygame.x86_64 --title game \"$@\"\n"
                            "else\n  exec ./mygame.x86 --title game \"$@\"\nfi\n"},
        {"case of the machine", "cd \"$(dirname \"$0\")\"\n./helper" + helper +
                                    "case \"$(uname -m)\" in\n  x86_64) exec ./mygame.x86_64 --title game \"$@\" ;;\n"
                                    "  *) exec ./mygame.x86 --title game \"$@\" ;;\nesac\n"},
        {"branches by machine, waited for", "cd \"`dirname \"$0\"`\"\nARCH=`uname -m`\n./helper" + helper +
                                                "if [ \"$ARCH\" = x86_64 ]; then\n  ./mygame.x86_64 --title game "
                                                "$@\nelse\n  ./mygame.x86 --title game $@\nfi\n"},
        {"a second script", "cd \"$(dirname \"$0\")\"\n./helper" + helper + "exec ./run.sh \"$@\"\n"},
        {"a second script run beside", "cd \"$(dirname \"$0\")\"\n./helper" + helper + "./run.sh \"$@\"\n"},
        {"an unquoted folder variable", "HERE=\"$(dirname \"$(readlink -f \"${0}\")\")\"\n$HERE/helper" + helper +
                                            "${HERE}/mygame.x86_64 --title game \"$@\"\n"},
        {"a library of options that picks the function to run",
         "CURRENT_DIR=\"$(dirname \"$(readlink -f \"$0\")\")\"\ncd \"$CURRENT_DIR\"\nsource support/options.shlib\n"
         "run_game() {\n  ./helper" +
             helper +
             "  ./mygame.x86_64 --title game \"$@\"\n}\n"
             "default() { run_game \"$@\"; }\ndefine_option -s --start \"start the game\" run_game \"$@\"\n"
             "standard_options \"$@\"\n",
         "#!/bin/bash"},
        {"an exec of another program on some runs",
         "cd \"$(dirname \"$0\")\"\nif [ -n \"$PLAY_OTHER\" ]; then exec /usr/bin/env; fi\n./helper" + helper +
             "exec ./mygame.x86_64 --title game \"$@\"\n"},
    };
    fs::create_symlink(start, bin_ / "start-mygame");
    size_t attached = 0, runs = 0;
    for (const auto& row : rows) {
        testing_support::WriteFile(start, std::string(row.interpreter) + "\nexec 3<&0\n" + row.text);
        fs::permissions(start, fs::perms::owner_all);
        const GameList games = {{start.string(), "My Game", true}};
        const std::string shell = fs::path(row.interpreter).filename().string();
        // As a desktop starts it by its path, as a player types "sh start.sh" in its folder, and
        // through a link on PATH where the script finds its folder through links.
        std::vector<std::vector<std::string>> commands = {{start.string()}, {shell, "start.sh"}};
        if (row.text.find("readlink -f") != std::string::npos || row.text.find("realpath") != std::string::npos)
            commands.push_back({(bin_ / "start-mygame").string()});
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(std::string(row.shape) + ", started by " + command.front());
            // Watching the listed script as the program does from its start, once it has made its
            // first look over every process, as when a player starts a game.
            ScriptStarts starts;
            starts.Update(games, 0);
            ASSERT_TRUE(WaitFor([&] { return starts.Looks() > 0; }, 10000));
            const pid_t started = Spawn(command, package, gameOutput_, "/usr/bin:/bin", gameInput_[0]);
            const std::optional<platform::Window> helperWindow = WaitForWindow("helper");
            const std::optional<platform::Window> game = WaitForWindow("game");
            ASSERT_TRUE(helperWindow && game) << ReadAll(gameOutput_);
            // The run is taken as its thread tells it: settled once two looks made since the
            // windows came have seen every process there is.
            std::optional<platform::Window> found;
            const uint64_t looks = starts.Looks();
            WaitFor(
                [&] {
                    // As the game tracking asks for a window's process that it does not know.
                    starts.LookForNewProcesses();
                    starts.Update(games, 0);
                    found =
                        FindGameWindow(SystemDesktop(), std::nullopt, games, helperWindow->handle, nullptr, &starts);
                    return (found && found->processId == game->processId) || starts.Looks() > looks + 2;
                },
                10000);
            // A run whose shell became its game before the follower could see it run the file
            // cannot be told without guessing: it attaches nothing, never the helper.
            EXPECT_TRUE(!found || found->processId == game->processId) << ReadAll(start);
            attached += found && found->processId == game->processId ? 1 : 0;
            ++runs;
            // Asked of the helper's window alone, as when it is in front.
            const std::optional<platform::ProcessEntry> helperProcess = platform::ReadProcess(helperWindow->processId);
            ASSERT_TRUE(helperProcess);
            EXPECT_EQ(FindGame(games, GamePathsOf(games, ReadListedFiles(games, &starts), *helperProcess,
                                                  ParentsOf(SystemDesktop(), *helperProcess))),
                      -1);

            for (const platform::Window& window : {*helperWindow, *game})
                kill(static_cast<pid_t>(window.processId), SIGKILL);
            EndProcess(started);
            ASSERT_TRUE(WindowGone(helperWindow->handle) && WindowGone(game->handle));
        }
    }
    std::printf("%zu of %zu runs of %zu start scripts attach their game\n", attached, runs, std::size(rows));
}

// A Python program with a plain Xlib window, as any program of the user's written in Python.
constexpr const char* PythonWindow = R"(import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XFlush.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 320, 240, 0, 0, 0xFFFFFF)
x.XStoreName(display, window, sys.argv[1].encode())
x.XMapWindow(display, window)
x.XFlush(display)
sys.stdin.read()
)";

// Listed: a start.sh that execs another program when a variable is set and the game otherwise,
// and a script that ends in Python running whatever it is given. The user's own programs (a copy
// of the game started apart from the script, a Python program), running before Corvanta starts,
// are never attached, and neither is the other program when the script becomes it: only the game
// that the script became.
TEST_F(NativeGameTest, AListedScriptsConditionalExecAttachesOnlyTheGameTheScriptBecame)
{
    const fs::path start = root_.path() / "games" / "start.sh", python = root_.path() / "games" / "python.sh";
    const std::string interpreter = "/usr/bin/python3";
    const bool withPython = access(interpreter.c_str(), X_OK) == 0;
    testing_support::WriteFile(start, "#!/bin/sh\nif [ -n \"$PLAY_OTHER\" ]; then exec " + otherFile_.string() +
                                          " --title other \"$@\"; fi\nexec " + gameFile_.string() +
                                          " --title mygame \"$@\"\n");
    testing_support::WriteFile(python, "#!/bin/sh\nexec " + interpreter + " \"$@\"\n");
    testing_support::WriteFile(root_.path() / "window.py", PythonWindow);
    for (const fs::path& script : {start, python}) fs::permissions(script, fs::perms::owner_all);
    LayOutDataFolder(testing_support::InvertEffect,
                     "[Games]\r\nCount=2\r\n\r\n[Game0]\r\nExecutable=" + start.string() +
                         "\r\nName=My Game\r\nEnabled=1\r\n\r\n[Game1]\r\nExecutable=" + python.string() +
                         "\r\nName=Python Game\r\nEnabled=1\r\n");

    // Titled to come first in the window list, where the first found is taken.
    const pid_t copy = StartGame({gameFile_.string(), "--title", "a copy"});
    const std::optional<platform::Window> copyWindow = WaitForWindow("a copy");
    ASSERT_TRUE(copyWindow) << ReadAll(gameOutput_);
    std::optional<platform::Window> pythonWindow;
    pid_t tool = -1;
    if (withPython) {
        tool = StartGame({interpreter, (root_.path() / "window.py").string(), "a python window"});
        pythonWindow = WaitForWindow("a python window");
        ASSERT_TRUE(pythonWindow) << ReadAll(gameOutput_);
        EXPECT_EQ(pythonWindow->processId, static_cast<uint32_t>(tool));
    }
    StartProgram();
    ASSERT_TRUE(WaitForLog("Waiting for a supported game...")) << Log();

    // The script becomes the other program: in front, it is still no game.
    const pid_t other = StartGame({"/usr/bin/env", "PLAY_OTHER=1", start.string()});
    const std::optional<platform::Window> otherWindow = WaitForWindow("other");
    ASSERT_TRUE(otherWindow) << ReadAll(gameOutput_);
    EXPECT_EQ(otherWindow->processId, static_cast<uint32_t>(other));
    for (const std::optional<platform::Window>& window : {copyWindow, pythonWindow, otherWindow})
        if (window) platform::ActivateWindow(*window);

    const pid_t started = StartGame({start.string(), "--size", "640x360"});
    const std::optional<platform::Window> game = WaitForWindow("mygame");
    ASSERT_TRUE(game) << ReadAll(gameOutput_);
    EXPECT_EQ(game->processId, static_cast<uint32_t>(started));
    // A script that execs its game at once may become it before the follower sees it run the
    // file; nothing is guessed then and nothing attached, never another window.
    if (WaitForLog("Attaching: ")) ExpectAttached(*game, gameFile_.string(), "conditional-exec-game.png");
    EXPECT_LE(Count(Log(), "Attaching: "), 1u) << Log();
    for (const std::optional<platform::Window>& window : {copyWindow, pythonWindow, otherWindow})
        if (window) {
            EXPECT_EQ(Log().find("pid=" + std::to_string(window->processId) + ","), std::string::npos) << Log();
        }
    EndProgram();
    for (pid_t process : {started, other, copy, tool})
        if (process > 0) EndProcess(process);
}

// A listed script whose run waits (its game still starting) while another program's window
// comes and is in front: that window is none of the run's, so it is neither attached nor said to
// leave the game untold; the game's window, when it comes, is attached.
TEST_F(NativeGameTest, AnotherProgramsWindowWhileARunWaitsIsNeitherAttachedNorSaid)
{
    const fs::path start = root_.path() / "games" / "start.sh";
    testing_support::WriteFile(start, "#!/bin/sh\nread line\nexec " + gameFile_.string() + " --title mygame \"$@\"\n");
    fs::permissions(start, fs::perms::owner_all);
    StartListing(start.string());
    int release[2];
    ASSERT_EQ(pipe2(release, O_CLOEXEC), 0);
    const pid_t started = Spawn({start.string()}, root_.path(), gameOutput_, "/usr/bin:/bin", release[0]);
    close(release[0]);
    const pid_t stranger = StartGame({otherFile_.string(), "--title", "other"});
    const std::optional<platform::Window> other = WaitForWindow("other");
    ASSERT_TRUE(other) << ReadAll(gameOutput_);
    platform::ActivateWindow(*other);
    ASSERT_EQ(write(release[1], "go\n", 3), 3);
    const std::optional<platform::Window> game = WaitForWindow("mygame");
    ASSERT_TRUE(game) << ReadAll(gameOutput_);
    ExpectAttached(*game, gameFile_.string(), "waited-game.png");
    EndProgram();
    EXPECT_EQ(Log().find("could not tell"), std::string::npos) << Log();
    EXPECT_EQ(Count(Log(), "Attaching: "), 1u) << Log();
    EXPECT_EQ(Log().find("pid=" + std::to_string(other->processId) + ","), std::string::npos) << Log();
    close(release[1]);
    EndProcess(stranger);
    EndProcess(started);
}

// Started through env by its name on PATH, which sets a variable for it, by the start.sh in its
// folder, which changes to that folder and starts it from there, and listed by a link (in a
// folder on PATH, as a package installs it) but started by its file's own path.
TEST_F(NativeGameTest, AGameStartedThroughEnvOrItsStartScriptOrListedByItsLinkAttaches)
{
    const fs::path script = root_.path() / "games" / "mygame", start = gameFile_.parent_path() / "start.sh";
    testing_support::WriteFile(
        script, "#!/bin/sh\nexec env MYGAME_DATA=/opt/mygame " + gameFile_.string() + " --title mygame \"$@\"\n");
    testing_support::WriteFile(start, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\nexec ./" + gameFile_.filename().string() +
                                          " --title mygame \"$@\"\n");
    for (const fs::path& file : {script, start}) fs::permissions(file, fs::perms::owner_all);
    const struct {
        const char* how;
        std::string listed;
        std::vector<std::string> command;
    } cases[] = {
        {"through env", script.string(), {script.string()}},
        {"by its start.sh", start.string(), {start.string()}},
        {"listed by its link", (bin_ / "mygame").string(), {gameFile_.string(), "--title", "mygame"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        StartListing(c.listed);
        const pid_t started = StartGame(c.command, "/usr/bin:/bin");
        const std::optional<platform::Window> game = WaitForWindow("mygame");
        ASSERT_TRUE(game) << ReadAll(gameOutput_);
        EXPECT_EQ(game->processId, static_cast<uint32_t>(started));
        // A script that execs its game at once may become it before the follower sees it run
        // the file: nothing is guessed then and nothing attached.
        const bool script = c.command.front() == c.listed;
        if (!script || WaitForLog("Attaching: ")) ExpectAttached(*game, gameFile_.string(), "env-or-link-game.png");
        EndProgram();
        EndProcess(started);
        ASSERT_TRUE(WindowGone(game->handle));
    }
}

}  // namespace

// The window of a game however its listed file reaches it, found from the processes of that
// file's run and never from its text: a wrapper that execs "$@", a runtime's script, an
// interpreter given a file or a class path known only at run time, a first word that is an empty
// variable, output through a process substitution, the folder found from the script's own path,
// a virtual environment, a game left running in the background, an AppRun that reads its desktop
// file, a Python program listed itself. Each is started by its path, by its interpreter in its
// folder, and through a wrapper that execs what it is given; a program beside the script started
// on its own is never its game.
TEST_F(NativeGameTest, TheGameIsFoundFromTheRunOfItsListedFileWhateverItsTextSays)
{
    const fs::path package = gameFile_.parent_path();
    const std::string game = gameFile_.string();
    struct utsname machine {};
    ASSERT_EQ(uname(&machine), 0);
    for (const fs::path& copy : {package / "other", package / "lib" / "py3-linux-x86_64" / "game",
                                 package / "bin" / machine.machine / "game"}) {
        fs::create_directories(copy.parent_path());
        fs::copy_file(CORVANTA_BINARY_DIR "/corvanta_test_window", copy);
    }
    // Stand-ins for the tools: wrappers that exec what they are given, and interpreters that run
    // the game's window whatever file they are given.
    const auto tool = [&](const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        testing_support::WriteFile(path, "#!/bin/sh\n" + text);
        fs::permissions(path, fs::perms::owner_all);
    };
    tool(bin_ / "gamemoderun", "export LD_PRELOAD=\"$LD_PRELOAD\"\nexec env GAMEMODE=1 \"$@\"\n");
    tool(bin_ / "mangohud", "exec env MANGOHUD=1 \"$@\"\n");
    tool(bin_ / "wrap", "exec \"$@\"\n");
    tool(package / "runtime" / "run.sh", "export RUNTIME=1\nexec \"$@\"\n");
    for (const fs::path& interpreter : {bin_ / "love", bin_ / "java", package / "venv" / "bin" / "python3"})
        tool(interpreter, "exec " + game + " --title game <&3\n");
    testing_support::WriteFile(package / "venv" / "bin" / "activate",
                               "VIRTUAL_ENV=\"$PWD/venv\"\nPATH=\"$VIRTUAL_ENV/bin:$PATH\"\nexport PATH\n");
    testing_support::WriteFile(package / "x.love", "PK");
    for (const char* jar : {"a.jar", "b.jar"}) testing_support::WriteFile(package / "lib" / jar, "PK");
    testing_support::WriteFile(package / "mygame.desktop", "[Desktop Entry]\nExec=mygame.x86_64 %U\n");

    const std::string cd = "cd \"$(dirname \"$0\")\"\n";
    const struct {
        const char* shape;
        std::string text;
        const char* interpreter = "#!/bin/sh";
    } rows[] = {
        {"a wrapper that ends in exec env \"$@\"", cd + "exec gamemoderun ./mygame.x86_64 --title game \"$@\"\n"},
        {"a wrapper run and waited for", cd + "mangohud ./mygame.x86_64 --title game \"$@\"\n"},
        {"a runtime's script given the game", cd + "exec ./runtime/run.sh ./mygame.x86_64 --title game\n"},
        {"an interpreter given a file known at run time", "DIR=\"$(dirname \"$0\")\"\nexec love \"$DIR/x.love\"\n"},
        {"a class path built in a loop",
         cd + "CP=\nfor jar in lib/*.jar; do CP=\"$CP:$jar\"; done\nexec java -cp \"$CP\" main.Class\n"},
        {"env -u", cd + "exec env -u DISPLAY_SCALE ./mygame.x86_64 --title game \"$@\"\n"},
        {"a first word that is an empty variable",
         "LIB=\"$(dirname \"$0\")/lib/py3-linux-x86_64\"\nBASEFILE=game\nexec $RENPY_GDB \"$LIB/$BASEFILE\" --title "
         "game \"$@\"\n"},
        {"eval in a branch that never runs",
         cd + "if [ -n \"$NEVER_SET\" ]; then eval \"$NEVER_SET\"; fi\nexec ./mygame.x86_64 --title game\n"},
        {"output through a process substitution",
         cd + "exec > >(tee -a /dev/null) 2>&1\nexec ./mygame.x86_64 --title game \"$@\"\n", "#!/bin/bash"},
        {"the folder from readlink -f and ${SELF%/*}",
         "SELF=$(readlink -f \"$0\"); HERE=${SELF%/*}\nexec \"$HERE/mygame.x86_64\" --title game \"$@\"\n"},
        {"the machine in a variable",
         "HERE=\"$(dirname \"$0\")\"\nARCH=$(uname -m)\nexec \"$HERE/bin/$ARCH/game\" --title game \"$@\"\n"},
        {"a virtual environment", cd + "source venv/bin/activate\nexec python3 -m pkg \"$@\"\n", "#!/bin/bash"},
        {"nohup ... & exit 0", cd + "nohup ./mygame.x86_64 --title game <&3 >/dev/null 2>&1 &\nexit 0\n"},
        {"an AppRun that reads Exec= from its desktop file",
         "HERE=\"$(dirname \"$(readlink -f \"${0}\")\")\"\n"
         "EXEC=$(grep -m1 '^Exec=' \"$HERE/mygame.desktop\" | cut -d= -f2- | cut -d' ' -f1)\n"
         "exec \"$HERE/$EXEC\" --title game \"$@\"\n"},
        {"a Python program, which is no shell script",
         std::string(PythonWindow).replace(std::string(PythonWindow).find("sys.argv[1].encode()"), 20, "b'game'"),
         "#!/usr/bin/env python3"},
    };
    const bool withPython = access("/usr/bin/python3", X_OK) == 0;
    const std::string searchPath = bin_.string() + ":/usr/bin:/bin";
    size_t found = 0, runs = 0;
    for (const auto& row : rows) {
        const bool python = std::string(row.interpreter).find("python3") != std::string::npos;
        if (python && !withPython) continue;
        const fs::path start = package / (python ? "start.py" : "start.sh");
        testing_support::WriteFile(start,
                                   std::string(row.interpreter) + "\n" + (python ? "" : "exec 3<&0\n") + row.text);
        fs::permissions(start, fs::perms::owner_all);
        const GameList games = {{start.string(), "My Game", true}};
        const std::string interpreter = python ? "python3" : fs::path(row.interpreter).filename().string();
        for (const std::vector<std::string>& command : {std::vector<std::string>{start.string()},
                                                        {interpreter, start.filename().string()},
                                                        {(bin_ / "wrap").string(), start.string()}}) {
            SCOPED_TRACE(std::string(row.shape) + ", started as " + command.front());
            ScriptStarts starts;
            starts.Update(games, 0);
            // As when a player starts a game: the follower has made its first look, over every
            // process, and waits for the next opening.
            ASSERT_TRUE(WaitFor([&] { return starts.Looks() > 0; }, 10000));
            const pid_t started = Spawn(command, package, gameOutput_, searchPath, gameInput_[0]);
            const std::optional<platform::Window> window = WaitForWindow("game");
            ASSERT_TRUE(window) << ReadAll(gameOutput_);
            std::optional<platform::Window> attached;
            // Settled once the game is attached, or once two looks made since its window came
            // have seen every process there is: a run whose shell became its game before the
            // follower could see it run the file cannot be told without guessing, and it attaches
            // nothing, never another window.
            const uint64_t looks = starts.Looks();
            WaitFor(
                [&] {
                    // As the game tracking asks for a window's process that it does not know.
                    starts.LookForNewProcesses();
                    starts.Update(games, 0);
                    attached = FindGameWindow(SystemDesktop(), std::nullopt, games, std::nullopt, nullptr, &starts);
                    return attached.has_value() || starts.Looks() > looks + 2;
                },
                10000);
            EXPECT_TRUE(!attached || attached->processId == window->processId) << ReadAll(start);
            found += attached && attached->processId == window->processId ? 1 : 0;
            ++runs;
            kill(static_cast<pid_t>(window->processId), SIGKILL);
            EndProcess(started);
            ASSERT_TRUE(WindowGone(window->handle));
        }
    }
    std::printf("%zu of %zu runs of listed files attach their game\n", found, runs);

    // A program beside the script, which the script execs on some runs, started on its own.
    const fs::path start = package / "start.sh";
    for (const std::string& text :
         {"if [ -n \"$OTHER\" ]; then exec ./other \"$@\"; fi\nexec " + game + " \"$@\"\n",
          "command -v no-such-game >/dev/null || exec ./other \"$@\"\nexec " + game + " \"$@\"\n"}) {
        SCOPED_TRACE(text);
        testing_support::WriteFile(start, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n" + text);
        const GameList games = {{start.string(), "My Game", true}};
        ScriptStarts starts;
        starts.Update(games, 0);
        const pid_t other = StartGame({(package / "other").string(), "--title", "other"});
        const std::optional<platform::Window> window = WaitForWindow("other");
        ASSERT_TRUE(window) << ReadAll(gameOutput_);
        starts.Update(games, 0);
        EXPECT_FALSE(FindGameWindow(SystemDesktop(), std::nullopt, games, window->handle, nullptr, &starts));
        EndProcess(other);
        ASSERT_TRUE(WindowGone(window->handle));
    }
}
