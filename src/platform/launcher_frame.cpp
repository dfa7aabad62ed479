/*
 * Decides what each point of the launcher window is for the window system and follows the pointer
 * over the caption buttons. The views fill the shared LauncherFrame with rectangles;
 * LauncherHitTest reads them, and its result is what the pointer functions take as hit. A press is
 * remembered in the frame until a release on a button or the pointer's leaving clears it. While
 * customFrame is false, no button is hit, hovered or pressed.
 */
#include "platform/launcher_frame.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace platform {

namespace {

int32_t ButtonOfHit(int hit)
{
    switch (hit) {
    case kHitMinimise: return kMinimiseButton;
    case kHitMaximise: return kMaximiseButton;
    case kHitClose: return kCloseButton;
    default: return kNoCaptionButton;
    }
}

// In the order of LauncherFrame::captionButtons, whose index picks the entry.
constexpr int kButtonHits[3] = {kHitMinimise, kHitMaximise, kHitClose};

}  // namespace

LauncherFrame& TheLauncherFrame()
{
    static LauncherFrame frame;
    return frame;
}

int LauncherHitTest(const LauncherFrame& frame, int previous, int clientX, int clientY, int frameThickness)
{
    const bool inTopZone = !frame.maximised && clientY < frameThickness;
    // Non-client answers stand, except that a side border within the top zone becomes a corner,
    // for diagonal resizing.
    if (previous != kHitClient) {
        if (inTopZone && previous == kHitLeft) return kHitTopLeft;
        if (inTopZone && previous == kHitRight) return kHitTopRight;
        return previous;
    }
    // Comes before the buttons, so with a thickness of 8 a point at y = 5 over the close button
    // resizes; maximised, the same point closes.
    if (inTopZone) return kHitTop;
    const auto x = static_cast<float>(clientX);
    const auto y = static_cast<float>(clientY);
    if (frame.customFrame)
        for (size_t i = 0; i < frame.captionButtons.size(); ++i)
            if (frame.captionButtons[i].Contains(x, y)) return kButtonHits[i];
    // Must precede the title bar test, or pressing a control there would drag the window.
    for (const FrameRect& rect : frame.noDragRects)
        if (rect.Contains(x, y)) return kHitClient;
    return y < frame.titleBarHeight ? kHitCaption : kHitClient;
}

void CaptionPointerMoved(LauncherFrame& frame, int hit)
{
    frame.hoveredButton = frame.customFrame ? ButtonOfHit(hit) : kNoCaptionButton;
}

bool CaptionButtonDown(LauncherFrame& frame, int hit)
{
    const int32_t button = ButtonOfHit(hit);
    if (!frame.customFrame || button == kNoCaptionButton) return false;
    frame.hoveredButton = frame.pressedButton = button;
    return true;
}

CaptionCommand CaptionButtonUp(LauncherFrame& frame, int hit)
{
    const int32_t button = ButtonOfHit(hit);
    if (!frame.customFrame || button == kNoCaptionButton) return CaptionCommand::Nothing;
    const int32_t pressed = frame.pressedButton;
    // Cleared before the comparison, so a press on Close released on Minimise runs nothing and
    // leaves no button pressed.
    frame.hoveredButton = frame.pressedButton = kNoCaptionButton;
    if (button != pressed) return CaptionCommand::Nothing;
    switch (button) {
    case kMinimiseButton: return CaptionCommand::Minimise;
    case kMaximiseButton: return frame.maximised ? CaptionCommand::Restore : CaptionCommand::Maximise;
    default: return CaptionCommand::Close;
    }
}

void CaptionPointerLeft(LauncherFrame& frame)
{
    frame.hoveredButton = frame.pressedButton = kNoCaptionButton;
}

void CustomizeLauncherWindow(GLFWwindow* launcher)
{
    LauncherFrame& frame = TheLauncherFrame();
    frame.customFrame = false;
    // GLFW needs a real window here; a null launcher counts as not maximised.
    frame.maximised = launcher != nullptr && glfwGetWindowAttrib(launcher, GLFW_MAXIMIZED) == GLFW_TRUE;
}

}  // namespace platform
