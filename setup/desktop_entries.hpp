#pragma once

// The installation's entries in the desktop's applications menu: XDG desktop entries in the
// user's applications folder, one for the program and one for the setup program, both showing
// the program's logo from the user's icon theme folder.

#include <filesystem>
#include <span>
#include <string>

namespace setup {

struct StartMenuShortcut {
    const char* link;     // the entry's file in the applications folder
    const char* target;   // the program file in the installation folder
    const char* name;     // the name the menu shows
    const char* comment;  // the menu's tooltip
};

inline constexpr StartMenuShortcut kStartMenuShortcuts[] = {
    {"Corvanta.desktop", "Corvanta", "Corvanta", "Real-time effects over your games"},
    {"Corvanta-Setup.desktop", "Corvanta-Setup", "Corvanta Setup", "Update or uninstall Corvanta"},
};
// The former product's entries, removed where found.
inline constexpr const char* kFormerShortcuts[] = {"Halvorind.desktop", "Halvorind-Setup.desktop"};

// The icon's name in the theme, which every entry names.
inline constexpr const char* kMenuIconName = "corvanta";

// "applications" in the user's data folder; empty without a home folder.
std::filesystem::path ApplicationsFolder();
// Writes one entry that starts the target in its own folder; throws
// "Could not add <name> to the applications menu. <why>".
void CreateShortcut(const std::filesystem::path& link, const std::filesystem::path& target,
                    const StartMenuShortcut& shortcut);
// The text of such an entry.
std::string ShortcutText(const std::filesystem::path& target, const StartMenuShortcut& shortcut);

// The logo's file in the user's hicolor icon theme (512 by 512 pixels); empty without a home
// folder.
std::filesystem::path MenuIconPath();
// Puts the PNG there in place of the icon an earlier install left; throws
// "Could not write <path>: <error text>.".
void InstallMenuIcon(std::span<const unsigned char> png);
// Removes it; a missing icon is no error, and a failure is only logged.
void RemoveMenuIcon();

}  // namespace setup
