// The program in a Linux desktop session: a game started through the dynamic
// loader, a close request from another
// program, SIGTERM, and the X server going away under an attached game. Each
// test runs the program under Xvfb with a window manager over a stand-in game
// window.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/desktop_program_test.hpp"
#include "support/running_program.hpp"
#include "support/test_files.hpp"
#include "support/test_window.hpp"
#include "support/x_pixels.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::RunningProgram;
using testing_support::WaitFor;
using testing_support::WriteFile;

const std::string Loader = "/lib64/ld-linux-x86-64.so.2";
const std::string GameProgram = CORVANTA_BINARY_DIR "/corvanta_test_window";

class DesktopSessionTest : public DesktopProgramTest {
protected:
  // A test before this one in the same process may have ended the display.
  void SetUp() override {
    if (display_ != nullptr)
      return;
    TearDownTestSuite();
    suiteError_.clear();
    SetUpTestSuite();
  }

  // The data folder lists one game; the Invert technique switches with the K
  // key (virtual key 75), so that the test can change the preset as a player
  // would.
  void LayOut(const std::string &executable, const std::string &autoSave) {
    LayOutDataFolder(testing_support::InvertEffect,
                     "[Games]\r\nCount=1\r\n\r\n[Game0]\r\nExecutable=" +
                         executable + "\r\nName=Hollow Peak\r\nEnabled=1\r\n");
    WriteFile(preset_, "Techniques=Invert@Invert.fx\nKeyInvert=75,0,0,0\n");
    WriteFile(data_ / "Corvanta.ini",
              "[GENERAL]\r\nPresetPath=presets/"
              "Invert.ini\r\n\r\n[HOST]\r\nAutoSavePresets=" +
                  autoSave + "\r\nCheckForUpdates=0\r\n");
  }
  void StartGame(const std::vector<std::string> &through) {
    if (!through.empty() && !fs::exists(through[0]))
      GTEST_SKIP() << "This system has no " << through[0] << ".";
    ASSERT_TRUE(game_.Start("HollowPeak", 320, 240, "corvanta-test-game",
                            GameProgram, through));
  }
  void StartProgram() {
    program_run_ = std::make_unique<RunningProgram>(
        program_, home_, std::vector<std::string>{},
        root_.path() / "output.txt", std::vector<std::string>{});
  }
  std::string Log() const { return ReadAll(data_ / "Corvanta.log"); }
  bool WaitForLog(const std::string &text, int milliseconds = 30000) const {
    return WaitFor([&] { return Log().find(text) != std::string::npos; },
                   milliseconds);
  }

  // Brings the game to the front and lets it paint, so that the effects see
  // the key up first.
  void BringTheGameForward() {
    // The keys go to the game only once it is in front.
    ASSERT_TRUE(testing_support::MakeActive(display_, game_.WindowId()));
    for (const char *paint : {"fill 203040", "pattern"}) {
      game_.Send(paint);
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
  }

  // Holds K down while the game paints, so that the effects read the key on a
  // frame of their own: the game paints again every 700 ms until seen() holds
  // or 10 s have passed, however long frames take (as under a sanitizer). True
  // when seen() held.
  bool PressKWhileTheGamePaints(const std::function<bool()> &seen) {
    const KeyCode key = XKeysymToKeycode(display_, XK_k);
    XTestFakeKeyEvent(display_, key, True, 0);
    XFlush(display_);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool held = false;
    for (int paint = 0; !held && std::chrono::steady_clock::now() < end;
         ++paint) {
      game_.Send(paint % 2 == 0 ? "fill 405060" : "pattern");
      held = WaitFor(seen, 700);
    }
    XTestFakeKeyEvent(display_, key, False, 0);
    XFlush(display_);
    game_.Send("pattern");
    return held;
  }

  // The colour the screen shows at the middle of the game's 320x240 picture.
  uint32_t GameMiddleOnScreen() const {
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, game_.WindowId(), DefaultRootWindow(display_),
                          160, 120, &x, &y, &child);
    return testing_support::ReadPixels(display_, DefaultRootWindow(display_), x,
                                       y, 1, 1)
        .at(0);
  }

