/*
 * Checks global hotkeys and the keyboard reading against an X server, with keys pressed through
 * the session fixture. Registered hotkeys report to a callback that appends each press and release
 * to a list. Tests wait until enough events have come, settle, and then compare the whole list, so
 * an event too many fails as well as a missing one. A second connection, user_, also plays another
 * program that competes for the same key grabs.
 */
#include <gtest/gtest.h>

#include "platform/hotkeys.hpp"

#include <X11/keysym.h>

#include <algorithm>
#include <vector>

#include "platform/hotkey_book.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform_session.hpp"

namespace {

using platform::HotkeyEvent;
namespace k = shortcut_key;

// The function keys are numbered in a row, so F1 + 7 is F8 and F1 + 8, used further down, is F9.
constexpr Shortcut CtrlF8{ModifierCtrl, k::F1 + 7};

class HotkeysTest : public testing_support::PlatformSession {
protected:
    void SetUp() override
    {
        PlatformSession::SetUp();
        platform::SetHotkeyCallback([this](int32_t id, bool pressed) { events_.push_back({id, pressed}); });
    }

    void TapCtrlF8()
    {
        Key(XK_Control_L, true);
        Key(XK_F8, true);
        Key(XK_F8, false);
        Key(XK_Control_L, false);
    }

    // Waits for at least that many events since the test began, as the list is not cleared between
    // steps: a second tap has to wait for 4, not 2.
    bool EventsReach(size_t count)
    {
        return LoopUntil([&] { return events_.size() >= count; });
    }

