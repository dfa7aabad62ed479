#pragma once

// The launcher window's title bar as the launcher draws it: where the caption buttons, the drag
// area and the controls inside the title bar are, and which button the pointer is on. The
// launcher views write the rectangles every frame; the frame logic below answers hit tests and
// follows the caption buttons. All on the main thread.
//
// On X11 the window manager keeps drawing the launcher's frame, so the custom frame stays off
// and the launcher draws no caption buttons of its own; the logic is the same for a platform
// that lets the program draw its title bar.

#include <array>
#include <cstdint>
#include <vector>

struct GLFWwindow;

namespace platform {

// Client pixels; holds a point when left <= x < right and top <= y < bottom.
struct FrameRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    bool Contains(float x, float y) const { return left <= x && x < right && top <= y && y < bottom; }
};

enum CaptionButton : int32_t {
    kNoCaptionButton = 0,
    kMinimiseButton = 1,
    kMaximiseButton = 2,
    kCloseButton = 3,
};

struct LauncherFrame {
    bool customFrame = false;
    bool maximised = false;
    int32_t hoveredButton = kNoCaptionButton;
    int32_t pressedButton = kNoCaptionButton;
    float titleBarHeight = 0;                   // 52 times the interface scale
    std::array<FrameRect, 3> captionButtons{};  // minimise, maximise, close
    std::vector<FrameRect> noDragRects;         // controls drawn inside the title bar
};

// The process-wide record that the launcher views and the frame logic share.
LauncherFrame& TheLauncherFrame();

// What a point of the window is for the window system (these are the values Windows uses).
enum FrameHit : int {
    kHitClient = 1,
    kHitCaption = 2,
    kHitMinimise = 8,
    kHitMaximise = 9,
    kHitLeft = 10,
    kHitRight = 11,
    kHitTop = 12,
    kHitTopLeft = 13,
    kHitTopRight = 14,
    kHitClose = 20,
};

// The window system's own answer for a point (previous), made right for a window whose client
// area reaches its top edge: the top resize zone (frameThickness pixels high while not
// maximised), the caption buttons, the controls in the title bar and the drag area.
int LauncherHitTest(const LauncherFrame& frame, int previous, int clientX, int clientY, int frameThickness);

enum class CaptionCommand { Nothing, Minimise, Maximise, Restore, Close };

// The pointer moved over the non-client area, at a point that hit-tested as hit.
void CaptionPointerMoved(LauncherFrame& frame, int hit);
// A press (or double click) there; true when a caption button took it.
bool CaptionButtonDown(LauncherFrame& frame, int hit);
// A release there; the command to run when it ends a press on the same button. Nothing
// otherwise, and nothing when the hit is no caption button (then the system handles it).
CaptionCommand CaptionButtonUp(LauncherFrame& frame, int hit);
// The pointer moved in the client area or left the non-client area.
void CaptionPointerLeft(LauncherFrame& frame);

// Once, after the launcher window exists: here it keeps the window manager's frame and only
// records whether the window is maximised.
void CustomizeLauncherWindow(GLFWwindow* launcher);

}  // namespace platform
