#pragma once

// What the program draws in its two windows: the launcher's pages in the launcher window, and
// the in-game layer (menu, backdrop, toasts, debug information) over the game. The launcher
// provides it; an App without one (the App's own tests) presents its windows' background only.
// Every call comes from the main thread, in the order the App's start, loop and shutdown give.

#include <string>

#include <vulkan/vulkan.h>

class App;
struct GLFWwindow;
struct GpuImage;
struct WindowRecord;

class AppInterface {
public:
    // For the launcher window first, then the overlay window; false stops the start with the
    // error's sentence.
    virtual bool InitWindow(App& app, WindowRecord& window, std::string& error) = 0;
    virtual void SetWindowIcons(GLFWwindow* window) = 0;
    // One frame of the launcher window's interface, presented; the target's frame has begun and
    // its image holds the background.
    virtual void DrawLauncherFrame(App& app) = 0;
    // Whether this frame's backdrops read its processed picture; when not, the App may skip
    // DrawMenuBackdrop and leave the picture's last step in the overlay's image alone.
    virtual bool MenuBackdropReadsPicture(App& app, bool screenshotFrame) = 0;
    // Before the overlay's interface frame: the backdrops from the frame's processed picture.
    virtual void DrawMenuBackdrop(App& app, VkCommandBuffer commands, const GpuImage& picture,
                                  bool screenshotFrame) = 0;
    // One frame of the in-game interface over the picture already in the overlay's image,
    // presented.
    virtual void DrawOverlayFrame(App& app) = 0;
    // The menu's closing ends at once (nothing would draw its animation).
    virtual void ResetOverlayMenu(App& app) = 0;
    // Input goes back to the game: a shortcut recording and a held compare end.
    virtual void ReleaseMenuInput(App& app) = 0;
    virtual void ReleaseBackdrops() = 0;
    // For the overlay window first, then the launcher window; a second call does nothing.
    virtual void ShutdownWindow(WindowRecord& window) = 0;

protected:
    ~AppInterface() = default;
};
