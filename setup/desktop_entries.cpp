/*
 * Works out where the menu entries and their icon belong in the user's data folder, then writes
 * them there or removes the icon. CreateShortcut takes its content from ShortcutText, while
 * InstallMenuIcon and RemoveMenuIcon share MenuIconPath and so act on the same file. Without a
 * home folder the path functions return an empty path; the functions that write throw then, and
 * the removal returns.
 */
#include "setup/desktop_entries.hpp"

#include <stdexcept>
#include <string_view>

#include "platform/files/known_folders.hpp"
#include "platform/files/new_files.hpp"
#include "platform/sentence.hpp"
#include "platform/start_with_system.hpp"
#include "setup/setup_files.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_text.hpp"
#include "platform/escaped_text.hpp"

namespace setup {

namespace fs = std::filesystem;

std::filesystem::path ApplicationsFolder()
{
    const fs::path data = platform::UserDataHomeFolder();
    // Appending to an empty path would give the relative "applications", which means a folder in
    // the working folder, so the empty path is passed on as it is.
    return data.empty() ? data : data / "applications";
}

std::string ShortcutText(const fs::path& target, const StartMenuShortcut& shortcut)
{
    // The program's path is quoted as an Exec argument first and escaped as an entry value second,
    // because a reader of the entry undoes them in the opposite order.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           platform::DesktopEntryValue(shortcut.name) +
           "\n"
           "Comment=" +
           platform::DesktopEntryValue(shortcut.comment) +
           "\n"
           "Icon=" +
           std::string(kMenuIconName) +
           "\n"
           "Exec=" +
           platform::DesktopEntryValue(platform::DesktopExecArgument(target.string(), true)) +
           "\n"
           "Path=" +
           platform::DesktopEntryValue(target.parent_path().string()) +
           "\n"
           "Terminal=false\n"
           "Categories=Graphics;\n";
}

void CreateShortcut(const fs::path& link, const fs::path& target, const StartMenuShortcut& shortcut)
{
    const std::string failure = std::string("Could not add ") + shortcut.name + " to the applications menu";
    // Without a home folder there is no applications folder, and a relative name would land in
    // the working folder.
    if (!link.is_absolute()) throw std::runtime_error(failure + ": there is no home folder.");
    try {
        ReplaceFile(link, ShortcutText(target, shortcut));
    } catch (const std::exception& error) {
        throw std::runtime_error(failure + ". " + platform::ErrorSaid(error).Text());
    }
}

fs::path MenuIconPath()
{
    const fs::path data = platform::UserDataHomeFolder();
    // The file's stem has to stay kMenuIconName, since the entries' Icon line finds the picture by
    // that name and not by a path.
    return data.empty() ? data : data / "icons/hicolor/512x512/apps" / (std::string(kMenuIconName) + ".png");
}

void InstallMenuIcon(std::span<const unsigned char> png)
{
    const fs::path icon = MenuIconPath();
    if (icon.empty()) throw std::runtime_error("Could not write the menu icon: there is no home folder.");
    std::error_code error;
    platform::FolderProblem problem;
    const platform::HeldFolder folder = platform::MakeFolderOf(icon, 0755, error, &problem);
    if (!folder && problem.error == std::errc::operation_not_permitted)
        throw std::runtime_error("Could not write " + platform::EscapedText(icon.string()) + ": " + problem.Text() +
                                 ".");
    // The name is ours: the icon of an earlier install goes, and the new one is created only
    // where nothing stands, so a link planted meanwhile is never written through.
    if (folder) error = platform::RemoveBeneath(folder, icon.filename(), false);
    // Skipped after a failed removal, so that error still holds the first failure for the message
    // below.
    if (folder && !error)
        error = platform::CreateFileExclusively(
            folder, icon.filename(), std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    if (error)
        throw std::runtime_error("Could not write " + platform::EscapedText(icon.string()) + ": " +
                                 ErrorText(error.value()) + ".");
}

void RemoveMenuIcon()
{
    const fs::path icon = MenuIconPath();
    if (icon.empty()) return;
    RemoveFileQuietly(icon);
}

}  // namespace setup
