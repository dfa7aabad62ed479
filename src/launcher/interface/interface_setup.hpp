#pragma once

// The interface of the program's two windows: one ImGui context each with the kit's input,
// fonts and Vulkan renderer, the launcher window's icons, and the bracket of every interface
// frame (BeginUiFrame ... PresentUi). Main thread only.

#include "launcher/interface_state.hpp"
#include "ui/interface_renderer.hpp"
#include "ui/window_input.hpp"

#include <string>
#include <vector>

class App;
struct WindowRecord;
struct GLFWwindow;

namespace ui {
struct FontFace;
}

namespace launcher {

struct UiWindow {
    explicit UiWindow(bool overlay = false) : overlay(overlay), state(overlay ? 1 : 0) {}

    ui::WindowInput input;  // its context is the window's ImGui context
    WindowRecord* record = nullptr;
    ui::InterfaceRenderer renderer;
    float contentScale = 1;
    bool contentScaleChanged = false;
    bool overlay = false;
    InterfaceState state;  // what the window's interface keeps between frames
};

// Sets up the window's interface record for one of the App's windows.
bool InitLauncherUi(App& app, WindowRecord& record, UiWindow& window, std::string& error);
// The logo as the window's icon, and as the tray icon's picture.
void SetWindowIcons(GLFWwindow* window);
// The system's fallback faces: the interface face, then the fallbacks by script.
std::vector<ui::FontFace> BuildFontFallbacks(bool bold);
// scale: the interface scale the frame draws at (the fonts are rebaked for it when needed).
void BeginUiFrame(App& app, UiWindow& window, float scale);
void PresentUi(UiWindow& window);
void ShutdownLauncherUi(WindowRecord& record, UiWindow& window);
// At least 1.
float ContentScaleOf(GLFWwindow* window);

}  // namespace launcher
