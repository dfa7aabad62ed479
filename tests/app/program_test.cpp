#include "core/online_address.hpp"
#include "effects/effect_installer.hpp"
#include "platform/files/file_lock.hpp"
#include "support/local_http_server.hpp"
#include "support/other_users.hpp"
#include "support/program_run.hpp"
#include "support/test_files.hpp"
#include "support/zip_builder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

using testing_support::BuildZip;
using testing_support::HttpReply;
using testing_support::LocalHttpServer;
using testing_support::ReadAll;
using testing_support::Reply;

namespace {

namespace fs = std::filesystem;

using testing_support::Lines;

bool HasLine(const std::string& text, const std::string& line)
{
    auto lines = Lines(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The usage text, naming the data folder as it is shown.
std::string UsageText(const std::string& folder)
{
    return "Corvanta 0.7.1-beta.6\n"
           "\n"
           "  corvanta                      Starts the launcher.\n"
           "  corvanta --install-effects    Downloads effects and presets into " +
           folder +
           ".\n"
           "  corvanta --render IN.png PRESET.ini OUT.png [--gpu-source] [--mask X,Y,WIDTH,HEIGHT]...\n"
           "                                Applies a preset to an image without a window, to check effects.\n"
           "                                --gpu-source puts the image in the graphics card's memory first and\n"
           "                                reads it from there, checking that it arrives unchanged. --mask keeps\n"
           "                                a part of the image, such as the game's interface, out of the effects:\n"
           "                                X, Y, WIDTH and HEIGHT are fractions of the image's size.\n";
}

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a copy of the program in a folder of its own, which is then its data folder.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(root_);
        fs::create_directories(root_ / "tmp");
        fs::create_directories(folder_);
        fs::copy_file(CORVANTA_BINARY_DIR "/corvanta", program_);
    }
    void TearDown() override { fs::remove_all(root_); }

    ProgramRun Run(const std::vector<std::string>& arguments, const std::function<void(pid_t)>& meanwhile = {})
    {
        std::vector<std::string> texts = launcher_;
        texts.push_back(program_.string());
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = {"TMPDIR=" + (root_ / "tmp").string(), "HOME=" + root_.string(),
                                                testing_support::NoOnlineServers};
        for (const std::string& assignment : environment_) testing_support::SetVariable(environment, assignment);
        std::vector<char*> envp;
        for (auto& text : environment) envp.push_back(text.data());
        envp.push_back(nullptr);
        int run = ++runs_;
        std::string out = OutputFile(run).string(), err = ErrorFile(run).string();
        pid_t child = fork();
        if (child == 0) {
            int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(outFile, 1);
            dup2(errFile, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        if (meanwhile) meanwhile(child);
        int status = 0;
        waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
    }

    // Standard output and error of the n-th run, readable while it runs.
    fs::path OutputFile(int run) const { return root_ / ("out" + std::to_string(run) + ".txt"); }
    fs::path ErrorFile(int run) const { return root_ / ("err" + std::to_string(run) + ".txt"); }
    // Waits until the file holds the text.
    static void WaitForText(const fs::path& file, const std::string& text)
    {
        for (int i = 0; i < 400 && ReadAll(file).find(text) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    void WaitForOutput(int run, const std::string& text) const { WaitForText(OutputFile(run), text); }

    const fs::path root_ = fs::temp_directory_path() / ("corvanta-program-" + std::to_string(getpid()));
    const fs::path folder_ = root_ / "Corvanta";
    fs::path program_ = folder_ / "corvanta";  // another copy may run instead
    std::vector<std::string> environment_;     // set in every run's environment
    std::vector<std::string> launcher_;        // a command that runs the program, with its arguments
    int runs_ = 0;
};

TEST_F(ProgramTest, PrintsVersionAndUsage)
{
    ProgramRun version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "0.7.1-beta.6\n");

    const std::string usage = UsageText(folder_.string());
    for (const char* option : {"--help", "-h"}) {
        ProgramRun help = Run({option});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out, usage);
    }
    ProgramRun render = Run({"--render", "in.png", "preset.ini"});
    EXPECT_EQ(render.exitCode, 2);
    EXPECT_EQ(render.out, usage);
    ProgramRun badMask = Run({"--render", "in.png", "preset.ini", "out.png", "--mask", "1,2,3"});
    EXPECT_EQ(badMask.exitCode, 2);
    EXPECT_EQ(badMask.out, usage);
}

// The data folder's path is a name, and may hold anything but a NUL: on every terminal line it
// is escaped once, so that it sets no title or colour, turns no text around, and a backslash
// before n reads back apart from the line break that follows it.
TEST_F(ProgramTest, EveryTerminalLineShowsTheDataFolderEscapedOnce)
{
    const fs::path hostile = root_ / "Cor\x1b]0;TITLE\x07 \x1b[31mRED \u202Eexe \xff a\\nb\n[c]";
    const std::string shown = root_.string() + "/Cor\\x1b]0;TITLE\\x07 \\x1b[31mRED \\u202eexe \\xff a\\\\nb\\n[c]";
    fs::create_directories(hostile);
    fs::copy_file(program_, hostile / "corvanta");
    program_ = hostile / "corvanta";

    const std::string usage = UsageText(shown);
    const std::vector<std::string> usageRuns[] = {{"--help"},
                                                  {"-h"},
                                                  {"--render", "in.png", "preset.ini"},
                                                  {"--render", "in.png", "preset.ini", "out.png", "--mask", "1"}};
    std::vector<std::string> printed;
    for (const std::vector<std::string>& arguments : usageRuns) {
        const ProgramRun run = Run(arguments);
        EXPECT_EQ(run.out, usage) << arguments.back();
        printed.push_back(run.err);
    }

    // The console modes, as far as they come here: every line they print holds the folder only
    // escaped, and nothing a terminal would obey.
    const ProgramRun render = Run({"--render", (hostile / "in.png").string(), "preset.ini", "out.png"});
    EXPECT_EQ(render.exitCode, 1);
    const ProgramRun install = Run({"--effects-url", "http://127.0.0.1:1/list.ini", "--install-effects"});
    EXPECT_EQ(install.exitCode, 1);
    printed.insert(printed.end(), {render.out, render.err, install.out, install.err});
    for (const std::string& text : printed) {
        EXPECT_EQ(text.find(hostile.string()), std::string::npos) << text;
        EXPECT_EQ(text.find_first_of(std::string("\x1b\x07\xff") + "\u202E"), std::string::npos) << text;
    }
    // Where a graphics card was found, the input is named.
    if (render.err.find("] Graphics: ") != std::string::npos) {
        EXPECT_TRUE(HasLine(render.err, "Could not read " + shown + "/in.png.")) << render.err;
    }
}

TEST_F(ProgramTest, WithoutADisplayTheLauncherCannotStart)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--unknown"}, {"--effects-url"}}) {
        ProgramRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Corvanta could not open a window. It needs an X11 or XWayland display on Linux.\n"),
                  std::string::npos)
            << run.err;
        const std::string log = ReadAll(folder_ / "Corvanta.log");
        EXPECT_NE(log.find("Could not initialize GLFW. The host needs a supported display."), std::string::npos);
        // GLFW's own report comes after Corvanta's sentence on it.
        EXPECT_NE(log.find("] DISPLAY is not set, so Corvanta cannot open its windows. GLFW error 65544: X11: The "
                           "DISPLAY environment variable is missing.\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Session ended"), std::string::npos);
    }
}

