#include "platform/files/judged_targets.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/files/judged_files.hpp"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Links followed from one name before it counts as a loop, as the kernel counts them.
constexpr int kMostLinks = 40;

// Where the entry of the open folder leads when it is a link; false for anything else.
bool ReadLinkIn(int folder, const std::string& name, fs::path& target)
{
    std::string text(4096, '\0');
    const ssize_t size = readlinkat(folder, name.c_str(), text.data(), text.size());
    if (size < 0 || static_cast<size_t>(size) >= text.size()) return false;
    text.resize(static_cast<size_t>(size));
    target = text;
    return true;
}

}  // namespace

HeldFolder HoldFolderOfTarget(const fs::path& file, std::optional<mode_t> make, std::string& name,
                              FolderProblem& problem)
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
            problem = AsLedTo(asked, {at, "is a folder", std::make_error_code(std::errc::is_a_directory)});
            return {};
        }
        HeldFolder folder = links == 0 && make ? HeldFolder::Make(at.parent_path(), *make, problem)
                                               : HeldFolder::Open(at.parent_path(), problem);
        if (!folder) {
            problem = AsLedTo(asked, std::move(problem));
            return {};
        }
        name = filename.string();
        fs::path target;
        if (!ReadLinkIn(folder.Descriptor(), name, target)) return folder;
        if (links == kMostLinks) {
            problem = {asked, "is a loop of links", std::make_error_code(std::errc::too_many_symbolic_link_levels)};
            return {};
        }
        at = target.is_absolute() ? target : folder.Path() / target;
    }
}

}  // namespace platform
