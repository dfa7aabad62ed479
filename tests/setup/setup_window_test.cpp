// The setup window under Xvfb on lavapipe: the built program is stepped through its pages with
// XTest clicks, and a screenshot of each page is saved in the build folder for a person to look
// at. The sidebar's step markers tell the pages apart: the current step is a bright dot.

#include <gtest/gtest.h>

#include "platform/close_request.hpp"
#include "setup/running_program.hpp"
#include "setup_test_folder.hpp"
#include "support/local_http_server.hpp"
#include "support/plain_rights.hpp"
#include "support/program_run.hpp"
#include "support/test_files.hpp"
#include "support/window_frames.hpp"
#include "support/x_pixels.hpp"
#include "support/xvfb_display.hpp"
#include "support/zip_builder.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 900;
constexpr int kHeight = 640;
constexpr uint32_t kBrightText = 0xF4F4F5;  // the sidebar's current step, 0xRRGGBB
// Inside the rightmost button of the bottom row.
constexpr int kLastButtonX = kWidth - 12 - 24 - 16;
constexpr int kButtonRowY = kHeight - 12 - 24 - 21;

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8) return false;
    return true;
}

struct Screen {
    std::vector<uint32_t> pixels;  // 0xRRGGBB; empty when the window could not be read
    // Black outside what was read: a window that is gone fails the checks, it does not crash them.
    uint32_t At(int x, int y) const
    {
        const size_t index = static_cast<size_t>(y) * kWidth + x;
        return index < pixels.size() ? pixels[index] : 0;
    }
    // The current step of the sidebar: the marker that is a bright dot.
    int Step() const
    {
        if (pixels.size() != static_cast<size_t>(kWidth) * kHeight) return -1;
        for (int i = 0; i < 3; ++i)
            if (Near(At(37, 212 + 36 * i), kBrightText)) return i;
        return -1;
    }
};

class SetupWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        display_ = std::make_unique<XvfbDisplay>();
        if (!display_->Start(startError_)) return;
        x_ = XOpenDisplay(nullptr);
        testing_support::ToleratePassingWindows();
        packages_ = std::make_unique<SetupTestFolder>();
        server_ = std::make_unique<testing_support::LocalHttpServer>([](const std::string& path) {
            // The package waits until the test has seen the progress page.
            for (const auto end = Clock::now() + std::chrono::seconds(30); !release_ && Clock::now() < end;)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (path != "/Good.zip") return testing_support::Reply(404, "");
            return testing_support::Reply(200, testing_support::BuildZip({{"Good/Shaders/Good.fx", "// good"}}));
        });
        testing_support::WriteFile(packages_->Path() / "EffectPackages.ini",
                                   "[Good]\nPackageName=Good\nDownloadUrl=" + server_->Url("/Good.zip") +
                                       "\nInstallPath=lumivane-shaders\\Shaders\\Good\n");
        testing_support::WriteFile(packages_->Path() / "presets" / "downloads.ini", "");
    }

    static void TearDownTestSuite()
    {
        release_ = true;
        server_.reset();
        packages_.reset();
        if (x_ != nullptr) XCloseDisplay(x_);
        display_.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(startError_.empty()) << startError_;
        release_ = false;
    }

    fs::path Home() const { return home_.Path(); }
    std::string Log() const { return testing_support::ReadAll(Home() / ".local/state/Corvanta/Corvanta-Setup.log"); }

    std::vector<std::string> Environment() const
    {
        std::vector<std::string> environment = testing_support::LavapipeEnvironment(Home(), false);
        environment.push_back("DISPLAY=" + display_->Name());
        return environment;
    }

    // Starts the setup program and waits for its window to be shown. Only the new process's
    // window counts: the X server may still list the window of a run that has just ended.
    void Start(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), CORVANTA_BINARY_DIR "/corvanta-setup");
        arguments.insert(arguments.begin(), wrapper_.begin(), wrapper_.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = Environment();
        for (const std::string& change : environmentChanges_) testing_support::SetVariable(environment, change);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string output = (Home() / "output.txt").string();
        process_ = fork();
        if (process_ == 0) {
            const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(file, 1);
            dup2(file, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        window_ = 0;
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<platform::ClassWindow> windows = platform::TopLevelWindowsOfClass("CorvantaSetup");
            for (const platform::ClassWindow& window : windows) {
                if (window.processId != static_cast<uint32_t>(process_)) continue;
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(x_, window.handle, &attributes) && attributes.map_state == IsViewable)
                    window_ = window.handle;
            }
            return window_ != 0;
        }, 20000)) << testing_support::ReadAll(Home() / "output.txt");
    }

    int WaitForExit()
    {
        int status = 0;
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (waitpid(process_, &status, WNOHANG) == 0) {
            if (Clock::now() > end) {
                kill(process_, SIGKILL);
                waitpid(process_, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 15000)
    {
        for (const auto end = Clock::now() + std::chrono::milliseconds(milliseconds); Clock::now() < end;) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return condition();
    }

    Screen Grab() const
    {
        return Screen{testing_support::ReadPixels(x_, window_, 0, 0, kWidth, kHeight)};
    }

    // Waits for the page whose sidebar marks the step, and saves its picture.
    Screen WaitForStep(int step, const std::string& picture, const std::function<bool(const Screen&)>& more = {})
    {
        Screen screen;
        EXPECT_TRUE(WaitUntil([&] {
            screen = Grab();
            return screen.Step() == step && (!more || more(screen));
        })) << picture << " did not show; step " << screen.Step() << "\n"
           << Log() << testing_support::ReadAll(Home() / "output.txt");
        if (!picture.empty()) Save(screen, picture);
        return screen;
    }

    void Save(const Screen& screen, const std::string& name) const
    {
        testing_support::WriteRgbPng(std::string(CORVANTA_BINARY_DIR) + "/" + name, screen.pixels, kWidth, kHeight);
    }

    void Click(int x, int y) const
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(x_, window_, DefaultRootWindow(x_), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(x_, -1, rootX, rootY, CurrentTime);
        XSync(x_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XTestFakeButtonEvent(x_, 1, True, CurrentTime);
        XSync(x_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XTestFakeButtonEvent(x_, 1, False, CurrentTime);
        XSync(x_, False);
    }

    void ClickLastButton() const { Click(kLastButtonX, kButtonRowY); }

    static inline std::unique_ptr<XvfbDisplay> display_;
    static inline std::string startError_;
    static inline Display* x_ = nullptr;
    static inline std::unique_ptr<SetupTestFolder> packages_;
    static inline std::unique_ptr<testing_support::LocalHttpServer> server_;
    static inline std::atomic<bool> release_{false};
    SetupTestFolder home_;
    std::vector<std::string> environmentChanges_;  // for the window's run
    std::vector<std::string> wrapper_;             // words before the program's command line
    pid_t process_ = -1;
    Window window_ = 0;
};

TEST_F(SetupWindowTest, InstallsStepByStepFromWelcomeToDone)
{
    const fs::path folder = Home() / "apps" / "Corvanta";
    Start({"--dir", folder.string(), "--effects-url", (packages_->Path() / "EffectPackages.ini").string(),
           "--presets-url", (packages_->Path() / "presets").string()});
    WaitForStep(0, "setup-welcome.png");
    // The setup speaks of its own window, not of the program's launcher.
    const std::string output = testing_support::ReadAll(Home() / "output.txt");
    EXPECT_NE(output.find("] The setup window presents in "), std::string::npos) << output;
    EXPECT_EQ(output.find("launcher"), std::string::npos) << output;
    ClickLastButton();  // Install

    WaitUntil([&] { return Log().find("Downloading effects and presets") != std::string::npos; });
    WaitForStep(1, "setup-progress.png");
    EXPECT_TRUE(fs::exists(folder / "Corvanta"));
    release_ = true;
    WaitForStep(2, "setup-done.png");
    EXPECT_EQ(testing_support::ReadAll(folder / "lumivane-shaders/Shaders/Good/Good.fx"), "// good");
    EXPECT_NE(Log().find("Installation finished.\r\n"), std::string::npos) << Log();
    ClickLastButton();  // Finish
    EXPECT_EQ(WaitForExit(), 0);
    // Finish started Corvanta; it is closed as the setup closes it, so that its window does not
    // lie over the next test's.
    EXPECT_TRUE(WaitUntil([&] { return setup::FindRunningProgram(folder); }, 30000));
    setup::CloseRunningProgram(folder);
}

// A record folder the user made read-only stops the install before anything changes: the failed
// page names the folder and the command that mends it in red, and does not offer to go back and
// try again as it is, which could not help.
TEST_F(SetupWindowTest, AReadOnlyRecordFolderIsNamedOnTheFailedPage)
{
    const fs::path folder = Home() / "apps" / "Corvanta", config = Home() / ".config" / "Corvanta";
    fs::create_directories(config);
    fs::permissions(config, fs::perms(0555));
    wrapper_ = testing_support::WithoutOverridingRightsCommand();
    Start({"--dir", folder.string()});
    WaitForStep(0, "");
    ClickLastButton();  // Install
    WaitForStep(1, "setup-failed-read-only.png", [](const Screen& screen) {
        for (int y = 100; y < 300; ++y)
            for (int x = 272; x < 860; ++x)
                if (const uint32_t p = screen.At(x, y); ((p >> 16) & 0xFF) > ((p >> 8) & 0xFF) + 80) return true;
        return false;
    });
    EXPECT_NE(Log().find("Error: Setup changed nothing, as it cannot record the installation: you cannot change files "
                         "in " + config.string() + ". Make it writable with chmod u+w " + config.string() +
                         ", then install again.\r\n"),
              std::string::npos)
        << Log();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(platform::SendCloseRequest(window_));
    EXPECT_EQ(WaitForExit(), 0);
    fs::permissions(config, fs::perms(0755));
    // The setup draws with Vulkan but captures nothing: how frames would travel is not its to say.
    EXPECT_EQ(testing_support::ReadAll(Home() / "output.txt").find("Frames stay on the graphics card"),
              std::string::npos);
}

// With its lists at a closed port, the installed program cannot download: the done page gives
// its sentence as the reason, in the warning colour.
TEST_F(SetupWindowTest, TheDonePageGivesTheProgramsReasonForAFailedDownload)
{
    const fs::path folder = Home() / "apps" / "Corvanta";
    Start({"--dir", folder.string(), "--effects-url", "http://127.0.0.1:1/EffectPackages.ini", "--presets-url",
           "http://127.0.0.1:1/presets"});
    WaitForStep(0, "");
    ClickLastButton();  // Install
    WaitForStep(2, "setup-done-offline.png", [](const Screen& screen) {
        for (int y = 100; y < 400; ++y)
            for (int x = 272; x < 860; ++x)
                if (const uint32_t p = screen.At(x, y); (p >> 16) > (p & 0xFF) + 100 && ((p >> 8) & 0xFF) > (p & 0xFF) + 40)
                    return true;
        return false;
    });
    const std::string log = Log();
    const size_t warning = log.find("The effects and presets were not installed: ");
    ASSERT_NE(warning, std::string::npos) << log;
    const std::string line = log.substr(warning, log.find("\r\n", warning) - warning);
    EXPECT_NE(line.find("installed: Could not download "), std::string::npos) << line;
    EXPECT_EQ(line.find("[tid="), std::string::npos) << line;
    ClickLastButton();  // Finish
    EXPECT_EQ(WaitForExit(), 0);
}

// A path too long for the field shows its end: two paths that differ only there look different.
TEST_F(SetupWindowTest, TheFolderFieldKeepsTheEndOfALongPathInView)
{
    std::string start = Home().string();
    for (int i = 0; i < 8; ++i) start += "/a-rather-long-folder-name";
    std::vector<Screen> screens;
    for (const char* end : {"/Alpha/Corvanta", "/Omega/Corvanta"}) {
        Start({"--dir", start + end});
        screens.push_back(WaitForStep(0, screens.empty() ? "setup-long-folder.png" : ""));
        EXPECT_TRUE(platform::SendCloseRequest(window_));
        EXPECT_EQ(WaitForExit(), 0);
    }
    EXPECT_NE(screens[0].pixels, screens[1].pixels) << "the field shows the same start of both paths";
}

TEST_F(SetupWindowTest, ShowsWhatIsWrongWithTheFolderAndClosesOnRequest)
{
    Start({"--dir", "/"});
    WaitForStep(0, "");
    ClickLastButton();  // Install, refused
    // The refusal in red under the field.
    WaitForStep(0, "setup-folder.png", [](const Screen& screen) {
        for (int y = 240; y < 280; ++y)
            for (int x = 272; x < 700; ++x)
                if (const uint32_t p = screen.At(x, y); ((p >> 16) & 0xFF) > ((p >> 8) & 0xFF) + 80) return true;
        return false;
    });

    Click(60, kHeight - 48 + 8);  // Credits and licenses: the dialog dims the sidebar
    WaitForStep(-1, "setup-credits.png", [](const Screen& screen) { return (screen.At(37, 212) >> 16) < 0x70; });
    EXPECT_TRUE(platform::SendCloseRequest(window_));
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_FALSE(fs::exists(Home() / ".local/share/applications"));
}

// Without xdg-open the privacy policy cannot open: the reason shows in red above the link.
TEST_F(SetupWindowTest, APrivacyLinkThatCannotOpenSaysWhyAboveIt)
{
    fs::create_directories(Home() / "no-programs");
    environmentChanges_ = {"PATH=" + (Home() / "no-programs").string()};
    Start({"--dir", (Home() / "apps" / "Corvanta").string()});
    WaitForStep(0, "");
    Click(60, kHeight - 74 + 8);  // Privacy policy
    WaitForStep(0, "setup-privacy-link.png", [](const Screen& screen) {
        for (int y = 340; y < kHeight - 74; ++y)
            for (int x = 20; x < 230; ++x)
                if (const uint32_t p = screen.At(x, y); ((p >> 16) & 0xFF) > ((p >> 8) & 0xFF) + 80) return true;
        return false;
    });
    EXPECT_TRUE(platform::SendCloseRequest(window_));
    EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(SetupWindowTest, UninstallsAnInstallationFromItsPages)
{
    const testing_support::ProgramRun install = testing_support::RunProgram(
        {CORVANTA_BINARY_DIR "/corvanta-setup", "--silent", "--components", "host"}, Environment(), Home() / "run.txt");
    ASSERT_EQ(install.exitCode, 0) << install.log;
    const fs::path folder = Home() / ".local/share/Programs/Corvanta";

    Start({});
    WaitForStep(0, "setup-installed.png");
    ClickLastButton();  // Close
    EXPECT_EQ(WaitForExit(), 0);

    // What the program wrote on its own, which Setup never deletes.
    testing_support::WriteFile(folder / "install-id.txt", "0123456789abcdef");
    testing_support::WriteFile(folder / "presets" / "Mine.ini", "Techniques=\n");
    Start({"--uninstall"});
    const Screen uninstall = WaitForStep(0, "setup-uninstall.png");
    ASSERT_EQ(uninstall.Step(), 0);
    // The switch that deletes the user's files sits at the right end of the only tall row that
    // fills the panel's right edge.
    constexpr int kRowEdgeX = 846, kSwitchX = 813;
    const auto inRow = [&](int y) { return uninstall.At(kRowEdgeX, y) != uninstall.At(kRowEdgeX, 60); };
    int rowTop = 80;
    while (rowTop < kHeight - 100 && !(inRow(rowTop) && inRow(rowTop + 40))) ++rowTop;
    int rowBottom = rowTop;
    while (rowBottom < kHeight - 100 && inRow(rowBottom + 1)) ++rowBottom;
    ASSERT_LT(rowTop, kHeight - 100) << "see setup-uninstall.png";
    const int rowMiddle = (rowTop + rowBottom) / 2;
    // The knob, drawn in the panel's colour, moves from the left end to the right end.
    const auto switchedOn = [&] {
        return Grab().At(kSwitchX + 12, rowMiddle) == uninstall.At(kSwitchX - 12, rowMiddle);
    };
    Click(kSwitchX, rowMiddle);
    ASSERT_TRUE(WaitUntil(switchedOn)) << "the switch did not turn on";
    ClickLastButton();  // Uninstall
    WaitForStep(1, "setup-uninstalled.png");
    EXPECT_FALSE(fs::exists(folder / "Corvanta"));
    EXPECT_FALSE(fs::exists(folder / "presets")) << "the switch was not turned on";
    EXPECT_TRUE(fs::exists(folder / "install-id.txt"));
    ClickLastButton();  // Close
    EXPECT_EQ(WaitForExit(), 0);
}

}  // namespace
