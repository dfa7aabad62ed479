/*
 * Grabs shortcuts on the root window, turns their key events into callbacks, and reads the state
 * of the whole keyboard and mouse. x11::StartHotkeys has to come first, as RegisterHotkey refuses
 * without a display. HandleHotkeyEvent queues the ids of pressed hotkeys in the book, and
 * PollHotkeys turns that queue and the current key state into calls of the callback. All of it
 * shares one global state without a lock, so the calls belong on one thread.
 */
#include "platform/hotkeys.hpp"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <vector>

#include "platform/hotkey_book.hpp"
#include "platform/x11/x11_error_trap.hpp"
#include "platform/x11/x11_platform_events.hpp"

namespace platform {

namespace {

// Virtual keys that stand for either side of a modifier, as Windows reports them.
constexpr int VkShift = 0x10, VkControl = 0x11, VkMenu = 0x12;
// The right-hand key of each pair is one higher, which ReadKeyboardState relies on: 0xA0 is left
// Shift, 0xA1 right Shift.
constexpr int VkLeftShift = 0xA0, VkLeftControl = 0xA2, VkLeftMenu = 0xA4;
constexpr int VkLeftButton = 0x01, VkRightButton = 0x02, VkMiddleButton = 0x04, VkExtraButton1 = 0x05,
              VkExtraButton2 = 0x06;

struct Hotkeys {
    // Borrowed, not owned. It is null before StartHotkeys and after StopHotkeys, and the functions
    // below take null to mean that hotkeys are off.
    Display* display = nullptr;
    Window root = 0;
    HotkeyBook book;
    std::function<void(int32_t, bool)> callback;
    // Which modifier bits the keyboard puts Alt, Super and Num Lock on.
    unsigned altMask = Mod1Mask;
    unsigned superMask = Mod4Mask;
    unsigned numLockMask = 0;
    // 0 marks a keycode with no virtual key; ReadKeyboardState skips those.
    std::array<uint8_t, 256> virtualKeyOfKeycode{};
    // The pointer device whose buttons the keyboard state reports; 0 without XInput 2, whose
    // absence leaves only the core protocol's three main buttons.
    int pointer = 0;
    // Grabbed keys pressed and not yet released: a further press of one is the key repeating.
    std::bitset<256> down;
};

Hotkeys hotkeys;

KeySym KeysymAt(Display* display, unsigned keycode, int level)
{
    // Looks at the first keyboard group only; level 0 is the plain symbol, level 1 the shifted
    // one.
    return XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, level);
}

void ReadModifierMasks(Display* display)
{
    // Back to the usual masks first, so that they hold when the server gives no map or the map
    // names no such key.
    hotkeys.altMask = Mod1Mask;
    hotkeys.superMask = Mod4Mask;
    hotkeys.numLockMask = 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (map == nullptr) return;
    // Only Mod1 to Mod5 can carry them; Shift, Lock and Control are fixed.
    for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            // The map is a table with one row of max_keypermod keycodes per modifier, 0 filling
            // unused places. With four per row, Mod2 (index 4) starts at entry 16, and its mask is
            // 1 << 4.
            const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
            if (keycode == 0) continue;
            const KeySym keysym = KeysymAt(display, keycode, 0);
            const unsigned mask = 1u << modifier;
            if (keysym == XK_Num_Lock) hotkeys.numLockMask = mask;
            if (keysym == XK_Alt_L || keysym == XK_Alt_R || keysym == XK_Meta_L) hotkeys.altMask = mask;
            if (keysym == XK_Super_L || keysym == XK_Super_R) hotkeys.superMask = mask;
        }
    }
    XFreeModifiermap(map);
}

void ReadKeyboardMapping(Display* display)
{
    ReadModifierMasks(display);
    int first = 0, last = 0;
    XDisplayKeycodes(display, &first, &last);
    // Cleared first, so that no keycode keeps a virtual key from an earlier mapping.
    hotkeys.virtualKeyOfKeycode.fill(0);
    for (int keycode = first; keycode <= last && keycode < 256; ++keycode) {
        // Keypad keys name their digit on the second level (the first is Home, End...).
        int virtualKey = VirtualKeyFromKeysym(KeysymAt(display, keycode, 0));
        if (virtualKey == 0) virtualKey = VirtualKeyFromKeysym(KeysymAt(display, keycode, 1));
        hotkeys.virtualKeyOfKeycode[keycode] = static_cast<uint8_t>(virtualKey);
    }
}

