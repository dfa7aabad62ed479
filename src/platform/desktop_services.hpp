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
// Opens a file, folder or address with the desktop's program for it (xdg-open); not waited for.
void OpenWithShell(const std::string& pathOrAddress);
// Moves the file or folder to the desktop's trash (gio trash); true when it is there.
bool MoveToRecycleBin(const std::string& path);
// Lets the user choose a game's program (zenity's file dialog) on a thread of its own, which
// then calls the callback with the chosen path, or with "" when cancelled or when no dialog
// program is installed.
void BrowseForExecutable(std::function<void(const std::string&)> callback);
// Why the file and folder dialogs cannot open here, as a sentence for the user; empty when they
// can.
std::string FileDialogUnavailable();
// The same for a folder, opened at the start folder when it is given.
void BrowseForFolder(const std::string& start, std::function<void(const std::string&)> callback);
// The program file's icon. Programs here carry none inside (the desktop keeps icons apart), so
// the picture is empty.
IconPicture ExecutableIcon(const std::string& path);
// The start-up failure for the user: on standard error here.
void ShowFatalError(const std::string& text);

}  // namespace platform