// When the data folder cannot hold its lock (here a folder stands at its name), the lock goes to
// the user's runtime folder only where that is the user's own: files planted there or in a
// shared temporary folder neither let a second instance run unnoticed nor keep the user out,
// and a start without a lock says so. Without a display each start ends after taking its lock.
TEST_F(ProgramTest, TheLockOutsideTheDataFolderIsKeptOnlyInAPrivateRuntimeFolder)
{
    fs::create_directories(folder_ / "corvanta.lock");
    const fs::path shared = root_ / "tmp", own = root_ / "runtime", outside = root_ / "outside";
    fs::create_directories(own);
    fs::permissions(own, fs::perms::owner_all);
    std::ofstream(outside) << "kept";
    // The lock's name in a folder, as the program makes it.
    const auto lockIn = [&](const fs::path& folder) {
        const fs::perms rights = fs::status(folder).permissions();
        fs::permissions(folder, fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        std::string problem;
        const fs::path path = platform::RuntimeLockPath(folder_, "corvanta.lock", problem);
        unsetenv("XDG_RUNTIME_DIR");
        fs::permissions(folder, rights);
        return path;
    };
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path inShared = lockIn(shared), inOwn = lockIn(own);
    // Held by "another user" in the shared folder, as a second start there would have found it.
    std::ofstream(inShared) << "";
    const int held = open(inShared.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

    const std::string dataLock = "Could not lock " + (folder_ / "corvanta.lock").string() + ": Is a directory";
    // The user reads what follows from it; the log file says why.
    const std::string withoutLock = ".";
    const std::string unlocked =
        "Corvanta cannot tell whether it is already running, so starting it again may open "
        "a second Corvanta beside this one.";
    const struct {
        const char* name;
        std::string runtime;  // XDG_RUNTIME_DIR; empty: not set
        std::function<bool()> plant;
        std::string line;  // in the log file
    } cases[] = {
        {"no runtime folder", "", [] { return true; }, dataLock + ", and XDG_RUNTIME_DIR is not set" + withoutLock},
        {"shared runtime folder", shared.string(), [] { return true; },
         dataLock + ", and the runtime folder " + shared.string() + " can be changed by other users" + withoutLock},
        {"link in the own folder", own.string(),
         [&] {
             fs::create_symlink(root_ / "elsewhere", inOwn);
             return true;
         },
         dataLock + ", and could not lock " + inOwn.string() + " either: it is a symbolic link" + withoutLock},
        {"another user's file in the own folder", own.string(),
         [&] {
             std::ofstream(inOwn) << "";
             return chown(inOwn.c_str(), 65534, 65534) == 0 && chmod(inOwn.c_str(), 0600) == 0;
         },
         dataLock + ", and could not lock " + inOwn.string() + " either: it belongs to another user" + withoutLock},
        {"own folder", own.string(), [] { return true; }, dataLock + ". Locked " + inOwn.string() + " instead."},
    };
    for (const auto& c : cases) {
        fs::remove(inOwn);
        if (!c.plant()) {
            EXPECT_NE(getuid(), 0u) << c.name << ": only the administrator can give a file away";
            continue;
        }
        environment_ = {"XDG_RUNTIME_DIR=" + c.runtime};
        const ProgramRun run = Run({});
        EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.err;
        EXPECT_EQ(run.err.find("Corvanta is already running."), std::string::npos) << c.name;
        const std::string log = ReadAll(folder_ / "Corvanta.log");
        EXPECT_NE(log.find(c.line), std::string::npos) << c.name << "\n" << log;
        const bool locked = c.line.find("Locked") != std::string::npos;
        EXPECT_EQ(run.err.find(unlocked) != std::string::npos, !locked) << c.name << "\n" << run.err;
        EXPECT_EQ(run.err.find("XDG_RUNTIME_DIR"), std::string::npos) << c.name << "\n" << run.err;
    }
    close(held);
    EXPECT_EQ(ReadAll(inShared), "");
    EXPECT_EQ(ReadAll(outside), "kept");
    EXPECT_FALSE(fs::exists(root_ / "elsewhere"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(inOwn)));
}

// A library of the loader's name that cannot load hides the system's Vulkan loader.
void HideTheVulkanLoader(const fs::path& folder, std::vector<std::string>& environment)
{
    fs::create_directories(folder);
    std::ofstream(folder / "libvulkan.so.1") << "not a library";
    environment.push_back("LD_LIBRARY_PATH=" + folder.string());
}

TEST_F(ProgramTest, WithoutAVulkanLoaderOnlyRenderingFails)
{
    HideTheVulkanLoader(root_ / "no-vulkan", environment_);
    ProgramRun version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "0.7.1-beta.6\n");
    ProgramRun help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Corvanta 0.7.1-beta.6\n", 0), 0u);
    ProgramRun render = Run({"--render", "in.png", "preset.ini", "out.png"});
    EXPECT_EQ(render.exitCode, 1);
    EXPECT_TRUE(HasLine(render.err, "Vulkan is not installed. Update the graphics driver.")) << render.err;
}

// With /proc hidden the program cannot tell where its executable lies. It must then refuse to
// run rather than take the current folder for its data folder.
TEST_F(ProgramTest, WithoutItsOwnFolderTheConsoleModesRefuseToRun)
{
    const fs::path current = root_ / "current";
    fs::create_directories(current);
    const std::string hideProc = "mount -t tmpfs none /proc";
    launcher_ = {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/sh", "-c"};
    if (!fs::exists(launcher_[0]) || std::system(("/usr/bin/unshare -Urm /bin/sh -c '" + hideProc + "'").c_str()) != 0)
        GTEST_SKIP() << "This system gives no private mount namespaces.";
    launcher_.push_back(hideProc + " && cd '" + current.string() + "' && exec \"$0\" \"$@\"");

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--effects-url", "http://127.0.0.1:1/list.ini", "--install-effects"},
          {"--render", "in.png", "preset.ini", "out.png"}}) {
        ProgramRun run = Run(arguments);
        // A sanitizer's runtime reads its options, the executable's name and the threads for its
        // leak check from /proc too, and says so in lines of its own.
        const std::string err = std::regex_replace(run.err, std::regex("==[0-9]+==[^\n]*\n"), "");
        EXPECT_EQ(run.exitCode, 1) << arguments.back();
        EXPECT_EQ(err, "Corvanta cannot find your home folder. Set HOME and try again.\n") << arguments.back();
    }
    EXPECT_TRUE(fs::is_empty(current));
}

class InstallEffectsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        server_ = std::make_unique<LocalHttpServer>([this](const std::string& path) { return Answer(path); });
        files_["/good.zip"] = BuildZip({{"Shaders/a.fx", "a"}});
        files_["/bad.zip"] = "this is no archive";
        files_["/presets/One.ini"] = "[a.fx]\nx=1\n";
        files_["/presets/downloads.ini"] = "[One.ini]\nsha256=" + Sha256Hex(files_["/presets/One.ini"]) + "\n";
        SetPackages({{"Good", "/good.zip"}, {"Bad", "/bad.zip"}});
    }
    void TearDown() override
    {
        server_.reset();
        ProgramTest::TearDown();
    }

    void SetPackages(const std::vector<std::pair<std::string, std::string>>& packages)
    {
        std::string list;
        for (const auto& [name, path] : packages)
            list += "[" + name + "]\nDownloadUrl=" + server_->Url(path) + "\nInstallPath=lumivane-shaders/Shaders\n";
        files_["/list.ini"] = list;
    }

    // The server's threads answer from a copy of files_ made as the program starts: they run
    // beside the test, which may still change files_ before that.
    ProgramRun Run(const std::vector<std::string>& arguments, const std::function<void(pid_t)>& meanwhile = {})
    {
        {
            std::lock_guard<std::mutex> guard(servedMutex_);
            served_ = files_;
        }
        return ProgramTest::Run(arguments, meanwhile);
    }

    HttpReply Answer(const std::string& path)
    {
        std::lock_guard<std::mutex> guard(servedMutex_);
        auto found = served_.find(path);
        HttpReply reply = found == served_.end() ? Reply(404, "") : Reply(200, found->second);
        if (path == "/slow.zip") {
            reply = Reply(200, std::string(1 << 20, 's'));
            reply.chunkSize = 1024;
            reply.chunkDelay = std::chrono::milliseconds(50);
        } else {
            // Every answer takes about 300 ms, so the program's 200 ms poll sees every step.
            reply.delay = std::chrono::milliseconds(300);
        }
        return reply;
    }

    ProgramRun Install(const std::function<void(pid_t)>& meanwhile = {})
    {
        return Run({"--effects-url", server_->Url("/list.ini"), "--presets-url", server_->Url("/presets"),
                    "--install-effects"},
                   meanwhile);
    }

    std::map<std::string, std::string> files_;
    std::mutex servedMutex_;
    std::map<std::string, std::string> served_;
    std::unique_ptr<LocalHttpServer> server_;
};