unsigned NativeModifiers(int modifiers)
{
    unsigned mask = 0;
    if ((modifiers & ModifierCtrl) != 0) mask |= ControlMask;
    if ((modifiers & ModifierAlt) != 0) mask |= hotkeys.altMask;
    if ((modifiers & ModifierShift) != 0) mask |= ShiftMask;
    if ((modifiers & ModifierWin) != 0) mask |= hotkeys.superMask;
    return mask;
}

// A grab matches the modifier state exactly, so Caps Lock and Num Lock get grabs of their own.
std::vector<unsigned> LockVariants()
{
    // With Num Lock on Mod2 (16) and Caps Lock at 2, the variants are 0, 2, 16 and 18, so Ctrl (4)
    // is grabbed as 4, 6, 20 and 22. Without a Num Lock mask the first two are enough, and the
    // others would only repeat them.
    std::vector<unsigned> variants{0, LockMask};
    if (hotkeys.numLockMask != 0) {
        variants.push_back(hotkeys.numLockMask);
        variants.push_back(LockMask | hotkeys.numLockMask);
    }
    return variants;
}

void Ungrab(unsigned keycode, unsigned modifiers)
{
    for (unsigned variant : LockVariants())
        XUngrabKey(hotkeys.display, static_cast<int>(keycode), modifiers | variant, hotkeys.root);
}

bool Grab(unsigned keycode, unsigned modifiers)
{
    // The grabs have no reply of their own, so a refusal shows only as an error once Sync has
    // waited for the server. One refused variant fails the whole combination.
    x11::XErrorTrap trap(hotkeys.display);
    for (unsigned variant : LockVariants())
        XGrabKey(hotkeys.display, static_cast<int>(keycode), modifiers | variant, hotkeys.root, False, GrabModeAsync,
                 GrabModeAsync);
    if (trap.Sync() == Success) return true;
    // BadAccess: another program holds the combination. Give back the variants that we did get.
    Ungrab(keycode, modifiers);
    return false;
}

bool InUse(unsigned keycode, unsigned modifiers)
{
    // The server lets one client grab the same combination twice, so it would not report this
    // clash. Two ids sharing a grab would also lose it together when one of them is unregistered.
    return std::any_of(hotkeys.book.registered.begin(), hotkeys.book.registered.end(), [&](const auto& entry) {
        return entry.second.nativeKey == keycode && entry.second.nativeModifiers == modifiers;
    });
}

unsigned ModifiersOfEvent(const XKeyEvent& event)
{
    const unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
    // Undoes the lock variants, so the result compares equal to the stored nativeModifiers.
    // LockMask and the mouse button bits are not among the relevant ones: Ctrl with Caps Lock and
    // Num Lock on Mod2 arrives as 22 and leaves 4.
    return event.state & relevant & ~hotkeys.numLockMask;
}

void OnKeyPress(const XKeyEvent& event)
{
    // The bitset has 256 places, and test throws beyond them.
    if (event.keycode >= 256) return;
    const bool repeat = hotkeys.down.test(event.keycode);
    hotkeys.down.set(event.keycode);
    if (repeat) return;
    const unsigned modifiers = ModifiersOfEvent(event);
    for (const auto& [id, hotkey] : hotkeys.book.registered)
        if (hotkey.nativeKey == event.keycode && hotkey.nativeModifiers == modifiers)
            hotkeys.book.pressedQueue.push_back(id);
}

