#include "setup/uninstall.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/escaped_text.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/known_folders.hpp"
#include "platform/files/new_files.hpp"
#include "setup/desktop_entries.hpp"
#include "setup/file_list.hpp"
#include "setup/install_names.hpp"
#include "setup/installation_records.hpp"
#include "setup/running_program.hpp"
#include "setup/setup_files.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_text.hpp"

namespace setup {

namespace fs = std::filesystem;

namespace {

constexpr int kRemoveAttempts = 10;
// Folders nested deeper than this are left where they are.
constexpr int kDeepestFolder = 256;

void RemoveMenuEntries()
{
    const fs::path programs = ApplicationsFolder();
    if (programs.empty()) return;
    for (const StartMenuShortcut& shortcut : kStartMenuShortcuts) RemoveFileQuietly(programs / shortcut.link);
    for (const char* former : kFormerShortcuts) RemoveFileQuietly(programs / former);
    RemoveMenuIcon();
}

// Every folder below the open folder, relative to the installation folder, reached through the
// open folders without following links.
void CollectFolders(int folder, const fs::path& relative, std::vector<fs::path>& found, int depth)
{
    std::vector<std::string> names;
    if (depth > kDeepestFolder || !platform::ListNames(folder, names)) return;
    for (const std::string& name : names) {
        const platform::UniqueDescriptor inside(
            openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inside.fd < 0) continue;
        found.push_back(relative / name);
        CollectFolders(inside.fd, relative / name, found, depth + 1);
    }
}

// Every folder below the folder, deepest first, then the folder itself; each is removed only
// when it is empty.
void RemoveEmptyFolders(const platform::HeldFolder& folder)
{
    std::vector<fs::path> folders;
    CollectFolders(folder.Descriptor(), {}, folders, 0);
    std::stable_sort(folders.begin(), folders.end(),
                     [](const fs::path& a, const fs::path& b) { return a.native().size() > b.native().size(); });
    for (const fs::path& path : folders) platform::RemoveBeneath(folder, path, false);
    // The folder itself, from its parent, when it is a folder there and not a link to one.
    std::error_code error;
    const platform::HeldFolder parent = platform::HoldFolderOf(folder.Path(), error);
    struct stat named {
    }, held{};
    if (parent && fstatat(parent.Descriptor(), folder.Path().filename().c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        fstat(folder.Descriptor(), &held) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
        unlinkat(parent.Descriptor(), folder.Path().filename().c_str(), AT_REMOVEDIR);
}

bool IsCacheTemporary(const std::string& name)
{
    for (const char* file : kCacheFiles) {
        const std::string prefix = "." + std::string(file) + ".";
        if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0)
            return true;
    }
    return false;
}

// Leftovers of cache files written when the program ended halfway through.
std::vector<std::string> CacheTemporaries(const platform::HeldFolder& folder)
{
    std::error_code error;
    const platform::UniqueDescriptor cache(platform::OpenFolderBeneath(folder, kCacheFolder, false, error));
    std::vector<std::string> names, found;
    if (cache.fd < 0 || !platform::ListNames(cache.fd, names)) return found;
    for (const std::string& name : names)
        if (IsCacheTemporary(name)) found.push_back(name);
    return found;
}

// Deletes what the program's caches made in "cache", then the folder when that left it empty. A
// "cache" that was there before the install may hold a user's files, which stay with it.
bool DeleteCache(const platform::HeldFolder& folder)
{
    struct stat facts {};
    if (!platform::LookBeneath(folder, kCacheFolder, facts)) return true;
    // A "cache" that is no folder is no cache of the program's.
    if (!S_ISDIR(facts.st_mode)) {
        SetupLog("Kept %s, which is not a folder Corvanta made.", platform::Name(folder.Path() / kCacheFolder));
        return true;
    }
    const fs::path cache = kCacheFolder;
    bool deleted = true;
    for (const char* name : kCacheFolders) deleted = DeleteInsideFolder(folder, cache / name, true) && deleted;
    for (const char* name : kCacheFiles) deleted = DeleteInsideFolder(folder, cache / name, false) && deleted;
    for (const std::string& name : CacheTemporaries(folder))
        deleted = DeleteInsideFolder(folder, cache / name, false) && deleted;
    const std::error_code error = platform::RemoveBeneath(folder, cache, false);
    if (!error) return deleted;
    // Named in the log once the empty folders are gone, when it is still there.
    if (error == std::errc::directory_not_empty) return deleted;
    // Tried again, and logged with why when it still fails.
    return DeleteInsideFolder(folder, cache, false) && deleted;
}

// The program keeps its log in the user's state folder when it cannot write to the data folder.
void DeleteLogsInStateFolder()
{
    platform::FolderProblem refused;
    const platform::HeldFolder state = platform::HeldStateFolder(refused);
    if (!state) return;
    platform::FolderProblem problem;
    const platform::HeldFolder own = state.OpenBelow("Corvanta", problem);
    if (!own) return;
    for (const char* name : kStateLogFiles) DeleteInsideFolder(own, name, false);
}

std::string RefusedSentence(const platform::FolderProblem& problem, const fs::path& folder)
{
    const bool itself = problem.element == folder.lexically_normal();
    return problem.Text() + ", so Setup did not delete anything in " +
           (itself ? "it" : platform::EscapedText(folder.string())) + ".";
}

}  // namespace

bool DeleteInsideFolder(const platform::HeldFolder& folder, const fs::path& relative, bool recursive)
{
    const fs::path path = folder.Path() / relative;
    std::error_code error;
    for (int attempt = 0; attempt < (recursive ? kRemoveAttempts : 1); ++attempt) {
        error = platform::RemoveBeneath(folder, relative, recursive);
        if (error != std::errc::directory_not_empty && error != std::errc::permission_denied) break;
    }
    if (!error) return true;
    // A link on the way, such as a sub-folder swapped for one, leads out of the folder.
    if (error == platform::kLinkBeneath || error == std::errc::invalid_argument) {
        SetupLog("Did not delete %s because it is not inside the installation folder.", platform::Name(path));
        return false;
    }
    SetupLog("Could not delete %s: %s", platform::Name(path), platform::Said(ErrorText(error.value())));
    return false;
}

void RunUninstall(const fs::path& folder, bool deleteUserFiles)
{
    SetupLog("Uninstalling from %s", platform::Name(folder));
    platform::FolderProblem problem;
    const platform::HeldFolder held = platform::HeldFolder::Open(folder, problem);
    if (!held && problem.error == std::errc::operation_not_permitted)
        throw std::runtime_error(RefusedSentence(problem, folder));
    if (!held || !IsInstallation(held))
        throw std::runtime_error(platform::EscapedText(folder.string()) +
                                 " is not a Corvanta installation, so Setup did not delete anything in it.");
    // Read in full before anything goes: what a list read in part leaves out would stay for good,
    // and the list that still names it with it.
    FileList listed;
    if (const std::string problem = FileListProblem(held, listed); !problem.empty())
        throw std::runtime_error(problem + ", so Setup did not delete anything in " +
                                 platform::EscapedText(folder.string()) + ".");
    CloseRunningProgram(folder);

    const fs::path registered = RegisteredInstallLocation();
    if (!registered.empty() && PathIsInside(registered, folder) && PathIsInside(folder, registered)) {
        RemoveMenuEntries();
        RemoveUninstallRecord();
    }
    RemoveAutostart(folder);

    // Everything goes through the folder held above: a name inside that another program swaps
    // for a link meanwhile is removed as the link, and nothing is ever reached through one.
    FileList failedEntries;
    for (const std::string& entry : listed)
        if (!DeleteInsideFolder(held, entry, false)) failedEntries.insert(entry);
    bool failed = !failedEntries.empty();
    for (const char* name : kRuntimeFiles) failed = !DeleteInsideFolder(held, name, false) || failed;
    DeleteLogsInStateFolder();
    if (deleteUserFiles) {
        for (const char* name : kUserSettingsFiles) failed = !DeleteInsideFolder(held, name, false) || failed;
        for (const char* name : kUserFolders) failed = !DeleteInsideFolder(held, name, true) || failed;
    }
    if (failedEntries.empty())
        failed = !DeleteInsideFolder(held, kFileListName, false) || failed;
    else
        WriteFileList(held, failedEntries);
    const bool cacheDeleted = DeleteCache(held);
    failed = !cacheDeleted || failed;
    RemoveEmptyFolders(held);
    struct stat cache {};
    if (cacheDeleted && platform::LookBeneath(held, kCacheFolder, cache) && S_ISDIR(cache.st_mode))
        SetupLog("Kept %s, which holds files that are not Corvanta's.", platform::Name(folder / kCacheFolder));
    if (failed)
        throw std::runtime_error("Some files in " + platform::EscapedText(folder.string()) +
                                 " could not be deleted. The setup log lists them. Close the programs that use them, "
                                 "then delete them yourself.");
    SetupLog("Uninstalled.");
}

}  // namespace setup