TEST_F(InstallEffectsTest, InstallsGoodPackagesAndReportsTheSkippedOnes)
{
    ProgramRun run = Install();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines.front(), "  0%  Downloading the list of effects");
    EXPECT_TRUE(HasLine(run.out, "  0%  Downloading effects - 1 of 2: Good")) << run.out;
    EXPECT_TRUE(HasLine(run.out, " 45%  Downloading effects - 2 of 2: Bad")) << run.out;
    EXPECT_TRUE(HasLine(run.out, " 90%  Downloading presets")) << run.out;
    EXPECT_EQ(lines[lines.size() - 2], "Skipped Bad: The download of Bad is not a zip file.");
    EXPECT_EQ(lines.back(), "Effects and presets are installed, with some packages skipped.");
    // The steps and the outcome are printed once: the log says them nowhere else on the console.
    EXPECT_EQ(run.err.find("Installing effects:"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(folder_ / "lumivane-shaders" / "Shaders" / "a.fx"), "a");
    EXPECT_EQ(ReadAll(folder_ / "presets" / "One.ini"), files_["/presets/One.ini"]);
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

// Names in a list of effects are another's words: each reaches standard output escaped once, the
// same on every line, and nothing in them can set the terminal's title or colours or turn its text
// around. The list comes from a file, its packages from the server.
TEST_F(InstallEffectsTest, NamesFromTheListAreEscapedOnEveryLine)
{
    const std::string colours = "Esc\x1b[31mRED\x1b]0;TITLE\x07";
    const std::string turned = "Rev\u202Eexe.zip \xff a\\nb";
    const fs::path list = root_ / "list.ini";
    std::ofstream(list) << "[" << colours << "]\nDownloadUrl=" << server_->Url("/bad.zip")
                        << "\nInstallPath=lumivane-shaders/Shaders\n[" << turned
                        << "]\nDownloadUrl=" << server_->Url("/bad.zip") << "\nInstallPath=lumivane-shaders/Shaders\n";
    ProgramRun run = Run(
        {"--effects-url", "file://" + list.string(), "--presets-url", server_->Url("/presets"), "--install-effects"});
    EXPECT_EQ(run.exitCode, 0) << run.err;

    const std::string shownColours = "Esc\\x1b[31mRED\\x1b]0;TITLE\\x07";
    const std::string shownTurned = "Rev\\u202eexe.zip \\xff a\\\\nb";
    const std::vector<std::string> expected = {
        "  0%  Downloading the list of effects",
        "  0%  Downloading effects - 1 of 2: " + shownColours,
        " 45%  Downloading effects - 2 of 2: " + shownTurned,
        " 90%  Downloading presets",
        "Skipped " + shownColours + ": The download of " + shownColours + " is not a zip file.",
        "Skipped " + shownTurned + ": The download of " + shownTurned + " is not a zip file.",
        "Effects and presets are installed, with some packages skipped.",
    };
    // A step that passes between two looks of the 200 ms poll may go unprinted; what is printed
    // is exactly these lines, in this order.
    std::vector<std::string> printed = Lines(run.out);
    auto next = expected.begin();
    for (const std::string& line : printed) {
        next = std::find(next, expected.end(), line);
        ASSERT_NE(next, expected.end()) << line << "\n" << run.out;
    }
    EXPECT_EQ(std::vector<std::string>(printed.end() - 3, printed.end()),
              std::vector<std::string>(expected.end() - 3, expected.end()));
    for (const std::string& text : {run.out, run.err})
        EXPECT_EQ(text.find_first_of(std::string("\x1b\x07\xff") + "\u202E"), std::string::npos) << text;
    EXPECT_NE(run.err.find("The effect package " + shownTurned + " was not installed: The download of " + shownTurned +
                           " is not a zip file."),
              std::string::npos)
        << run.err;
}

TEST_F(InstallEffectsTest, InstallsWithoutAVulkanLoader)
{
    HideTheVulkanLoader(root_ / "no-vulkan", environment_);
    SetPackages({{"Good", "/good.zip"}});
    ProgramRun run = Install();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out).back(), "Effects and presets are installed.") << run.out;
    EXPECT_EQ(ReadAll(folder_ / "lumivane-shaders" / "Shaders" / "a.fx"), "a");
}

