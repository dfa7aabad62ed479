#pragma once

// Starting Corvanta when the user logs in: an XDG autostart entry "Corvanta.desktop" in the
// user's autostart folder, whose Exec line runs this executable with --minimized. The function
// names keep the option's settings-facing names.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Writes or removes the entry and logs the outcome.
void SetStartWithWindows(bool on);
// The entry exists, runs this executable (ignoring ASCII case) and is not disabled by the
// desktop (Hidden=true or X-GNOME-Autostart-enabled=false).
bool StartsWithWindows();
// The Exec value for this executable: its quoted path, then " --minimized".
std::string StartupCommandLine();

// The program that the autostart entry starts: the first argument of its Exec line; empty when
// there is no entry or it names none.
std::string AutostartProgram();
// The first argument of an Exec value as written in the entry file (value escapes undone,
// quoting and %% read as the Desktop Entry rules say).
std::string FirstExecArgument(std::string_view value);

// The autostart entry's file; empty without a home folder.
std::filesystem::path AutostartEntryPath();
// One argument of an Exec line as the Desktop Entry rules want it: %% for %, and in double
// quotes, with \ " ` $ escaped by a backslash, when it holds a reserved character (or always,
// when asked).
std::string DesktopExecArgument(std::string_view argument, bool alwaysQuote = false);
// A text as a desktop entry value: \\ \n \t \r escaped.
std::string DesktopEntryValue(std::string_view text);
// A desktop entry value as text: the escapes \s \n \t \r \\ undone.
std::string DesktopEntryValueText(std::string_view value);

}  // namespace platform
