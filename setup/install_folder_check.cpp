#include "setup/install_folder_check.hpp"
#include "platform/escaped_text.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/ascii_case.hpp"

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

// The folder itself when it exists, else its nearest existing parent; held only when the way to
// it passes the judgement. A parent only receives the new folder, which is the user's own, so it
// may be a sticky folder that others can write to, as /tmp is.
platform::HeldFolder NearestExistingFolder(fs::path path)
{
    platform::FolderProblem problem;
    for (platform::FolderUse use = platform::FolderUse::Keep;; use = platform::FolderUse::NewFilesOnly) {
        platform::HeldFolder folder = platform::HeldFolder::Open(path, problem, use);
        if (folder || problem.error != std::errc::no_such_file_or_directory || !path.has_relative_path()) return folder;
        path = path.parent_path();
    }
}

bool CanWriteIn(const platform::HeldFolder& folder)
{
    return folder && faccessat(folder.Descriptor(), ".", W_OK, AT_EACCESS) == 0;
}

}  // namespace

std::string RefusalSentence(const platform::FolderProblem& problem, const fs::path& folder)
{
    if (problem.why == platform::kForeignLinkWhy)
        return problem.Text() + ", so Setup does not follow it. Pick another folder.";
    const bool itself = problem.element == folder.lexically_normal();
    return problem.Text() + ", so Setup does not install Corvanta " +
           (itself ? "there" : "in " + platform::EscapedText(folder.string())) + ". Pick another folder.";
}

std::string SharedFolderProblem(const fs::path& folder)
{
    platform::FolderProblem problem;
    if (platform::HeldFolder::Open(folder, problem) || problem.error != std::errc::operation_not_permitted) return {};
    return RefusalSentence(problem, folder);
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
