#pragma once

// The platform layer's own hidden window: it takes the close request that other programs (the
// setup program) send to the window of class "CorvantaMessages", carries the tray icon and its
// menu and the global shortcuts, and turns the end of the session into one last callback.
//
// Everything here runs on the main thread. Events for the window wake the main loop's wait for
// window events (an empty GLFW event) and are handled, with their callbacks, by the next
// PollHotkeys.

#include <functional>
#include <string>

#include "platform/pictures.hpp"
#include "platform/tray_menu.hpp"

namespace platform {

// Creates the message window and checks that game windows can be captured here. False with a
// sentence for the user in the error when the program cannot go on; never throws.
bool StartPlatform(std::string& error);

// Takes down the tray icon, the global shortcuts and the message window; safe to call when
// StartPlatform failed or never ran, and never throws.
void ShutdownPlatform();

// Stores the callbacks and shows the tray icon; the icon comes back whenever a tray appears
// again, until ShutdownPlatform.
void SetTrayCallbacks(TrayCallbacks callbacks);

// The tray icon's picture, shrunk to the size the tray gives the icon. Until one is given the
// icon is a plain dark square.
void SetTrayIconPicture(IconPicture picture);

// Whether the last attempt to show the tray icon found a tray that took it.
bool TrayIconShown();

// Called once, from the main loop, when the session ends (SIGTERM or SIGHUP, the ordinary request
// to quit on Linux): it saves what must not be lost and ends the main loop, so that the program
// stops in order. Without a callback the signal ends the process. A close request from another
// program (the setup program) runs the tray's quit instead, which may ask to save first.
void SetSessionEndCallback(std::function<void()> callback);

// The main loop's wait for window events, for at most the time in seconds (0 only handles what
// is there). Events of the program's windows and of the platform's own end it, and so do empty
// GLFW events posted from other threads; the replies to the loop's own requests between two
// waits wake nothing.
void WaitForEvents(double seconds);

// Draws the tray menu in the dark or the default appearance.
void SetDarkMenus(bool dark);

}  // namespace platform
