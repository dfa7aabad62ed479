/*
 * Gathers GLFW input as events arrive and hands it to ImGui frame by frame. Keys, characters and
 * scrolling go straight into the window's ImGuiIO, while mouse buttons and pointer positions wait
 * in the WindowInput record. BeginWindowFrame sets the size and time, runs UpdateKeys and
 * UpdateMouse, then starts the ImGui frame, so an event has to be polled before that call to count
 * in it. ImGui compares one frame's state with the last, so quick taps and late releases are
 * stretched over a frame that would otherwise miss them. AttachWindowInput comes first and
 * DetachWindowInput last, while the GLFW window still exists.
 */
#include "ui/window_input.hpp"

#include "ui/imgui_keys.hpp"
#include "ui/kit_state.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cfloat>

namespace ui {

namespace {

constexpr double FallbackFrameTime = 1.0 / 60.0;

// GLFW 3.3 has no diagonal, all-way or not-allowed cursors: those show the arrow.
constexpr int CursorShapes[ImGuiMouseCursor_COUNT] = {
    GLFW_ARROW_CURSOR,    // Arrow
    GLFW_IBEAM_CURSOR,    // TextInput
    GLFW_ARROW_CURSOR,    // ResizeAll
    GLFW_VRESIZE_CURSOR,  // ResizeNS
    GLFW_HRESIZE_CURSOR,  // ResizeEW
    GLFW_ARROW_CURSOR,    // ResizeNESW
    GLFW_ARROW_CURSOR,    // ResizeNWSE
    GLFW_HAND_CURSOR,     // Hand
    GLFW_ARROW_CURSOR,    // NotAllowed
};

// Runs the callback's work on the window's own context.
template <typename Work>
void OnWindow(GLFWwindow* window, Work work)
{
    auto* input = static_cast<WindowInput*>(glfwGetWindowUserPointer(window));
    // A window without an attached record has no context to feed, so its event is dropped.
    if (!input || !input->Context) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(input->Context);
    work(*input, ImGui::GetIO());
    // The event may arrive while another window's context is current. Without putting that one
    // back, the caller's next ImGui calls would land in this window.
    ImGui::SetCurrentContext(previous);
}

bool Contains(const std::vector<int>& keys, int key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A key has one entry, overwritten at each press and kept after the release, so the list grows
// only with the number of different keys pressed.
void NotePressModifiers(WindowInput& input, int key, int modifiers)
{
    for (auto& [pressed, held] : input.PressModifiers) {
        if (pressed != key) continue;
        held = modifiers;
        return;
    }
    input.PressModifiers.emplace_back(key, modifiers);
}

void KeyCallback(GLFWwindow* window, int glfwKey, int, int action, int modifiers)
{
    // A held key simply stays down, and ImGui times its own repeats from that. Without this return
    // a repeat would reach the release branches below, which take whatever isn't a press.
    if (action == GLFW_REPEAT) return;
    OnWindow(window, [&](WindowInput& input, ImGuiIO& io) {
        const int key = platform::KeyFromGlfwKey(glfwKey);
        if (action == GLFW_PRESS) {
            SetKeyDown(io, key, true);
            input.FreshKeys.push_back(key);
            NotePressModifiers(input, key, modifiers);
        } else if (Contains(input.FreshKeys, key)) {
            // A tap between two frames: the next frame still sees it down.
            input.HeldOverKeys.push_back(key);
        } else {
            SetKeyDown(io, key, false);
        }
    });
}

// Lets go of the taps the last frame saw; the taps since then go at the next frame.
void UpdateKeys(WindowInput& input, ImGuiIO& io)
{
    // Example: F11 is pressed and released between frames 1 and 2. Frame 2 moves it from
    // HeldOverKeys to KeysToRelease and ImGui sees it down; frame 3 releases it here. The release
    // must come before the move, or the tap would be let go in the frame meant to see it.
    for (int key : input.KeysToRelease) SetKeyDown(io, key, false);
    input.KeysToRelease = std::move(input.HeldOverKeys);
    input.HeldOverKeys.clear();
    input.FreshKeys.clear();
}

void CharCallback(GLFWwindow* window, unsigned int character)
{
    OnWindow(window, [&](WindowInput&, ImGuiIO& io) { io.AddInputCharacter(character); });
}

void MouseButtonCallback(GLFWwindow* window, int button, int action, int)
{
    OnWindow(window, [&](WindowInput& input, ImGuiIO&) {
        // GLFW reports up to eight buttons, but the record's arrays and ImGui's hold five.
        if (button < 0 || button >= 5) return;
        if (action == GLFW_PRESS) {
            input.JustPressed[button] = true;
        } else if (input.PointerAt.x != input.FramePointer.x || input.PointerAt.y != input.FramePointer.y) {
            // Example: the last frame saw the pointer at 10, and it moved to 50 before the
            // release. The next frame reports the button down at 50 and the one after reports it
            // up. Without a move nothing is stored, and polling shows the release at once.
            input.HeldDown[button] = true;
            input.HeldAt = input.PointerAt;
        }
    });
}

void CursorPosCallback(GLFWwindow* window, double x, double y)
{
    OnWindow(window, [&](WindowInput& input, ImGuiIO&) {
        input.PointerAt = ImVec2(static_cast<float>(x), static_cast<float>(y));
    });
}

void ScrollCallback(GLFWwindow* window, double x, double y)
{
    OnWindow(window, [&](WindowInput&, ImGuiIO& io) {
        // Added rather than assigned, since several scroll events can arrive before one frame;
        // ImGui zeroes the wheel when a frame ends.
        io.MouseWheelH += static_cast<float>(x);
        io.MouseWheel += static_cast<float>(y);
    });
}

void CursorEnterCallback(GLFWwindow* window, int entered)
{
    OnWindow(window, [&](WindowInput& input, ImGuiIO&) { input.CursorInside = entered != 0; });
}

void FocusCallback(GLFWwindow* window, int focused)
{
    // Keys released while another window had the focus would stay held otherwise.
    OnWindow(window, [&](WindowInput&, ImGuiIO& io) {
        if (focused) return;
        // Mouse buttons need no clearing here, because UpdateMouse polls them every frame.
        for (bool& key : io.KeysDown) key = false;
        io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
    });
}

const char* GetClipboard(void* window)
{
    return glfwGetClipboardString(static_cast<GLFWwindow*>(window));
}

void SetClipboard(void* window, const char* text)
{
    glfwSetClipboardString(static_cast<GLFWwindow*>(window), text);
}

void UpdateMouse(WindowInput& input, ImGuiIO& io)
{
    bool held = false;
    for (int button = 0; button < 5; ++button) {
        held = held || input.HeldDown[button];
        // The two flags cover what happened between frames and the poll covers a button still
        // held. Clearing the flags right after makes each count for one frame only.
        io.MouseDown[button] = input.JustPressed[button] || input.HeldDown[button] ||
                               glfwGetMouseButton(input.Window, button) == GLFW_PRESS;
        input.JustPressed[button] = input.HeldDown[button] = false;
    }
    // This is ImGui's value for no mouse at all; it stays when the pointer is outside an unfocused
    // window. With the focus the position is still read outside, so a drag can leave the window.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    if (held) {
        io.MousePos = input.HeldAt;
    } else if (input.CursorInside || glfwGetWindowAttrib(input.Window, GLFW_FOCUSED)) {
        double x = 0;
        double y = 0;
        glfwGetCursorPos(input.Window, &x, &y);
        io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
    }
    // Must stay above the early returns below, or later releases would be compared with an old
    // position.
    input.FramePointer = input.PointerAt;
    if ((io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) != 0) return;
    // This is the shape the previous frame's widgets asked for. NewFrame resets it to the arrow,
    // so it has to be read before that.
    const ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
    if (io.MouseDrawCursor || cursor == ImGuiMouseCursor_None) {
        glfwSetInputMode(input.Window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
        return;
    }
    // A shape the system couldn't create falls back to the arrow, and if that is null too, GLFW
    // shows its default cursor.
    glfwSetCursor(input.Window, input.Cursors[cursor] ? input.Cursors[cursor] : input.Cursors[ImGuiMouseCursor_Arrow]);
    glfwSetInputMode(input.Window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

}  // namespace

void AttachWindowInput(WindowInput& input, GLFWwindow* window)
{
    input.Window = window;
    input.Context = ImGui::CreateContext();
    ImGui::SetCurrentContext(input.Context);
    ImGuiIO& io = ImGui::GetIO();
    // Keeps ImGui from saving window positions to a file of its own.
    io.IniFilename = nullptr;
    io.BackendPlatformName = "corvanta_glfw";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    io.BackendRendererName = "corvanta_vulkan";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.ClipboardUserData = window;
    io.GetClipboardTextFn = GetClipboard;
    io.SetClipboardTextFn = SetClipboard;
    MapImGuiKeys(io);
    for (int cursor = 0; cursor < ImGuiMouseCursor_COUNT; ++cursor) {
        // Shapes that repeat in the table still get a cursor object each, so detaching can destroy
        // every slot without destroying one twice.
        input.Cursors[cursor] = glfwCreateStandardCursor(CursorShapes[cursor]);
    }
    input.LastTime = glfwGetTime();

    glfwSetWindowUserPointer(window, &input);
    glfwSetKeyCallback(window, KeyCallback);
    glfwSetCharCallback(window, CharCallback);
    glfwSetMouseButtonCallback(window, MouseButtonCallback);
    glfwSetCursorPosCallback(window, CursorPosCallback);
    glfwSetScrollCallback(window, ScrollCallback);
    glfwSetCursorEnterCallback(window, CursorEnterCallback);
    glfwSetWindowFocusCallback(window, FocusCallback);
}

void DetachWindowInput(WindowInput& input)
{
    // Makes a second call, or one without an attach, do nothing.
    if (!input.Context) return;
    glfwSetKeyCallback(input.Window, nullptr);
    glfwSetCharCallback(input.Window, nullptr);
    glfwSetMouseButtonCallback(input.Window, nullptr);
    glfwSetCursorPosCallback(input.Window, nullptr);
    glfwSetScrollCallback(input.Window, nullptr);
    glfwSetCursorEnterCallback(input.Window, nullptr);
    glfwSetWindowFocusCallback(input.Window, nullptr);
    glfwSetWindowUserPointer(input.Window, nullptr);
    for (GLFWcursor*& cursor : input.Cursors) {
        if (cursor) glfwDestroyCursor(cursor);
        cursor = nullptr;
    }
    // The kit state is looked up by context, so it goes while the context still exists.
    ForgetKitState(input.Context);
    // Another window's context stays current if it was.
    if (ImGui::GetCurrentContext() == input.Context) ImGui::SetCurrentContext(nullptr);
    ImGui::DestroyContext(input.Context);
    input.Context = nullptr;
}

// The key is numbered as KeyFromGlfwKey returns it, not as GLFW does, because that is what
// KeyCallback stores.
int ModifiersAtPress(GLFWwindow* window, int key)
{
    const auto* input = static_cast<const WindowInput*>(glfwGetWindowUserPointer(window));
    if (input == nullptr) return 0;
    for (const auto& [pressed, held] : input->PressModifiers)
        if (pressed == key) return held;
    return 0;
}

void BeginWindowFrame(WindowInput& input)
{
    ImGui::SetCurrentContext(input.Context);
    ImGuiIO& io = ImGui::GetIO();
    int width = 0;
    int height = 0;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    glfwGetWindowSize(input.Window, &width, &height);
    glfwGetFramebufferSize(input.Window, &framebufferWidth, &framebufferHeight);
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // A minimised window can have size zero. The scale then keeps its last value instead of
    // dividing by zero. Otherwise a 1280 wide window with a 2560 wide framebuffer gives 2.
    if (width > 0 && height > 0) {
        io.DisplayFramebufferScale = ImVec2(static_cast<float>(framebufferWidth) / static_cast<float>(width),
                                            static_cast<float>(framebufferHeight) / static_cast<float>(height));
    }
    const double now = glfwGetTime();
    // ImGui requires a step above zero, so two frames at the same clock reading count as a
    // sixtieth of a second.
    io.DeltaTime = static_cast<float>(now > input.LastTime ? now - input.LastTime : FallbackFrameTime);
    input.LastTime = now;
    UpdateKeys(input, io);
    UpdateMouse(input, io);
    ImGui::NewFrame();
}

}  // namespace ui