// Left, right, middle and the two extra buttons. The core protocol's pointer state stops at
// button 5; the extra buttons are 8 and 9, which only XInput 2 reports.
std::array<bool, 5> ReadMouseButtons(Display* display)
{
    // X counts the middle button as 2 and the right one as 3, while the result has right before
    // middle.
    constexpr int ButtonOfFlag[5] = {1, 3, 2, 8, 9};
    std::array<bool, 5> down{};
    Window root = 0, child = 0;
    if (hotkeys.pointer == 0) {
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned state = 0;
        XQueryPointer(display, hotkeys.root, &root, &child, &rootX, &rootY, &x, &y, &state);
        // Button1Mask is the lowest of consecutive bits, so the right button, number 3, is that
        // mask shifted by 2.
        for (int i = 0; i < 3; ++i) down[i] = (state & (Button1Mask << (ButtonOfFlag[i] - 1))) != 0;
        return down;
    }
    double rootX = 0, rootY = 0, x = 0, y = 0;
    XIButtonState buttons{};
    XIModifierState modifiers{};
    XIGroupState group{};
    XIQueryPointer(display, hotkeys.pointer, hotkeys.root, &root, &child, &rootX, &rootY, &x, &y, &buttons, &modifiers,
                   &group);
    if (buttons.mask == nullptr) return down;
    // mask_len counts bytes. A mask of one byte covers buttons 0 to 7, so button 8 is read only
    // from two bytes up and counts as released otherwise.
    for (int i = 0; i < 5; ++i)
        down[i] = ButtonOfFlag[i] < buttons.mask_len * 8 && XIMaskIsSet(buttons.mask, ButtonOfFlag[i]);
    XFree(buttons.mask);
    return down;
}

bool KeyDown(const char (&keymap)[32], unsigned keycode)
{
    // The keymap holds one bit per keycode, lowest bit first: keycode 38 is bit 6 of byte 4.
    return keycode < 256 && (keymap[keycode / 8] & (1 << (keycode % 8))) != 0;
}

}  // namespace

namespace x11 {

void StartHotkeys(Display* display)
{
    hotkeys.display = display;
    hotkeys.root = DefaultRootWindow(display);
    hotkeys.down.reset();
    // Without it a held key reports a release before every repeated press.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    ReadKeyboardMapping(display);
    // The version goes in as what this client asks for and comes back as what the server supports.
    // If the extension or that version is missing, pointer stays 0 and ReadMouseButtons takes the
    // core path.
    int opcode = 0, event = 0, error = 0, major = 2, minor = 0;
    hotkeys.pointer = 0;
    if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error) &&
        XIQueryVersion(display, &major, &minor) == Success)
        XIGetClientPointer(display, None, &hotkeys.pointer);
}

bool HandleHotkeyEvent(const XEvent& event)
{
    switch (event.type) {
    case KeyPress: OnKeyPress(event.xkey); return true;
    case KeyRelease:
        // Makes the next press count as a new one instead of a repeat.
        if (event.xkey.keycode < 256) hotkeys.down.reset(event.xkey.keycode);
        return true;
    case MappingNotify: {
        // A copy, because Xlib wants a pointer it may write through. Xlib's own tables are
        // refreshed before ours are read from them.
        XMappingEvent mapping = event.xmapping;
        XRefreshKeyboardMapping(&mapping);
        if (hotkeys.display != nullptr) ReadKeyboardMapping(hotkeys.display);
        return true;
    }
    default: return false;
    }
}

void StopHotkeys()
{
    // UnregisterHotkey erases from the map, which would invalidate an iterator over it, so the ids
    // are collected first. The display is cleared last because the ungrabs need it.
    std::vector<int> ids;
    for (const auto& entry : hotkeys.book.registered) ids.push_back(entry.first);
    for (int id : ids) UnregisterHotkey(id);
    hotkeys.book.pressedQueue.clear();
    hotkeys.display = nullptr;
}

}  // namespace x11

