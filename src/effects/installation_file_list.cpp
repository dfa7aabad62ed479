/*
 * Walks the folder of effect packages and merges the files that have appeared since an earlier
 * snapshot into the setup program's list. A caller takes the snapshot with EffectPackageFiles
 * before a download and hands it to ListNewEffectPackageFiles afterwards, which walks the folder
 * again and appends what neither the snapshot nor the list holds. The list is then rewritten
 * whole, sorted and with CRLF line ends; when nothing is new it is not touched.
 */
#include "effects/installation_file_list.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/log.hpp"
#include "core/own_file_left_out.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/judged_targets.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/own_files.hpp"
#include "platform/wide_text.hpp"
#include "platform/escaped_text.hpp"

namespace fx {

namespace {

constexpr const char* kFileListName = "Halvorind-Setup.files";
constexpr const char* kPackagesFolder = "lumivane-shaders";
// As the setup program reads it: a larger file is no list of its.
constexpr uint64_t kLargestFileList = 16 << 20;
constexpr int kDeepestFolder = 64;

void CollectFiles(int folder, const std::string& relative, std::set<std::string>& found, int depth)
{
    std::vector<std::string> names;
    // The packages folder itself is depth 0, so folders down to depth 64 are read and one at 65 is
    // passed over. A folder that cannot be listed adds nothing and does not stop the walk.
    if (depth > kDeepestFolder || !platform::ListNames(folder, names)) return;
    for (const std::string& name : names) {
        struct stat facts {};
        if (fstatat(folder, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const std::string path = relative + "/" + name;
        if (S_ISREG(facts.st_mode)) found.insert(path);
        if (!S_ISDIR(facts.st_mode)) continue;
        // O_NOFOLLOW matters although the name was a folder a moment ago: if a link has taken its
        // place since, the open fails and the walk does not leave the tree.
        const platform::UniqueDescriptor inside(
            openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inside.fd >= 0) CollectFiles(inside.fd, path, found, depth + 1);
    }
}

// Carriage returns are stripped so that entries compare equal to the paths found on disk, and
// blank lines are dropped: "a\r\n\r\nb" gives "a" and "b".
std::vector<std::string> ListLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

std::set<std::string> EffectPackageFiles(const platform::HeldFolder& dataFolder)
{
    std::set<std::string> found;
    std::error_code error;
    const platform::UniqueDescriptor packages(platform::OpenFolderBeneath(dataFolder, kPackagesFolder, false, error));
    if (packages.fd >= 0) CollectFiles(packages.fd, kPackagesFolder, found, 0);
    return found;
}

void ListNewEffectPackageFiles(const platform::HeldFolder& dataFolder, const std::set<std::string>& before)
{
    struct stat facts {};
    if (!platform::LookBeneath(dataFolder, kFileListName, facts)) return;
    const std::string listPath = (dataFolder.Path() / kFileListName).string();
    std::string text;
    platform::FolderProblem problem;
    if (!platform::ReadOwnFile(dataFolder, kFileListName, kLargestFileList, text, problem)) {
        if (problem)
            WarnOfOwnFileLeftOut(problem, " and does not add the effects just downloaded to it");
        else
            Log(LogWarning, "Could not read %s, so the effects just downloaded are not added to it.",
                platform::Name(listPath));
        return;
    }
    std::vector<std::string> entries = ListLines(text);
    // A copy for lookups, because entries grows in the loop below.
    const std::set<std::string> listed(entries.begin(), entries.end());
    size_t added = 0;
    for (const std::string& file : EffectPackageFiles(dataFolder)) {
        if (before.count(file) || listed.count(file)) continue;
        entries.push_back(file);
        ++added;
    }
    if (added == 0) return;
    std::sort(entries.begin(), entries.end(), platform::Utf16Less);
    std::string written;
    for (const std::string& entry : entries) written += entry + "\r\n";
    // Through the user's own link, the list it leads to is replaced and the link stays.
    std::string name;
    const platform::HeldFolder listFolder =
        platform::HoldFolderOfTarget(dataFolder.Path() / kFileListName, std::nullopt, name, problem);
    // Starts as the reason the folder could not be held; when it is held, the result of the write
    // replaces that, so the one check below reports either failure.
    std::error_code error = problem.error;
    if (listFolder) error = platform::WriteFileBeneath(listFolder, name, written);
    if (error)
        Log(LogWarning, "Could not add the effects just downloaded to %s: %s.", platform::Name(listPath),
            platform::Said(error.message()));
}

}  // namespace fx
