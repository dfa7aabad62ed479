#include "setup/install_folder_check.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/ascii_case.hpp"
#include "platform/other_users.hpp"

namespace setup {

namespace fs = std::filesystem;

namespace {

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), platform::FoldAscii);
    return text;
}

bool IsGameFolder(const fs::path& folder)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(folder / "RobloxPlayerBeta.exe", error)) ||
           LowerCase(folder.string()).find("/roblox/versions") != std::string::npos;
}

// The folder itself when it exists, else its nearest existing parent.
fs::path NearestExistingFolder(fs::path path)
{
    std::error_code error;
    while (!fs::is_directory(path, error) && path.has_relative_path()) path = path.parent_path();
    return path;
}

bool CanWriteIn(const fs::path& folder)
{
    const fs::path probe = folder / ("Corvanta-" + std::to_string(getpid()) + ".tmp");
    const int file = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return false;
    close(file);
    unlink(probe.c_str());
    return true;
}

}  // namespace

std::string SharedFolderProblem(const fs::path& folder)
{
    if (const fs::path link = platform::ForeignLinkOnPath(folder); !link.empty())
        return link.string() +
               " is a link that another user made in a folder others can change, so Setup does not "
               "follow it. Pick another folder.";
    std::error_code error;
    if (!fs::is_directory(folder, error) || !platform::OthersCanChange(folder)) return {};
    return folder.string() +
           " can be changed by other users, so Setup does not install Corvanta there. "
           "Pick another folder.";
}

std::string CheckInstallFolder(const fs::path& folder)
{
    if (!folder.is_absolute() || !folder.has_filename())
        return "Enter a full folder path, such as /home/you/Games/Corvanta.";
    if (IsGameFolder(folder))
        return "That is Roblox's folder, which Roblox replaces when it updates. Pick another folder.";
    if (std::string problem = SharedFolderProblem(folder); !problem.empty()) return problem;
    if (!CanWriteIn(NearestExistingFolder(folder)))
        return "Setup cannot write to this folder. Pick another one, such as the suggested folder.";
    return {};
}

}  // namespace setup
