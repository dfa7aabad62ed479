#include "platform/files/judged_targets.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/files/judged_files.hpp"
#include "platform/files/path_walk.hpp"

namespace platform {

namespace fs = std::filesystem;

HeldFolder HoldFolderOfTarget(const fs::path& file, std::optional<mode_t> make, std::string& name,
                              FolderProblem& problem, FolderUse use)
{
    problem = {};
    std::error_code error;
    const fs::path asked = file.empty() ? fs::path() : fs::absolute(file, error);
    if (asked.empty() || error || !asked.has_filename()) {
        problem = {file, "names no file", std::make_error_code(std::errc::invalid_argument)};
        return {};
    }
    fs::path at = asked;
    for (int links = 0;; ++links) {
        const fs::path filename = at.filename();
        if (filename.empty() || filename == "." || filename == "..") {
            problem = AsLedTo(asked, {at, WhyNotAFile(S_IFDIR), std::make_error_code(std::errc::is_a_directory)});
            return {};
        }
        // Each folder of the chain is judged whole and held while its entry is looked at.
        HeldFolder folder = links == 0 && make ? HeldFolder::Make(at.parent_path(), *make, problem, use)
                                               : HeldFolder::Open(at.parent_path(), problem, use);
        if (!folder) {
            problem = AsLedTo(asked, std::move(problem));
            return {};
        }
        name = filename.string();
        struct stat facts {
        }, folderFacts{};
        if (fstatat(folder.Descriptor(), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) return folder;
        if (!S_ISLNK(facts.st_mode)) {
            // A link leads to a file of the user's; a device, a pipe or a folder there (/dev/zero,
            // say) is not one to write in place of, nor to read as one.
            if (links == 0 || S_ISREG(facts.st_mode)) return folder;
            problem = AsLedTo(
                asked, {at, WhyNotAFile(facts.st_mode), std::make_error_code(std::errc::operation_not_permitted)});
            return {};
        }
        // A link that anyone could have put in a folder others may add to leads nowhere of ours.
        const bool looked = fstat(folder.Descriptor(), &folderFacts) == 0;
        const char* leftOut =
            looked ? WhyLeftOut(folderFacts, IsSharedSticky(folder.Descriptor(), folderFacts), facts) : nullptr;
        if (!looked || leftOut != nullptr) {
            problem = AsLedTo(asked, {at, leftOut ? leftOut : "cannot be looked at",
                                      std::make_error_code(std::errc::operation_not_permitted)});
            return {};
        }
        fs::path target;
        if (!ReadLinkAt(folder.Descriptor(), name, target)) return folder;
        if (links == kMostLinks) {
            problem = {asked, "is a loop of links", std::make_error_code(std::errc::too_many_symbolic_link_levels)};
            return {};
        }
        at = target.is_absolute() ? target : folder.Path() / target;
    }
}

}  // namespace platform
