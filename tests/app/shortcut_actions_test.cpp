// The shortcuts' warnings on the Messages page, with the platform's hotkeys on a private X display
// where xfwm4, as on Xfce's desktop, holds Ctrl+F1 to Ctrl+F12 for its workspaces.

#include <memory>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "app/shortcut_text.hpp"
#include "core/log.hpp"
#include "core/shortcut.hpp"
#include "platform/message_window.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "support/xvfb_display.hpp"
// Last: Xlib's macros would clash with the names above.
#include "support/window_manager.hpp"
#include <X11/keysym.h>

namespace {

// Checks the wording of the warning for refused shortcuts, then how such warnings come and go
// against real key grabs. The fixture starts one X server, a second client and xfwm4 for the whole
// suite, while the platform starts and stops around each test. The long test takes the app through
// registration, focus changes and ValidateShortcuts, and reads the outcome from the recent
// messages, stderr and the second client's own grabs. Its stages build on each other, so their
// order matters.
TEST(ShortcutRefusedSentenceTest, EachActionReadsInTheSentenceAndTheSentenceSaysWhereToChangeIt)
{
    const char* const remedy = " Choose other keys for it on the Settings page, under Shortcuts.";
    const struct {
        const char* keys;
        const char* sentence;
    } expected[] = {
        {"Home", "Home is used by another program, so it cannot open or close the menu."},
        {"Ctrl+F8", "Ctrl+F8 is used by another program, so it cannot turn effects on or off."},
        {"F7", "F7 is used by another program, so it cannot compare the effects with the game."},
        {"Ctrl+F9", "Ctrl+F9 is used by another program, so it cannot take a screenshot."},
        {"Ctrl+F10", "Ctrl+F10 is used by another program, so it cannot take a before-and-after screenshot."},
        {"Ctrl+PageDown", "Ctrl+PageDown is used by another program, so it cannot switch to the next preset."},
        {"Ctrl+PageUp", "Ctrl+PageUp is used by another program, so it cannot switch to the previous preset."},
        {"F3", "F3 is used by another program, so it cannot show or hide the debug info."},
    };
    // Rows pair with ShortcutTable by index, so a count that differs must stop the test before the
    // loop reads past the shorter array.
    ASSERT_EQ(std::size(expected), std::size(ShortcutTable));
    for (size_t i = 0; i < std::size(ShortcutTable); ++i) {
        Shortcut shortcut;
        ASSERT_TRUE(ParseShortcut(expected[i].keys, shortcut));
        EXPECT_EQ(ShortcutRefusedSentence(ShortcutTable[i], shortcut), std::string(expected[i].sentence) + remedy);
    }
}

class ShortcutWarningsTest : public AppTest {
protected:
    // A failed start is only noted in suiteError_; SetUp turns it into a failure of each test.
    static void SetUpTestSuite()
    {
        xvfb_ = std::make_unique<XvfbDisplay>();
        if (!xvfb_->Start(suiteError_)) return;
        // A second client is needed because X refuses a key grab only when another client holds
        // it. It finds the server through DISPLAY, so the server must run first.
        watcher_ = XOpenDisplay(nullptr);
        manager_ = std::make_unique<testing_support::WindowManager>();
        if (watcher_ == nullptr || !manager_->Start(watcher_, "xfwm4")) suiteError_ = "xfwm4 did not start";
    }
    static void TearDownTestSuite()
    {
        // Connections close before the server stops, since Xlib by default ends the process when
        // it loses one. The manager goes before watcher_, which it was started with.
        platform::x11::CloseMainDisplay();
        manager_.reset();
        if (watcher_ != nullptr) XCloseDisplay(watcher_);
        watcher_ = nullptr;
        xvfb_.reset();
    }

    void SetUp() override
    {
        ASSERT_EQ(suiteError_, "");
        ClearRecentMessages();
        std::string error;
        ASSERT_TRUE(platform::StartPlatform(error)) << error;
        for (const ShortcutSetting& row : ShortcutTable) ParseShortcut(row.defaultText, app.settings.*row.shortcut);
    }
    void TearDown() override
    {
        platform::ShutdownPlatform();
        ClearRecentMessages();
    }