    std::vector<HotkeyEvent> events_;
};

TEST_F(HotkeysTest, ATypedShortcutGivesExactlyOnePressAndOneRelease)
{
    ASSERT_TRUE(platform::RegisterHotkey(7, CtrlF8));
    TapCtrlF8();
    ASSERT_TRUE(EventsReach(2));
    Settle();
    EXPECT_EQ(events_, (std::vector<HotkeyEvent>{{7, true}, {7, false}}));

    // Caps Lock and Num Lock on must not hide the shortcut.
    Key(XK_Caps_Lock, true);
    Key(XK_Caps_Lock, false);
    Key(XK_Num_Lock, true);
    Key(XK_Num_Lock, false);
    // Both locks are on now. X counts them as modifiers and matches a grab's modifiers exactly, so
    // a grab for Ctrl alone would miss this tap.
    TapCtrlF8();
    Key(XK_Caps_Lock, true);
    Key(XK_Caps_Lock, false);
    Key(XK_Num_Lock, true);
    Key(XK_Num_Lock, false);
    ASSERT_TRUE(EventsReach(4));
    Settle();
    EXPECT_EQ(events_, (std::vector<HotkeyEvent>{{7, true}, {7, false}, {7, true}, {7, false}}));
}

TEST_F(HotkeysTest, AHeldKeyGivesOnePressAndItsReleaseWhateverTheModifiersDo)
{
    ASSERT_TRUE(platform::RegisterHotkey(7, CtrlF8));
    Key(XK_Control_L, true);
    Key(XK_F8, true);
    ASSERT_TRUE(EventsReach(1));
    // Ctrl goes up while F8 is still held. The hotkey must stay pressed until F8 itself is
    // released.
    Key(XK_Control_L, false);
    for (int repeat = 0; repeat < 5; ++repeat) {
        Key(XK_F8, true);  // what the keyboard's auto-repeat sends
        Settle();
    }
    EXPECT_EQ(events_, (std::vector<HotkeyEvent>{{7, true}}));
    Key(XK_F8, false);
    ASSERT_TRUE(EventsReach(2));
    Settle();
    EXPECT_EQ(events_, (std::vector<HotkeyEvent>{{7, true}, {7, false}}));
}

TEST_F(HotkeysTest, CtrlEnterIsRefusedBeforeAnyRequestToTheServer)
{
    Display* display = platform::x11::MainDisplay();
    // The serial number that the next request on this connection will get. If it is unchanged
    // after the call, nothing was sent.
    const unsigned long next = NextRequest(display);
    EXPECT_FALSE(platform::RegisterHotkey(3, {ModifierCtrl, k::Enter}));
    EXPECT_EQ(NextRequest(display), next);
    EXPECT_EQ(platform::UnregisterHotkey(3), 0);
}

TEST_F(HotkeysTest, ACombinationAnotherProgramHoldsIsRefusedUntilItLetsGo)
{
    const Window root = DefaultRootWindow(user_);
    const int f9 = XKeysymToKeycode(user_, XK_F9);
    XGrabKey(user_, f9, ControlMask, root, False, GrabModeAsync, GrabModeAsync);
    // The server must have the grab before the program asks for the same one over its own
    // connection, or either could come first.
    XSync(user_, False);
    EXPECT_FALSE(platform::RegisterHotkey(4, {ModifierCtrl, k::F1 + 8}));
    EXPECT_EQ(platform::UnregisterHotkey(4), 0);
    // A grab belongs to a key together with its modifiers, so Ctrl+Shift+F9 is still free.
    EXPECT_TRUE(platform::RegisterHotkey(5, {ModifierCtrl | ModifierShift, k::F1 + 8}));

    XUngrabKey(user_, f9, ControlMask, root);
    XSync(user_, False);
    EXPECT_TRUE(platform::RegisterHotkey(4, {ModifierCtrl, k::F1 + 8}));
    // Our own second registration of one combination is refused too, as it would share the grab.
    EXPECT_FALSE(platform::RegisterHotkey(6, {ModifierCtrl, k::F1 + 8}));
}

TEST_F(HotkeysTest, RegisteringAnIdAgainGivesItsOldCombinationBack)
{
    ASSERT_TRUE(platform::RegisterHotkey(7, CtrlF8));
    ASSERT_TRUE(platform::RegisterHotkey(7, {ModifierAlt, k::Home}));
    const int f8 = XKeysymToKeycode(user_, XK_F8);
    {
        platform::x11::XErrorTrap trap(user_);
        // This succeeds only if the program gave up its grab of Ctrl+F8 when id 7 moved to
        // Alt+Home; otherwise the server answers BadAccess.
        XGrabKey(user_, f8, ControlMask, DefaultRootWindow(user_), False, GrabModeAsync, GrabModeAsync);
        EXPECT_EQ(trap.Sync(), Success);
        XUngrabKey(user_, f8, ControlMask, DefaultRootWindow(user_));
    }

    Key(XK_Alt_L, true);
    Key(XK_Home, true);
    Key(XK_Home, false);
    Key(XK_Alt_L, false);
    ASSERT_TRUE(EventsReach(2));
    EXPECT_EQ(events_, (std::vector<HotkeyEvent>{{7, true}, {7, false}}));
}

TEST_F(HotkeysTest, TheKeyboardStateShowsHeldKeysAndButtonsByVirtualKey)
{
    Key(XK_Shift_R, true);
    Key(XK_a, true);
    Key(XK_KP_Home, true);
    Button(1, true);
    Button(8, true);
    uint8_t keys[256] = {}, mouse[5] = {};
    platform::ReadKeyboardState(keys, mouse);
    // Everything is released before the comparison, so that the second reading below finds nothing
    // held.
    Button(8, false);
    Button(1, false);
    Key(XK_KP_Home, false);
    Key(XK_a, false);
    Key(XK_Shift_R, false);

    std::vector<int> down;
    for (int key = 0; key < 256; ++key)
        if (keys[key] != 0) down.push_back(key);
    // In order: left button, first side button, Shift, A, keypad 7 and right Shift. Right Shift
    // thus shows twice, under the general code 0x10 and its own 0xA1, and XK_KP_Home is the
    // keypad's 7 key.
    EXPECT_EQ(down, (std::vector<int>{0x01, 0x05, 0x10, 0x41, 0x67, 0xA1}));
    // X numbers the first side button 8, as 4 to 7 are used for scrolling; here it is at index 3.
    EXPECT_EQ(std::vector<int>(mouse, mouse + 5), (std::vector<int>{1, 0, 0, 1, 0}));

    // The arrays still hold the first reading, so this also checks that keys no longer held are
    // written back to 0.
    platform::ReadKeyboardState(keys, mouse);
    EXPECT_EQ(std::count(keys, keys + 256, 1) + std::count(mouse, mouse + 5, 1), 0);
}

}  // namespace
