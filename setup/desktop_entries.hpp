#pragma once

// The installation's entries in the desktop's applications menu: XDG desktop entries in the
// user's applications folder, one for the program and one for the setup program.

#include <filesystem>
#include <string>

namespace setup {

struct StartMenuShortcut {
    const char* link;    // the entry's file in the applications folder
    const char* target;  // the program file in the installation folder
    const char* name;    // the name the menu shows
};

inline constexpr StartMenuShortcut kStartMenuShortcuts[] = {
    {"Corvanta.desktop", "Corvanta", "Corvanta"},
    {"Corvanta-Setup.desktop", "Corvanta-Setup", "Corvanta Setup"},
};
// The former product's entries, removed where found.
inline constexpr const char* kFormerShortcuts[] = {"Halvorind.desktop", "Halvorind-Setup.desktop"};

// "applications" in the user's data folder; empty without a home folder.
std::filesystem::path ApplicationsFolder();
// Writes one entry that starts the target in its own folder; throws
// "Could not create the Start menu shortcut <name>.".
void CreateShortcut(const std::filesystem::path& link, const std::filesystem::path& target, const std::string& name);
// The text of such an entry.
std::string ShortcutText(const std::filesystem::path& target, const std::string& name);

}  // namespace setup