// What the install makes is the program's own, read back later: closed to others whatever the
// umask, also when the user's primary group has other members.
TEST_F(InstallEffectsTest, InstalledFilesAreClosedToOthersWhateverTheUmask)
{
    SetPackages({{"Good", "/good.zip"}});
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    const bool inAnotherGroup = testing_support::CanPlantForOthers() && other && access("/usr/bin/setpriv", X_OK) == 0;
    const struct {
        mode_t umask;
        bool inAnotherGroup;
    } cases[] = {{000, false}, {002, true}};
    for (const auto& c : cases) {
        if (c.inAnotherGroup && !inAnotherGroup) continue;
        launcher_.clear();
        if (c.inAnotherGroup)
            launcher_ = {"/usr/bin/setpriv", "--regid=" + std::to_string(other->group), "--clear-groups", "--"};
        fs::remove_all(folder_ / "lumivane-shaders");
        fs::remove_all(folder_ / "presets");
        const mode_t previous = umask(c.umask);
        ProgramRun run = Install();
        umask(previous);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            if (entry.is_regular_file() && entry.path() != program_) files.push_back(entry.path());
        for (const fs::path& expected :
             {folder_ / "lumivane-shaders" / "Shaders" / "a.fx", folder_ / "presets" / "One.ini"})
            EXPECT_NE(std::find(files.begin(), files.end(), expected), files.end()) << expected;
        for (const fs::path& file : files) {
            struct stat facts {};
            ASSERT_EQ(lstat(file.c_str(), &facts), 0);
            EXPECT_EQ(facts.st_mode & 022, 0u) << file << " under umask " << c.umask;
        }
    }
}

