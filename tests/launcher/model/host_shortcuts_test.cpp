// Shortcut capture and changes through the Host, with the platform's hotkeys on a private X
// display, as the global effects key must be registered to be taken.

#include <memory>

#include "launcher/launcher_fixture.hpp"
#include "platform/message_window.hpp"
#include "platform/x11/x11_connection.hpp"
#include "support/ui_harness.hpp"
#include "support/xvfb_display.hpp"
// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// The tests share one X server, as starting one is slow, but each starts and shuts down the
// platform for itself so that registered keys do not carry over.
class HostShortcutsTest : public LauncherTest {
protected:
    static void SetUpTestSuite()
    {
        xvfb_ = std::make_unique<XvfbDisplay>();
        // A failure here cannot fail a test by itself, so its text is kept and SetUp reports it
        // before anything uses the display.
        xvfb_->Start(suiteError_);
    }
    static void TearDownTestSuite()
    {
        // The connection has to close before its server goes away: Xlib ends the process when it
        // loses the server under an open connection.
        platform::x11::CloseMainDisplay();
        xvfb_.reset();
    }

    void SetUp() override
    {
        ASSERT_EQ(suiteError_, "");
        LauncherTest::SetUp();
        std::string error;
        ASSERT_TRUE(platform::StartPlatform(error)) << error;
        // Runs after the platform has started, because the reset registers the effects key and
        // fails if it cannot.
        ASSERT_TRUE(host.ResetShortcuts()) << launcher::TheLauncherState().shortcut_error;
    }
    void TearDown() override
    {
        platform::ShutdownPlatform();
        LauncherTest::TearDown();
    }

    // The place in the list is the index that CaptureShortcut and ClearShortcut take.
    std::vector<std::string> Keys()
    {
        std::vector<std::string> keys;
        for (const launcher::ShortcutRow& row : Frame().shortcuts) keys.push_back(row.keys);
        return keys;
    }

    static inline std::unique_ptr<XvfbDisplay> xvfb_;
    static inline std::string suiteError_;
};

TEST_F(HostShortcutsTest, ResetGivesTheDefaultsInOrder)
{
    // Two keys are changed first, so the list below shows that the reset put them back.
    ParseShortcut("Ctrl+F1", app.settings.CompareKey);
    ParseShortcut("F3", app.settings.DebugInfoKey);
    EXPECT_TRUE(host.ResetShortcuts());
    EXPECT_EQ(Keys(), (std::vector<std::string>{"Home", "Ctrl+F8", "F7", "Ctrl+F9", "Ctrl+F10", "Ctrl+PageDown",
                                                "Ctrl+PageUp", ""}));
    EXPECT_EQ(FormatShortcut(LoadSettings(app.folders.settings).CompareKey), "F7");
}

TEST_F(HostShortcutsTest, EscapeCancelsACaptureAndCtrlEscapeIsStored)
{
    // Row 2 is the compare key. The hotkeys are off during the capture, or the pressed keys could
    // run their own actions.
    host.CaptureShortcut(2);
    EXPECT_EQ(Frame().capturing_shortcut, 2);
    EXPECT_TRUE(app.hotkeysSuspended);
    // Escape without a modifier ends the capture and keeps F7. With Ctrl, further down, it is a
    // key like others and is stored.
    launcher::TakeCapturedKey(app, shortcut_key::Escape, 0);
    EXPECT_EQ(Frame().capturing_shortcut, -1);
    EXPECT_FALSE(app.hotkeysSuspended);
    EXPECT_EQ(Keys()[2], "F7");

    host.CaptureShortcut(2);
    launcher::TakeCapturedKey(app, shortcut_key::Escape, ModifierCtrl);
    EXPECT_EQ(Keys()[2], "Ctrl+Escape");
    EXPECT_FALSE(app.hotkeysSuspended);
    EXPECT_EQ(FormatShortcut(LoadSettings(app.folders.settings).CompareKey), "Ctrl+Escape");
}

TEST_F(HostShortcutsTest, TheFirstKeyPressedInAFrameIsCaptured)
{
    UiHarness ui;
    const auto capture = [&] { launcher::CaptureShortcutKey(app, nullptr); };
    // A frame without a capture comes first, so the presses below are new in the frames that
    // follow.
    ui.Frame(capture);
    host.CaptureShortcut(6);
    // Ctrl stays down to the end of the test, which is why the letter is stored as Ctrl+B.
    ui.KeyDown(shortcut_key::LeftCtrl);
    ui.Frame(capture);
    EXPECT_EQ(launcher::TheLauncherState().capturing_shortcut, 6) << "a modifier alone is no shortcut";
    ui.KeyDown(shortcut_key::F12);
    ui.Frame(capture);
    EXPECT_EQ(launcher::TheLauncherState().capturing_shortcut, 6) << "F12 is never a shortcut";
    ui.KeyUp(shortcut_key::F12);
    // The letter codes follow one another, so A + 1 is B.
    ui.KeyDown(shortcut_key::A + 1);
    ui.Frame(capture);
    EXPECT_EQ(launcher::TheLauncherState().capturing_shortcut, -1);
    EXPECT_EQ(Keys()[6], "Ctrl+B");
}

