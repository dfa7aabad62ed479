/*
 * Translates the program's key numbers into indexes of ImGui's KeysDown array. MapImGuiKeys tells
 * ImGui once where its own keys lie, and SetKeyDown then records presses and releases under the
 * same indexes, so both must go through KeyIndex.
 */
#include "ui/imgui_keys.hpp"

namespace ui {

namespace {

namespace k = shortcut_key;

struct KeyMapEntry {
    ImGuiKey Slot;
    int Key;
};

// The letters rely on consecutive key numbers from A: V is A + 21.
constexpr KeyMapEntry KeyMap[] = {
    {ImGuiKey_Tab, k::Tab},
    {ImGuiKey_LeftArrow, k::LeftArrow},
    {ImGuiKey_RightArrow, k::RightArrow},
    {ImGuiKey_UpArrow, k::UpArrow},
    {ImGuiKey_DownArrow, k::DownArrow},
    {ImGuiKey_PageUp, k::PageUp},
    {ImGuiKey_PageDown, k::PageDown},
    {ImGuiKey_Home, k::Home},
    {ImGuiKey_End, k::End},
    {ImGuiKey_Insert, k::Insert},
    {ImGuiKey_Delete, k::Delete},
    {ImGuiKey_Backspace, k::Backspace},
    {ImGuiKey_Space, k::Space},
    {ImGuiKey_Enter, k::Enter},
    {ImGuiKey_Escape, k::Escape},
    {ImGuiKey_KeyPadEnter, k::KeypadEnter},
    {ImGuiKey_A, k::A},
    {ImGuiKey_C, k::A + 2},
    {ImGuiKey_V, k::A + 21},
    {ImGuiKey_X, k::A + 23},
    {ImGuiKey_Y, k::A + 24},
    {ImGuiKey_Z, k::A + 25},
};

// Both numbers must be ones KeyIndex accepts, since its results index the array directly.
bool Held(const ImGuiIO& io, int left, int right)
{
    return io.KeysDown[KeyIndex(left)] || io.KeysDown[KeyIndex(right)];
}

}  // namespace

int KeyIndex(int key)
{
    const int index = key - FirstKey;
    constexpr int count = sizeof(ImGuiIO::KeysDown) / sizeof(bool);
    return index >= 0 && index < count ? index : -1;
}

void MapImGuiKeys(ImGuiIO& io)
{
    for (const KeyMapEntry& entry : KeyMap) io.KeyMap[entry.Slot] = KeyIndex(entry.Key);
}

void SetKeyDown(ImGuiIO& io, int key, bool down)
{
    const int index = KeyIndex(key);
    if (index < 0) return;
    io.KeysDown[index] = down;
    // Worked out after the key is stored and from both sides, so releasing left Ctrl while right
    // Ctrl is held keeps KeyCtrl set.
    io.KeyCtrl = Held(io, k::LeftCtrl, k::RightCtrl);
    io.KeyShift = Held(io, k::LeftShift, k::RightShift);
    io.KeyAlt = Held(io, k::LeftAlt, k::RightAlt);
    io.KeySuper = Held(io, k::LeftSuper, k::RightSuper);
}

}  // namespace ui