bool RegisterHotkey(int32_t id, const Shortcut& shortcut)
{
    // The id's old hotkey goes first, so a failed registration leaves the id with none.
    UnregisterHotkey(id);
    const int virtualKey = HotkeyVirtualKey(shortcut.key);
    if (virtualKey == 0 || hotkeys.display == nullptr) return false;
    const unsigned keycode = XKeysymToKeycode(hotkeys.display, HotkeyKeysym(shortcut.key));
    const unsigned modifiers = NativeModifiers(shortcut.modifiers);
    // XKeysymToKeycode gives 0 for a key the keyboard lacks, and to XGrabKey 0 means AnyKey, which
    // would take every key with these modifiers.
    const bool grabbed = keycode != 0 && !InUse(keycode, modifiers) && Grab(keycode, modifiers);
    // Keeps the keycode and mask the grab was made with, so UnregisterHotkey names the same
    // combination without translating the shortcut again.
    if (grabbed) hotkeys.book.registered[id] = {virtualKey, keycode, modifiers, false};
    // Waiting for a reply can move events from the socket into Xlib's queue, where a wait on the
    // socket alone would not notice them. The other functions here that make round trips end with
    // the same call.
    x11::WakeForQueuedEvents();
    return grabbed;
}

int UnregisterHotkey(int32_t id)
{
    auto found = hotkeys.book.registered.find(id);
    if (found == hotkeys.book.registered.end()) return 0;
    // Copied, because erasing the entry destroys the original.
    const RegisteredHotkey hotkey = found->second;
    hotkeys.book.registered.erase(found);
    if (hotkeys.display == nullptr) return 0;
    // Its release may never reach us once the grab is gone.
    hotkeys.down.reset(hotkey.nativeKey);
    x11::XErrorTrap trap(hotkeys.display);
    Ungrab(hotkey.nativeKey, hotkey.nativeModifiers);
    // 1 is returned only for a hotkey that was registered and whose ungrab raised no error.
    const bool released = trap.Sync() == Success;
    x11::WakeForQueuedEvents();
    return released ? 1 : 0;
}

void SetHotkeyCallback(std::function<void(int32_t id, bool pressed)> callback)
{
    hotkeys.callback = std::move(callback);
}

void PollHotkeys()
{
    x11::DispatchPlatformEvents();
    char keymap[32] = {};
    bool keymapRead = false;
    const std::vector<HotkeyEvent> events = TakeHotkeyEvents(hotkeys.book, [&](const RegisteredHotkey& hotkey) {
        if (hotkeys.display == nullptr) return false;
        // Read at most once per poll, and only if the book asks about a key, so the hotkeys are
        // judged by one snapshot and an idle poll saves the round trip.
        if (!keymapRead) XQueryKeymap(hotkeys.display, keymap);
        keymapRead = true;
        return KeyDown(keymap, hotkey.nativeKey);
    });
    x11::WakeForQueuedEvents();
    // The callbacks run over a finished list, so one that registers or unregisters a hotkey does
    // not disturb this loop.
    for (const HotkeyEvent& event : events)
        if (hotkeys.callback) hotkeys.callback(event.id, event.pressed);
}

void ReadKeyboardState(uint8_t keys[256], uint8_t mouse[5])
{
    // Cleared before the display is checked, so without one the caller gets everything as
    // released.
    std::fill(keys, keys + 256, 0);
    std::fill(mouse, mouse + 5, 0);
    Display* display = hotkeys.display;
    if (display == nullptr) return;
    char keymap[32] = {};
    XQueryKeymap(display, keymap);
    for (unsigned keycode = 0; keycode < 256; ++keycode)
        if (KeyDown(keymap, keycode) && hotkeys.virtualKeyOfKeycode[keycode] != 0)
            keys[hotkeys.virtualKeyOfKeycode[keycode]] = 1;
    keys[VkShift] = keys[VkLeftShift] | keys[VkLeftShift + 1];
    keys[VkControl] = keys[VkLeftControl] | keys[VkLeftControl + 1];
    keys[VkMenu] = keys[VkLeftMenu] | keys[VkLeftMenu + 1];

    const std::array<bool, 5> buttons = ReadMouseButtons(display);
    const int virtualKeyOfButton[5] = {VkLeftButton, VkRightButton, VkMiddleButton, VkExtraButton1, VkExtraButton2};
    for (int i = 0; i < 5; ++i) {
        mouse[i] = buttons[i] ? 1 : 0;
        // Buttons are reported twice: by position in mouse and by virtual key in keys.
        keys[virtualKeyOfButton[i]] = mouse[i];
    }
    x11::WakeForQueuedEvents();
}

}  // namespace platform
