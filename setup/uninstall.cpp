#include "setup/uninstall.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/known_folders.hpp"
#include "setup/desktop_entries.hpp"
#include "setup/file_list.hpp"
#include "setup/install_names.hpp"
#include "setup/installation_records.hpp"
#include "setup/running_program.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_text.hpp"

namespace setup {

namespace fs = std::filesystem;

namespace {

constexpr int kRemoveAttempts = 10;

bool IsRealFolder(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

// Removes the path and, for a real folder, everything in it; links are removed as links.
// Stops at the first error.
std::error_code RemoveTree(const fs::path& path)
{
    std::error_code error;
    if (IsRealFolder(path)) {
        std::vector<fs::path> entries;
        for (fs::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error))
            entries.push_back(entry->path());
        if (error) return error;
        for (const fs::path& entry : entries)
            if ((error = RemoveTree(entry))) return error;
    }
    fs::remove(path, error);
    return error;
}

std::error_code RemoveRecursively(const fs::path& path)
{
    std::error_code error;
    fs::remove(path, error);
    if (error != std::errc::directory_not_empty) return error;
    if ((error = RemoveTree(path))) return error;
    for (int attempt = 0; attempt < kRemoveAttempts; ++attempt) {
        fs::remove(path, error);
        if (error != std::errc::directory_not_empty && error != std::errc::permission_denied) break;
    }
    return error;
}

void RemoveMenuEntries()
{
    const fs::path programs = ApplicationsFolder();
    if (programs.empty()) return;
    std::error_code ignored;
    for (const StartMenuShortcut& shortcut : kStartMenuShortcuts) fs::remove(programs / shortcut.link, ignored);
    for (const char* former : kFormerShortcuts) fs::remove(programs / former, ignored);
    RemoveMenuIcon();
}

// Every folder below the folder (links not followed), deepest first, then the folder itself;
// each is removed only when it is empty.
void RemoveEmptyFolders(const fs::path& folder)
{
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (IsRealFolder(entry->path())) folders.push_back(entry->path());
    std::stable_sort(folders.begin(), folders.end(),
                     [](const fs::path& a, const fs::path& b) { return a.native().size() > b.native().size(); });
    if (IsRealFolder(folder)) folders.push_back(folder);
    for (const fs::path& path : folders) fs::remove(path, error);
}

}  // namespace

bool DeleteInsideFolder(const fs::path& canonicalFolder, const fs::path& path, bool recursive)
{
    std::error_code error;
    const fs::path parent = fs::weakly_canonical(path.parent_path(), error);
    if (error || !PathIsInside(parent, canonicalFolder)) {
        SetupLog("Did not delete " + path.string() + " because it is not inside the installation folder.");
        return false;
    }
    if (recursive)
        error = RemoveRecursively(path);
    else
        fs::remove(path, error);
    if (!error || error == std::errc::no_such_file_or_directory) return true;
    SetupLog("Could not delete " + path.string() + ": " + ErrorText(error.value()));
    return false;
}

void RunUninstall(const fs::path& folder, bool deleteUserFiles)
{
    SetupLog("Uninstalling from " + folder.string());
    if (!IsInstallation(folder))
        throw std::runtime_error(folder.string() +
                                 " is not a Corvanta installation, so Setup did not delete anything in it.");
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(folder, error);
    if (error) throw std::runtime_error("Could not read " + folder.string() + ": " + ErrorText(error.value()) + ".");
    CloseRunningProgram(folder);

    const fs::path registered = RegisteredInstallLocation();
    if (!registered.empty() && PathIsInside(registered, folder) && PathIsInside(folder, registered)) {
        RemoveMenuEntries();
        RemoveUninstallRecord();
    }
    RemoveAutostart(folder);

    FileList failedEntries;
    for (const std::string& entry : ReadFileList(folder))
        if (!DeleteInsideFolder(canonical, folder / entry, false)) failedEntries.insert(entry);
    bool failed = !failedEntries.empty();
    for (const char* name : kRuntimeFiles) failed = !DeleteInsideFolder(canonical, folder / name, false) || failed;
    if (deleteUserFiles) {
        for (const char* name : kUserSettingsFiles)
            failed = !DeleteInsideFolder(canonical, folder / name, false) || failed;
        for (const char* name : kUserFolders) failed = !DeleteInsideFolder(canonical, folder / name, true) || failed;
    }
    if (failedEntries.empty())
        failed = !DeleteInsideFolder(canonical, folder / kFileListName, false) || failed;
    else
        WriteFileList(folder, failedEntries);
    failed = !DeleteInsideFolder(canonical, folder / "cache", true) || failed;
    RemoveEmptyFolders(folder);
    if (failed)
        throw std::runtime_error("Some files in " + folder.string() +
                                 " could not be deleted. The setup log lists them. Close the programs that use them, "
                                 "then delete them yourself.");
    SetupLog("Uninstalled.");
}

}  // namespace setup
