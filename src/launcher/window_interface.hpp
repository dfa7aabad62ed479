#pragma once

// The launcher as the App's interface: what the program draws in its two windows.

#include "app/app_interface.hpp"

namespace launcher {

// The one interface of the program, for the App to draw its windows with.
AppInterface& ProgramInterface();

// One frame of each window's interface content, between BeginUiFrame and PresentUi.
void DrawLauncher(App& app);
bool MenuBackdropReadsPicture(App& app, bool screenshotFrame);
void DrawMenuBackdrop(App& app, VkCommandBuffer commands, const GpuImage& picture, bool screenshotFrame);

}  // namespace launcher