// A preset that fails costs only itself: the others and the effects are installed, and the
// lines for the setup program name it apart from the packages.
TEST_F(InstallEffectsTest, APresetWithAWrongChecksumIsSkippedAndTheOthersInstalled)
{
    const std::string blue = "[a.fx]\nx=2\n";
    files_["/presets/Blue%20Stripes.ini"] = blue;  // as the server is asked for it
    files_["/presets/downloads.ini"] =
        "[One.ini]\nsha256=" + std::string(64, '0') + "\n[Blue Stripes.ini]\nsha256=" + Sha256Hex(blue) + "\n";
    SetPackages({{"Good", "/good.zip"}});
    ProgramRun run = Install();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[lines.size() - 2], "Skipped the preset One.ini: The preset One.ini did not match its checksum.");
    EXPECT_EQ(lines.back(), "Effects and presets are installed, with some presets skipped.");
    EXPECT_FALSE(fs::exists(folder_ / "presets" / "One.ini"));
    EXPECT_EQ(ReadAll(folder_ / "presets" / "Blue Stripes.ini"), blue);
    EXPECT_EQ(ReadAll(folder_ / "lumivane-shaders" / "Shaders" / "a.fx"), "a");
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

TEST_F(InstallEffectsTest, ASecondInstallBesideARunningOneIsRefused)
{
    SetPackages({{"Slow", "/slow.zip"}});
    ProgramRun second;
    ProgramRun first = Install([&](pid_t child) {
        WaitForOutput(1, "Slow");
        second = Install();
        kill(child, SIGINT);
    });
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(HasLine(second.err, "Another Corvanta is installing effects. Try again when it has finished."))
        << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(first.exitCode, 130);
}

