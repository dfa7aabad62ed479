#include "addons/addon_library_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/held_folder.hpp"
#include "platform/files/who_can_change.hpp"
#include "platform/sha256.hpp"

std::string OpenAddonLibrary(const std::filesystem::path& addonFolder, const std::string& library,
                             AddonLibraryFile& opened)
{
    platform::FolderProblem problem;
    const platform::HeldFolder folder = platform::HeldFolder::Open(addonFolder, problem);
    if (!folder) return "Its folder cannot be used: " + problem.Text() + ".";
    std::error_code error;
    opened.folder.fd = platform::OpenParentBeneath(folder, library, false, opened.name, error);
    if (opened.folder.fd >= 0)
        opened.file.fd = openat(opened.folder.fd, opened.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat facts {};
    if (opened.file.fd < 0 || fstat(opened.file.fd, &facts) != 0 || !S_ISREG(facts.st_mode))
        return "Its library, " + library + ", is missing.";
    if (!platform::WhyOthersCanChange(opened.file.fd, facts).empty())
        return "Its library, " + library + ", can be changed by other users, so it was not loaded.";
    return {};
}

std::string AddonLibraryDigest(const std::filesystem::path& addonFolder, const std::string& library)
{
    AddonLibraryFile opened;
    if (!OpenAddonLibrary(addonFolder, library, opened).empty()) return {};
    return platform::Sha256OfFile(opened.file.fd);
}
