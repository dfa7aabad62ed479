#pragma once

// Starting Corvanta when the user logs in: an XDG autostart entry "Corvanta.desktop" in the
// user's autostart folder, whose Exec line runs this executable with --minimized. The names
// keep the program's own words for the option ("Start with Windows").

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

// The autostart entry's file; empty without a home folder.
std::filesystem::path AutostartEntryPath();
// One argument of an Exec line as the Desktop Entry rules want it: %% for %, and in double
// quotes, with \ " ` $ escaped by a backslash, when it holds a reserved character (or always,
// when asked).
std::string DesktopExecArgument(std::string_view argument, bool alwaysQuote = false);
// A text as a desktop entry value: \\ \n \t \r escaped.
std::string DesktopEntryValue(std::string_view text);

}  // namespace platform