// A link at the install's lock cannot be locked, so the install is refused with the reason
// rather than run beside another one unnoticed.
TEST_F(InstallEffectsTest, ALinkAtTheInstallLockRefusesTheInstall)
{
    fs::create_symlink(root_ / "elsewhere", folder_ / "setup.lock");
    ProgramRun run = Install();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(HasLine(run.err, "Could not lock " + (folder_ / "setup.lock").string() + ": it is a symbolic link."))
        << run.err;
    EXPECT_FALSE(fs::exists(root_ / "elsewhere"));
    EXPECT_FALSE(fs::exists(folder_ / "lumivane-shaders"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "setup.lock"));
}

// Ctrl+C must not wait for a name server that does not answer (see
// support/stalled_name_lookup.cpp, which stalls every lookup for a minute).
TEST_F(InstallEffectsTest, InterruptDuringAStalledNameLookupEndsAtOnce)
{
    environment_.push_back("LD_PRELOAD=" CORVANTA_BINARY_DIR "/libcorvanta_stalled_lookup.so");
    // The name must be looked up, which the test server would spare; the stalled look-up keeps
    // the request on this machine instead.
    environment_.push_back(std::string(TestServerVariable) + "=");
    std::chrono::steady_clock::time_point interruptedAt;
    ProgramRun run = Run({"--effects-url", "http://list.stalled.test/list.ini", "--install-effects"}, [&](pid_t child) {
        WaitForText(ErrorFile(1), "The name lookup of list.stalled.test stalls.");
        interruptedAt = std::chrono::steady_clock::now();
        kill(child, SIGINT);
    });
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_LT(std::chrono::steady_clock::now() - interruptedAt, std::chrono::seconds(5));
    EXPECT_TRUE(HasLine(run.err, "Cancelled.")) << run.err;
}

// Without list addresses on the command line the lists come from the program's own online
// addresses, and the packages from the addresses the list names: with the test server named,
// every one of them is asked of it, with its path.
TEST_F(InstallEffectsTest, WithTheTestServerEveryDownloadAsksIt)
{
    const std::string list = "/lumivane/lumivane-shaders/list/EffectPackages.ini";
    const std::string presets = "/corvanta/corvanta/main/presets";
    files_[list] =
        "[Good]\nDownloadUrl=https://github.com/lumivane/good/archive/good.zip\n"
        "InstallPath=lumivane-shaders/Shaders\n";
    files_["/lumivane/good/archive/good.zip"] = files_["/good.zip"];
    files_[presets + "/downloads.ini"] = files_["/presets/downloads.ini"];
    files_[presets + "/One.ini"] = files_["/presets/One.ini"];
    environment_.push_back(std::string(TestServerVariable) + "=" + server_->Url(""));
    ProgramRun run = Run({"--install-effects"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out).back(), "Effects and presets are installed.") << run.out;
    EXPECT_EQ(ReadAll(folder_ / "lumivane-shaders" / "Shaders" / "a.fx"), "a");
    EXPECT_EQ(ReadAll(folder_ / "presets" / "One.ini"), files_["/presets/One.ini"]);
    std::vector<std::string> asked;
    for (const testing_support::HttpRequestSeen& request : server_->Requests()) asked.push_back(request.path);
    EXPECT_EQ(asked, (std::vector<std::string>{list, "/lumivane/good/archive/good.zip", presets + "/downloads.ini",
                                               presets + "/One.ini"}));
}