TEST_F(HostShortcutsTest, ASharedKeyIsRefusedWithItsReason)
{
    host.CaptureShortcut(3);
    // F1 + 6 is F7, the default compare key. Row 3 must therefore keep Ctrl+F9.
    launcher::TakeCapturedKey(app, shortcut_key::F1 + 6, 0);
    const launcher::Model model = Frame();
    EXPECT_EQ(model.shortcuts[3].keys, "Ctrl+F9");
    EXPECT_EQ(model.shortcut_error, "Hold to compare with the game and screenshot cannot share F7.");
    EXPECT_EQ(model.shortcut_error_row, 3) << "shown under the row the keys were pressed for";
    // Starting the next capture takes the old error off its row.
    host.CaptureShortcut(4);
    EXPECT_EQ(Frame().shortcut_error_row, -1);
}

TEST_F(HostShortcutsTest, EveryWayOutOfACaptureResumesTheHotkeys)
{
    const std::function<void()> ways[] = {
        [&] { host.CaptureShortcut(-1); },
        [&] { host.CaptureShortcut(5); },
        [&] { host.ClearShortcut(0); },
        [&] { launcher::OnLauncherFocusLost(app); },
        [&] { launcher::ReleaseMenuInput(app); },
    };
    for (const auto& way : ways) {
        host.CaptureShortcut(1);
        way();
        const int captured = launcher::TheLauncherState().capturing_shortcut;
        // The rule behind all five ways: the hotkeys are suspended exactly while a row is being
        // captured.
        EXPECT_EQ(app.hotkeysSuspended, captured >= 0);
        host.CaptureShortcut(-1);
        EXPECT_FALSE(app.hotkeysSuspended);
    }
    // The menu key cannot be cleared; others can.
    host.ClearShortcut(0);
    host.ClearShortcut(4);
    // There are eight rows, 0 to 7, so index 8 must do nothing.
    host.ClearShortcut(8);
    EXPECT_EQ(Keys()[0], "Home");
    EXPECT_EQ(Keys()[4], "");
}

// Keys that another X client holds, as a desktop's window manager holds some: the row says what
// the Messages page says, and both leave together once the action has other keys.
TEST_F(HostShortcutsTest, AShortcutAnotherProgramHoldsIsNamedOnItsRowAsOnTheMessagesPage)
{
    // Closing the connection lets the keys go, however the test ends.
    const std::unique_ptr<Display, int (*)(Display*)> other(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_NE(other, nullptr);
    const Window root = DefaultRootWindow(other.get());
    const int f9 = XKeysymToKeycode(other.get(), XK_F9);
    // X matches a grab against the exact modifier state, so Ctrl+F9 with Caps Lock or Num Lock on
    // is a different grab. Four grabs cover both locks, alone and together.
    for (const unsigned lock : {0u, unsigned{LockMask}, unsigned{Mod2Mask}, unsigned{LockMask | Mod2Mask}})
        XGrabKey(other.get(), f9, ControlMask | lock, root, False, GrabModeAsync, GrabModeAsync);
    // Waits until the server has handled the grabs. Left in this client's buffer, they could
    // arrive after the app had taken the key.
    XSync(other.get(), False);

    const std::string held = "Ctrl+F9 is used by another program, so it cannot take a screenshot.";
    const auto rowWarnings = [&] {
        std::vector<std::string> warnings;
        for (const launcher::ShortcutRow& row : Frame().shortcuts) warnings.push_back(row.warning);
        return warnings;
    };
    const auto shown = [] {
        std::vector<std::string> texts;
        for (const LogEntry& entry : RecentMessages()) texts.push_back(entry.text);
        return texts;
    };
    // One empty warning for each of the eight rows.
    std::vector<std::string> expected(8);
    EXPECT_EQ(rowWarnings(), expected) << "keys that were never tried are not named";

    Attach("Stand-in", "/games/stand-in");
    // With the game in front, UpdateHotkeys tries to register the keys, and only then does the
    // clash show.
    app.gameInFront = true;
    app.UpdateHotkeys();
    expected[3] = held;
    EXPECT_EQ(rowWarnings(), expected);
    EXPECT_EQ(shown(), std::vector<std::string>{held + " Choose other keys for it on the Settings page, under Shortcuts."});

    // A capture suspends and resumes the hotkeys, and Escape keeps the keys: the warning stays.
    host.CaptureShortcut(3);
    launcher::TakeCapturedKey(app, shortcut_key::Escape, 0);
    EXPECT_EQ(rowWarnings(), expected);
    // Resuming tries the keys again, which must not add the same message a second time.
    EXPECT_EQ(shown().size(), 1u);

    host.CaptureShortcut(3);
    // F1 + 10 is F11, which the other client does not hold, so the warning and the message both
    // go.
    launcher::TakeCapturedKey(app, shortcut_key::F1 + 10, ModifierCtrl);
    EXPECT_EQ(Keys()[3], "Ctrl+F11");
    EXPECT_EQ(rowWarnings(), std::vector<std::string>(8));
    EXPECT_TRUE(shown().empty());
}

}  // namespace
