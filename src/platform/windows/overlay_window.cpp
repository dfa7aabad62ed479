/*
 * Creates the overlay's GLFW window hidden, then applies the overlay style and the mouse
 * pass-through before handing it over.
 */
#include "platform/windows/overlay_window.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace platform {

GLFWwindow* CreateOverlayWindow()
{
    // GLFW keeps hints from one window to the next, so those set for an earlier window must be
    // cleared first.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
    glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
    GLFWwindow* overlay = glfwCreateWindow(64, 64, "Corvanta overlay", nullptr, nullptr);
    if (overlay == nullptr) return nullptr;
    MakeOverlayWindow(overlay);
    SetMousePassThrough(overlay, true);
    return overlay;
}

}  // namespace platform