    static std::vector<std::string> Shown()
    {
        std::vector<std::string> texts;
        for (const LogEntry& entry : RecentMessages()) texts.push_back(entry.text);
        return texts;
    }
    // Spelled out here instead of calling ShortcutRefusedSentence, so a change of wording there
    // shows up.
    static std::string Refused(const char* keys, const char* cannot)
    {
        return std::string(keys) + " is used by another program, so it cannot " + cannot +
               ". Choose other keys for it on the Settings page, under Shortcuts.";
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    // Whether a program other than xfwm4 finds the keys taken.
    static bool Taken(KeySym key, unsigned modifiers)
    {
        const int keycode = XKeysymToKeycode(watcher_, key);
        const Window root = DefaultRootWindow(watcher_);
        // XGrabKey has no reply: a refusal comes back later as an error, which would end the
        // process by default. Sync waits for it inside the trap.
        platform::x11::XErrorTrap trap(watcher_);
        XGrabKey(watcher_, keycode, modifiers, root, False, GrabModeAsync, GrabModeAsync);
        if (trap.Sync() != Success) return true;
        // The probe must give the keys back, and the server must have handled that before the app
        // tries them on its own connection.
        XUngrabKey(watcher_, keycode, modifiers, root);
        XSync(watcher_, False);
        return false;
    }

    // The game goes behind another window and comes to the front again.
    void FocusAwayAndBack()
    {
        app.gameInFront = false;
        app.UpdateHotkeys();
        app.gameInFront = true;
        app.UpdateHotkeys();
    }

    static inline std::unique_ptr<XvfbDisplay> xvfb_;
    static inline Display* watcher_ = nullptr;
    static inline std::unique_ptr<testing_support::WindowManager> manager_;
    static inline std::string suiteError_;
};

TEST_F(ShortcutWarningsTest, AWarningIsNamedOnceAndLeavesOnceTheActionHasKeysOfItsOwn)
{
    const std::string effects = Refused("Ctrl+F8", "turn effects on or off");
    const std::string screenshot = Refused("Ctrl+F9", "take a screenshot");
    const std::string beforeAfter = Refused("Ctrl+F10", "take a before-and-after screenshot");

    ::testing::internal::CaptureStderr();
    app.RegisterGlobalShortcuts();
    app.attachedWindow = platform::Window{400, "Stand-in", 40};
    app.gameInFront = true;
    app.UpdateHotkeys();
    // With the update above, the game comes to the front four times, yet each warning may appear
    // only once.
    for (int round = 0; round < 3; ++round) FocusAwayAndBack();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Shown(), (std::vector<std::string>{effects, screenshot, beforeAfter}));
    for (const std::string& sentence : {effects, screenshot, beforeAfter})
        EXPECT_EQ(Count(log, sentence), 1) << sentence;

    // New keys that another program holds too are refused, and every action keeps its own.
    ShortcutKeys keys;
    // Indexes follow ShortcutTable: 1 turns effects on or off, 3 takes a screenshot and 4 takes
    // the before-and-after one.
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = app.settings.*ShortcutTable[i].shortcut;
    ShortcutKeys held = keys;
    ASSERT_TRUE(ParseShortcut("Ctrl+F11", held[3]));
    std::string error;
    EXPECT_FALSE(app.ValidateShortcuts(held, error));
    EXPECT_EQ(error, "Ctrl+F11 is used by another program.");
    // XK_Next is Page Down, in a row that the refused set left alone. The second client finding it
    // taken shows that the app's grabs survived the trial.
    EXPECT_TRUE(Taken(XK_Next, ControlMask)) << "Ctrl+PageDown went with the refusal";
    EXPECT_EQ(Shown(), (std::vector<std::string>{effects, screenshot, beforeAfter}));

    // Free keys for two of the three actions, while the third's keys are still held.
    ASSERT_TRUE(ParseShortcut("Ctrl+Shift+E", keys[1]));
    ASSERT_TRUE(ParseShortcut("Ctrl+Shift+S", keys[3]));
    // keys[4] is still Ctrl+F10, which xfwm4 holds, but keys that did not change don't make the
    // set fail.
    ASSERT_TRUE(app.ValidateShortcuts(keys, error)) << error;
    EXPECT_EQ(Shown(), std::vector<std::string>{beforeAfter});

    // Ctrl+F10 is still held, and named no more.
    ::testing::internal::CaptureStderr();
    FocusAwayAndBack();
    EXPECT_EQ(Count(::testing::internal::GetCapturedStderr(), "is used by another program"), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{beforeAfter});

    // Keys changed while the game is behind another window were never tried: the warning named
    // the old ones.
    app.gameInFront = false;
    app.UpdateHotkeys();
    // Empty keys replace Ctrl+F10, so the last warning has to go although the game is not in
    // front.
    keys[4] = {};
    ASSERT_TRUE(app.ValidateShortcuts(keys, error)) << error;
    // front() runs only when the check fails, so never on an empty list.
    EXPECT_TRUE(Shown().empty()) << Shown().front();
}

}  // namespace