TEST_F(InstallEffectsTest, InterruptCancelsTheInstall)
{
    SetPackages({{"Slow", "/slow.zip"}});
    ProgramRun run = Install([&](pid_t child) {
        WaitForOutput(1, "Slow");
        kill(child, SIGINT);
    });
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_TRUE(HasLine(run.err, "Cancelled.")) << run.err;
    EXPECT_EQ(run.out.find("Skipped"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

// Another user who can change the data folder, or a folder on the way to it, could plant links
// there for the program to write and read through, or rename the folder away and put their own
// in its place, so the program refuses to start in it and writes nothing. A folder of the user's
// private group is the user's own, and so is a link of theirs to a shared effects folder.
TEST_F(InstallEffectsTest, ADataFolderOthersCanChangeIsRefusedAndTheUsersOwnLinksWork)
{
    SetPackages({{"Good", "/good.zip"}});
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    ASSERT_TRUE(other) << "This machine has no other account.";
    const std::optional<gid_t> own = testing_support::PrivateGroup();
    // The mode bits show an access list's mask in the group's place: where the group has other
    // members, the bits alone refuse the folder.
    const std::string changed = "can be changed by other users";
    const std::string byList = own ? changed + " through its access list" : changed;
    const bool lists = testing_support::CanSetAccessLists();
    const struct {
        const char* name;
        bool possible;
        fs::path element;
        std::function<void()> open;  // lets others change the element
        std::string why;
    } cases[] = {
        {"open to all", true, folder_, [&] { fs::permissions(folder_, fs::perms(0777)); }, changed},
        {"open to others", true, folder_, [&] { fs::permissions(folder_, fs::perms(0757)); }, changed},
        {"another user's", testing_support::CanPlantForOthers(), folder_,
         [&] { ASSERT_EQ(chown(folder_.c_str(), other->user, other->group), 0); }, "belongs to another user"},
        {"sticky, open to all", true, folder_, [&] { fs::permissions(folder_, fs::perms(01777)); }, changed},
        {"a shared group's", testing_support::CanPlantForOthers(), folder_,
         [&] {
             ASSERT_EQ(chown(folder_.c_str(), geteuid(), other->group), 0);
             fs::permissions(folder_, fs::perms(0775));
         },
         changed},
        {"listing another user", lists, folder_,
         [&] { ASSERT_TRUE(testing_support::GrantWriting(folder_, other->user)); }, byList},
        {"in a folder open to all", true, root_, [&] { fs::permissions(root_, fs::perms(0777)); }, changed},
        {"in a folder listing another user", lists, root_,
         [&] { ASSERT_TRUE(testing_support::GrantWriting(root_, other->user)); }, byList},
    };
    for (const auto& c : cases) {
        if (!c.possible) continue;
        c.open();
        const std::string where = c.element == folder_ ? "there" : "in " + folder_.string();
        // Others' write access to the user's own folder is the user's to take away; another
        // user's folder is never the user's to mend.
        const std::string remedy =
            c.why == "belongs to another user"
                ? "Install Corvanta in a folder of your own."
                : "Take their write access away, for example with chmod go-w " + c.element.string() + ".";
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--install-effects"}, {"--render", "in.png", "preset.ini", "out.png"}, {}}) {
            const ProgramRun run = Run(arguments);
            EXPECT_EQ(run.exitCode, 1) << c.name;
            EXPECT_TRUE(HasLine(run.err, c.element.string() + " " + c.why + ", so Corvanta does not keep its files " +
                                             where + ". " + remedy))
                << c.name << ": " << run.err;
            EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 1) << c.name << ": wrote into the folder";
        }
        // The user's own again.
        if (lists) {
            ASSERT_TRUE(testing_support::RemoveAccessList(c.element));
        }
        ASSERT_EQ(chown(c.element.c_str(), geteuid(), getegid()), 0);
        fs::permissions(c.element, fs::perms(0755));
    }

    if (!own) GTEST_SKIP() << "This user's group has other members.";
    ASSERT_EQ(chown(folder_.c_str(), geteuid(), *own), 0);
    fs::permissions(folder_, fs::perms(0775));
    const fs::path sharedEffects = root_ / "shared-effects";
    fs::create_directories(sharedEffects);
    fs::permissions(sharedEffects, fs::perms(01777));
    fs::create_directories(folder_ / "lumivane-shaders");
    fs::create_directory_symlink(sharedEffects, folder_ / "lumivane-shaders" / "Shaders");
    const ProgramRun run = Install();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadAll(sharedEffects / "a.fx"), "a");
}

}  // namespace
