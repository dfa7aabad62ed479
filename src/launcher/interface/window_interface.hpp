#pragma once

// The launcher as the App's interface: what the program draws in its two windows.

#include "app/app_interface.hpp"

namespace launcher {

struct UiWindow;

// The one interface of the program, for the App to draw its windows with; it owns each window's
// interface record.
AppInterface& ProgramInterface();

// One frame of each window's interface content, between BeginUiFrame and PresentUi.
void DrawLauncher(App& app, UiWindow& launcher);
bool MenuBackdropReadsPicture(App& app, const UiWindow& overlay, bool screenshotFrame);
void DrawMenuBackdrop(App& app, const UiWindow& overlay, VkCommandBuffer commands, const GpuImage& picture,
                      bool screenshotFrame);

}  // namespace launcher