  // Starts the game through the command, waits until the program attaches to
  // it, and ends the program as the session's end or a user's kill does.
  void AttachesAndEndsOnSigterm(const std::vector<std::string> &through,
                                const std::string &executable) {
    LayOut(executable, "1");
    StartGame(through);
    if (IsSkipped() || HasFatalFailure())
      return;
    StartProgram();
    ASSERT_TRUE(WaitForLog("Capturing Hollow Peak")) << Log();
    program_run_->Signal(SIGTERM);
    EXPECT_EQ(program_run_->Wait(10000), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("Stopped capturing Hollow Peak."), std::string::npos)
        << log;
    EXPECT_NE(log.find("Shutdown requested."), std::string::npos);
    EXPECT_NE(log.find("Session ended: exit_code=0."), std::string::npos);
  }

  // The X server goes away under the attached game; the program saves, ends in
  // order as far as it can without a display, and leaves no crash record.
  void EndsWithTheDisplay(int signal) {
    LayOut("corvanta_test_window", "1");
    StartGame({});
    StartProgram();
    ASSERT_TRUE(WaitForLog("Capturing Hollow Peak")) << Log();
    ASSERT_TRUE(WaitForLog("Invert.fx is ready.")) << Log();
    const std::string original = ReadAll(preset_);
    BringTheGameForward();
    ASSERT_TRUE(
        PressKWhileTheGamePaints([&] { return ReadAll(preset_) != original; }))
        << "the key did not reach the effects";
    const std::string changed = ReadAll(preset_);

    EndDisplay(signal);
    EXPECT_EQ(program_run_->Wait(15000), 0)
        << program_run_->Ending() << "\n"
        << ReadAll(root_.path() / "output.txt");
    const std::string log = Log();
    EXPECT_NE(log.find("The display closed, so Corvanta is ending."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Session ended: exit_code=0."), std::string::npos)
        << log;
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
    EXPECT_EQ(ReadAll(preset_), changed);
  }

  testing_support::TestWindow game_;
  std::unique_ptr<RunningProgram> program_run_;
  const fs::path preset_ = data_ / "presets" / "Invert.ini";
};

TEST_F(DesktopSessionTest, AGameStartedThroughTheLoaderAttachesByItsOwnName) {
  AttachesAndEndsOnSigterm({Loader}, "corvanta_test_window");
}

// A minimised game is not copied while it stays so; restored, it is captured
// and shown with its effects again.
TEST_F(DesktopSessionTest, AMinimisedGameIsNotCapturedUntilItIsRestored) {
  LayOut("corvanta_test_window", "1");
  StartGame({});
  StartProgram();
  ASSERT_TRUE(WaitForLog("Capturing Hollow Peak")) << Log();
  ASSERT_TRUE(WaitForLog("Invert.fx is ready.")) << Log();
  BringTheGameForward();
  game_.Send("fill 405060");
  ASSERT_TRUE(WaitFor([&] { return GameMiddleOnScreen() == 0xBFAF9F; }, 10000))
      << "the effects do not show over the game";

  XIconifyWindow(display_, game_.WindowId(), DefaultScreen(display_));
  XFlush(display_);
  ASSERT_TRUE(
      WaitForLog("Capture paused while the game's window cannot be seen."))
      << Log();
  EXPECT_NE(Log().find("Overlay hidden:"), std::string::npos) << Log();

  XMapWindow(display_, game_.WindowId());
  XFlush(display_);
  ASSERT_TRUE(WaitForLog("Capture resumed.")) << Log();
  BringTheGameForward();
  game_.Send("fill 203040");
  EXPECT_TRUE(WaitFor([&] { return GameMiddleOnScreen() == 0xDFCFBF; }, 10000))
      << "the effects do not show over the restored game, which shows "
      << std::hex << GameMiddleOnScreen() << "\n"
      << Log();
  program_run_->Signal(SIGTERM);
  EXPECT_EQ(program_run_->Wait(15000), 0) << program_run_->Ending();
}

// The setup program's close request goes through the quit of the tray, which
// asks first when the preset has unsaved changes; SIGTERM then ends the program
// without asking, after the session's save, which reports what it could not
// keep.
TEST_F(DesktopSessionTest, ACloseRequestWithUnsavedChangesAsksFirst) {
  LayOut("corvanta_test_window", "0");
  StartGame({});
  StartProgram();
  ASSERT_TRUE(WaitForLog("Capturing Hollow Peak")) << Log();
  ASSERT_TRUE(WaitForLog("Invert.fx is ready.")) << Log();
  // Without automatic saving only the screen shows the change: the game's
  // colour, inverted over it until the key switches the effect off.
  BringTheGameForward();
  game_.Send("fill 405060");
  ASSERT_TRUE(WaitFor([&] { return GameMiddleOnScreen() == 0xBFAF9F; }, 10000))
      << "the effects do not show over the game, which shows " << std::hex
      << GameMiddleOnScreen();
  ASSERT_TRUE(
      PressKWhileTheGamePaints([&] { return GameMiddleOnScreen() == 0x405060; }))
      << "the key did not reach the effects";

  // The program answers the request by bringing its launcher forward with the
  // question, and goes on running.
  const Window launcher = testing_support::FindClient(display_, "Corvanta");
  ASSERT_NE(launcher, 0u);
  game_.Send("close CorvantaMessages");
  ASSERT_EQ(game_.WaitLine("closed ", 5000), "closed 1");
  EXPECT_TRUE(WaitFor(
      [&] { return testing_support::ActiveWindow(display_) == launcher; },
      10000))
      << "the launcher did not come forward to ask\n"
      << Log();
  EXPECT_EQ(program_run_->Wait(0), -1) << "the program quit without asking\n"
                                       << Log();
  const std::vector<uint32_t> screen = testing_support::ReadPixels(
      display_, DefaultRootWindow(display_), 0, 0, 1280, 800);
  testing_support::WriteRgbPng(
      CORVANTA_BINARY_DIR "/close-request-question.png", screen, 1280, 800);
  EXPECT_EQ(Log().find("Session ended"), std::string::npos);

  program_run_->Signal(SIGTERM);
  EXPECT_EQ(program_run_->Wait(10000), 0);
  const std::string log = Log();
  // Without automatic saving, the session's end says so from its first line.
  EXPECT_NE(log.find("The session is ending.\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Saving presets."), std::string::npos) << log;
  EXPECT_NE(log.find("The unsaved changes to Invert were not saved."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Session ended: exit_code=0."), std::string::npos) << log;
}

TEST_F(DesktopSessionTest,
       TheXServerKilledUnderAnAttachedGameEndsTheProgramInOrder) {
  EndsWithTheDisplay(SIGKILL);
}

TEST_F(DesktopSessionTest,
       TheXServerEndingUnderAnAttachedGameEndsTheProgramInOrder) {
  EndsWithTheDisplay(SIGTERM);
}

// A read-only data folder cannot hold its lock file; the lock is then kept in
// the runtime folder, named after the data folder, so that a second start still
// hands over to the first.
TEST_F(DesktopSessionTest, AReadOnlyDataFolderStillAllowsOneInstance) {
  LayOut("corvanta_test_window", "1");
  // The data folder is made read-only in a mount namespace of the program's
  // own.
  const std::string unshare = "/usr/bin/unshare",
                    namespaces = getuid() == 0 ? "-m" : "-Urm";
  const std::string folder = "'" + data_.string() + "'";
  const std::string readOnly = "mount --bind " + folder + " " + folder +
                               " && mount -o remount,bind,ro " + folder;
  const std::string probe = unshare + " " + namespaces + " /bin/sh -c \"" +
                            readOnly + " && ! touch " + folder +
                            "/probe\" 2>/dev/null";
  if (!fs::exists(unshare) || std::system(probe.c_str()) != 0)
    GTEST_SKIP() << "This system gives no private mount namespaces, so no "
                    "folder can be made read-only here.";
  // As the session makes it: the user's own, and no one else's to change.
  const fs::path runtime = root_.path() / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const auto start = [&](const std::string &output) {
    const std::vector<std::string> arguments = {namespaces, "/bin/sh", "-c",
                                                readOnly + " && exec '" +
                                                    program_.string() + "'"};
    return std::make_unique<RunningProgram>(
        unshare, home_, arguments, root_.path() / output,
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime.string()});
  };
  std::unique_ptr<RunningProgram> first = start("first.txt");
  // The first start holds a lock in the runtime folder once its file is there
  // and cannot be taken.
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const fs::directory_entry &entry :
             fs::directory_iterator(runtime)) {
          const int file = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
          const bool held = file >= 0 && flock(file, LOCK_EX | LOCK_NB) != 0;
          if (file >= 0)
            close(file);
          if (held)
            return true;
        }
        return false;
      },
      30000))
      << ReadAll(root_.path() / "first.txt");
  EXPECT_FALSE(fs::exists(data_ / "corvanta.lock"));

  std::unique_ptr<RunningProgram> second = start("second.txt");
  EXPECT_EQ(second->Wait(15000), 0);
  EXPECT_EQ(ReadAll(root_.path() / "second.txt"),
            "Corvanta is already running.\n");
  first->Signal(SIGTERM);
  EXPECT_EQ(first->Wait(15000), 0) << ReadAll(root_.path() / "first.txt");
}

} // namespace
