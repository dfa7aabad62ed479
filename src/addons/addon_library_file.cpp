/*
 * Opens an add-on's library and judges through the open descriptor whether others could change it,
 * before it is hashed or loaded. OpenAddonLibrary finds the folder the file really lies in and
 * opens the file relative to it; AddonLibraryDigest takes the same route and hashes the result.
 * Callers must test the returned text, since descriptors can be open even after a refusal.
 */
#include "addons/addon_library_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/files/held_folder.hpp"
#include "platform/files/judged_files.hpp"
#include "platform/files/judged_targets.hpp"
#include "platform/files/who_can_change.hpp"
#include "platform/sha256.hpp"

std::string OpenAddonLibrary(const std::filesystem::path& addonFolder, const std::string& library,
                             AddonLibraryFile& opened)
{
    platform::FolderProblem problem;
    const platform::HeldFolder folder = platform::HeldFolder::Open(addonFolder, problem);
    if (!folder) return "Its folder cannot be used: " + problem.Text() + ".";
    // The user's own link is followed, and the library opened and loaded in the folder it leads
    // to, which is judged whole as every folder on the way is.
    const std::filesystem::path asked = folder.Path() / library;
    const platform::HeldFolder holding = platform::HoldFolderOfTarget(asked, std::nullopt, opened.name, problem);
    // Only a permission refusal is reported here; other failures leave both descriptors at -1 and
    // end as "missing" below.
    if (problem.error == std::errc::operation_not_permitted)
        return problem.WithRemedy(problem.Text() + ", so Corvanta leaves it out.");
    if (holding) {
        // Duplicated because holding is local to this function, while the caller goes on using the
        // folder.
        opened.folder.fd = fcntl(holding.Descriptor(), F_DUPFD_CLOEXEC, 0);
        // O_NOFOLLOW fails on a link put at the name meanwhile, and O_NONBLOCK keeps a FIFO from
        // blocking the open until the regular-file test rejects it.
        opened.file.fd =
            openat(holding.Descriptor(), opened.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    struct stat facts {};
    if (opened.folder.fd < 0 || opened.file.fd < 0 || fstat(opened.file.fd, &facts) != 0 || !S_ISREG(facts.st_mode))
        return "Its library, " + library + ", is missing.";
    const std::string why = platform::WhyOthersCanChange(opened.file.fd, facts);
    if (why.empty()) return {};
    const std::filesystem::path found = holding.Path() / opened.name;
    // The paths differ when a link led to the library elsewhere.
    if (found != asked)
        return platform::AsLedTo(asked, {found, why, std::make_error_code(std::errc::operation_not_permitted)}).Text() +
               ", so Corvanta leaves it out.";
    const platform::FolderProblem open{found, why, std::make_error_code(std::errc::operation_not_permitted)};
    return open.WithRemedy("Its library, " + library + ", can be changed by other users, so it was not loaded.");
}

std::string AddonLibraryDigest(const std::filesystem::path& addonFolder, const std::string& library)
{
    AddonLibraryFile opened;
    // The descriptors close on return, so LoadAddon hashes its own open file again.
    if (!OpenAddonLibrary(addonFolder, library, opened).empty()) return {};
    return platform::Sha256OfFile(opened.file.fd);
}
