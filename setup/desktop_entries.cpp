#include "setup/desktop_entries.hpp"

#include <stdexcept>

#include "platform/known_folders.hpp"
#include "platform/start_with_system.hpp"
#include "setup/setup_files.hpp"

namespace setup {

std::filesystem::path ApplicationsFolder()
{
    const std::filesystem::path data = platform::UserDataHomeFolder();
    return data.empty() ? data : data / "applications";
}

std::string ShortcutText(const std::filesystem::path& target, const std::string& name)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + platform::DesktopEntryValue(name) + "\n"
           "Exec=" + platform::DesktopEntryValue(platform::DesktopExecArgument(target.string(), true)) + "\n"
           "Path=" + platform::DesktopEntryValue(target.parent_path().string()) + "\n"
           "Terminal=false\n"
           "Categories=Graphics;\n";
}

void CreateShortcut(const std::filesystem::path& link, const std::filesystem::path& target, const std::string& name)
{
    try {
        // Without a home folder there is no applications folder, and a relative name would
        // land in the working folder.
        if (!link.is_absolute()) throw std::runtime_error("no applications folder");
        std::filesystem::create_directories(link.parent_path());
        ReplaceFile(link, ShortcutText(target, name));
    } catch (const std::exception&) {
        throw std::runtime_error("Could not create the Start menu shortcut " + name + ".");
    }
}

}  // namespace setup
