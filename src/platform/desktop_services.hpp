#pragma once

// Small services through which the program touches the desktop. Starting with the system is in
// start_with_system.hpp, the interface's font files in font_files.hpp.

#include <functional>
#include <string>

#include "platform/pictures.hpp"

namespace platform {

// Puts the picture on the clipboard (as image/png and image/bmp), served from a thread of its
// own until another program takes the clipboard. False when it could not be taken.
bool CopyImageToClipboard(const uint8_t* rgba, int width, int height);
// Opens a file, folder or address with the desktop's program for it (xdg-open), not waited for.
// When it cannot, the sentence saying why reaches the log's messages and the callback, which
// may run on a thread of its own.
void OpenWithShell(const std::string& pathOrAddress, std::function<void(const std::string& problem)> onProblem = {});
// Moves the file or folder to the desktop's trash (gio trash); true when it is there.
bool MoveToRecycleBin(const std::string& path);
// What a file or folder dialog answered.
struct DialogAnswer {
    std::string path;     // the choice; empty when cancelled or when no dialog opened
    std::string problem;  // why no dialog opened, a sentence for the user; empty otherwise
};
// Lets the user choose a game's program (zenity's file dialog) on a thread of its own, which
// then calls the callback with the answer.
void BrowseForExecutable(std::function<void(const DialogAnswer&)> callback);
// The same for a folder, opened at the start folder when it is given.
void BrowseForFolder(const std::string& start, std::function<void(const DialogAnswer&)> callback);
// The program file's icon. Programs here carry none inside (the desktop keeps icons apart), so
// the picture is empty.
IconPicture ExecutableIcon(const std::string& path);
// Shows the text in a message box of its own on the X11 display, made with Xlib alone so that
// it shows where the graphics card is what failed: the caption, an error sign, the text and an
// OK button, above other windows. Returns when the user closed it, or at once when there is no
// display (the caller has said it on standard error).
void ShowErrorBox(const std::string& caption, const std::string& text);
// Closes the box that shows, and any later one at once: the user asked the program to end.
// Safe from any thread.
void CloseErrorBoxes();
// The start-up failure for the user: the box captioned "Corvanta could not start".
void ShowFatalError(const std::string& text);

}  // namespace platform
