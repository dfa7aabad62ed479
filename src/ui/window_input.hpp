#pragma once

// One ImGui context per window, fed from GLFW. The window's GLFW user pointer leads its
// callbacks to its own record, so each window's keys, characters, buttons and scrolling reach
// its own context whichever context is current. Main thread only.

#include <imgui.h>

#include <cfloat>

#include <utility>
#include <vector>

struct GLFWwindow;
struct GLFWcursor;

namespace ui {

struct WindowInput {
    GLFWwindow* Window = nullptr;  // not owned
    ImGuiContext* Context = nullptr;
    double LastTime = 0;
    bool CursorInside = false;
    // Buttons pressed since the last frame: a press and release between two frames still
    // counts as a click.
    bool JustPressed[5] = {};
    // Buttons let go after the pointer moved since the last frame: the next frame still sees
    // them down, at the place they were let go, so that a drag ends where the pointer did.
    bool HeldDown[5] = {};
    ImVec2 HeldAt;
    // The pointer's place as its events tell it, now and when the last frame began.
    ImVec2 PointerAt = ImVec2(-FLT_MAX, -FLT_MAX);
    ImVec2 FramePointer = ImVec2(-FLT_MAX, -FLT_MAX);
    // Likewise keys: pressed since the last frame, released before a frame saw them (up at the
    // next frame but one), and those to let go at the next frame.
    std::vector<int> FreshKeys;
    std::vector<int> HeldOverKeys;
    std::vector<int> KeysToRelease;
    // The GLFW modifier bits of each key's last press: a quick Ctrl+F11 has let go of Ctrl
    // before the frame that sees F11.
    std::vector<std::pair<int, int>> PressModifiers;
    GLFWcursor* Cursors[ImGuiMouseCursor_COUNT] = {};
};

// Makes the window's context (current afterwards) and takes the window's callbacks and user
// pointer. The record must stay at its address until DetachWindowInput.
void AttachWindowInput(WindowInput& input, GLFWwindow* window);
// Gives the callbacks back, forgets the kit state and destroys the context.
void DetachWindowInput(WindowInput& input);
// The GLFW modifier bits (GLFW_MOD_*) held when the key was last pressed in the window; 0 when
// it was not pressed there.
int ModifiersAtPress(GLFWwindow* window, int key);
// Makes the window's context current, hands it the window's size, time, mouse and cursor
// shape, and starts an ImGui frame.
void BeginWindowFrame(WindowInput& input);

}  // namespace ui
