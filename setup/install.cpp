#include "setup/install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/files/descriptors.hpp"
#include "platform/files/known_folders.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/private_folder.hpp"
#include "platform/files/regular_files.hpp"
#include "setup/desktop_entries.hpp"
#include "setup/effects_download.hpp"
#include "setup/embedded_resources.hpp"
#include "setup/file_list.hpp"
#include "setup/install_names.hpp"
#include "setup/install_folder_check.hpp"
#include "setup/installation_records.hpp"
#include "setup/running_program.hpp"
#include "setup/setup_files.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_text.hpp"

namespace setup {

namespace fs = std::filesystem;

namespace {

// The resources unpacked for an install: file name, resource, whether it is a program.
struct StagedFile {
    const char* name;
    int resource;
    bool program;
};

constexpr StagedFile kStagedFiles[] = {
    {kProgramFile, kProgramResource, true},
    {kLicenceFile, kLicenceResource, false},
    {kNoticesFile, kNoticesResource, false},
};

constexpr mode_t kFolderMode = 0755;

// The staging folder: a new private folder in the temporary folder, removed with everything in
// it when the install ends in any way. It is read only through the open folder.
class StagingFolder {
public:
    StagingFolder()
    {
        platform::FolderProblem problem;
        temporary_ = platform::HeldTemporaryFolder(problem);
        if (temporary_) folder_ = platform::MakeFreshPrivateFolder(temporary_, "Corvanta-Setup-", problem);
        if (!folder_) {
            const std::string where = problem.element.string();
            throw std::runtime_error("Could not create a temporary folder in " + where + ": " + problem.why + ".");
        }
    }
    ~StagingFolder() { platform::RemoveBeneath(temporary_, folder_.Path().filename(), true); }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const platform::HeldFolder& Folder() const { return folder_; }

private:
    platform::HeldFolder temporary_;
    platform::HeldFolder folder_;
};

// Writes the file list when an error leaves the install's guarded steps once it has been read,
// so that the list still names every file that is already in place.
struct FileListGuard {
    bool& armed;
    const platform::HeldFolder& folder;
    const FileList& list;

    void Write() const
    {
        if (!armed) return;
        try {
            WriteFileList(folder, list);
        } catch (const std::exception& error) {
            SetupLog(error.what());
        }
    }
};

fs::filesystem_error WriteError(const fs::path& path, int code)
{
    return fs::filesystem_error("copy", path, std::error_code(code, std::generic_category()));
}

// Copies beside the target and then moves over it: a running program file cannot be written,
// but it can be replaced, and nobody ever sees half a file. Neither name is written through a
// link: the installed file is always a regular file of the installation.
void CopyOver(int source, const fs::path& sourceName, const platform::HeldFolder& folder, const std::string& name)
{
    const std::error_code error = platform::CopyFileBeneath(source, folder, name, name + ".setup-new");
    if (error) throw fs::filesystem_error("copy", sourceName, folder.Path() / name, error);
}

void CopyStaged(const platform::HeldFolder& source, const std::string& name, const platform::HeldFolder& folder)
{
    std::error_code error;
    const platform::UniqueDescriptor file(platform::OpenRegularFileBeneath(source, name, error));
    if (file.fd < 0) throw fs::filesystem_error("copy", source.Path() / name, folder.Path() / name, error);
    CopyOver(file.fd, source.Path() / name, folder, name);
}

// The installed copy is the running program itself.
bool IsRunningSetup(const platform::HeldFolder& folder)
{
    struct stat running {
    }, installed{};
    return stat("/proc/self/exe", &running) == 0 && platform::LookBeneath(folder, kSetupFile, installed) &&
           S_ISREG(installed.st_mode) && running.st_dev == installed.st_dev && running.st_ino == installed.st_ino;
}

// The folder already holds a Corvanta installation: its file list, or the recorded location.
bool HoldsInstallation(const fs::path& folder)
{
    std::error_code error;
    if (fs::is_regular_file(folder / kFileListName, error)) return true;
    const fs::path registered = RegisteredInstallLocation();
    return !registered.empty() && PathIsInside(registered, folder) && PathIsInside(folder, registered);
}

// A folder that other users can change could hold their links and programs in place of ours;
// its permissions are the user's to change, not Setup's.
void RefuseSharedFolder(const fs::path& folder)
{
    if (const std::string problem = SharedFolderProblem(folder); !problem.empty()) throw std::runtime_error(problem);
}

// The folders outside the installation that an install writes to: the applications menu, the
// icon theme and the record, below the home folder (or where XDG_DATA_HOME and XDG_CONFIG_HOME
// say). Judged before anything is placed, so that a folder Setup may not write to, such as a
// user's home for the administrator whose shell kept that user's HOME, stops the install with
// why while the installation folder is still untouched.
void RefuseRecordFoldersItCannotUse()
{
    const struct {
        fs::path folder;
        std::string failure;
    } folders[] = {
        {ApplicationsFolder(), "Could not add Corvanta to the applications menu"},
        {MenuIconPath().parent_path(), "Could not write the menu icon"},
        {UninstallRecordPath().parent_path(), "Could not record the installation"},
    };
    for (const auto& [folder, failure] : folders) {
        if (folder.empty()) throw std::runtime_error(failure + ": there is no home folder.");
        platform::FolderProblem problem;
        if (!platform::HeldFolder::Open(folder, problem) && problem.error == std::errc::operation_not_permitted)
            throw std::runtime_error(failure + ": " + problem.Text() + ".");
    }
}

void RemoveStaleFiles(const platform::HeldFolder& folder, FileList& list)
{
    for (const char* name : kStaleFiles) {
        RemoveFile(folder, name);
        list.erase(name);
    }
    RemoveFile(folder, "unins000.exe");
    RemoveFile(folder, "unins000.dat");
    for (const char* name : {kFormerProgramFile, kFormerSetupFile}) {
        RemoveFile(folder, name);
        list.erase(name);
    }
}

void PlaceSetupCopyAndRecords(const platform::HeldFolder& folder, FileList& list)
{
    list.insert(kSetupFile);
    if (!IsRunningSetup(folder)) {
        const platform::UniqueDescriptor self(open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
        if (self.fd < 0) throw WriteError(folder.Path() / kSetupFile, errno);
        CopyOver(self.fd, SetupModulePath(), folder, kSetupFile);
    }
    const fs::path programs = ApplicationsFolder();
    for (const StartMenuShortcut& shortcut : kStartMenuShortcuts)
        CreateShortcut(programs / shortcut.link, folder.Path() / shortcut.target, shortcut);
    InstallMenuIcon(EmbeddedResource(kLogoResource));
    for (const char* former : kFormerShortcuts)
        if (!programs.empty()) RemoveFile(programs / former);
    RegisterUninstall(folder, list);
}

// The steps between reading the file list and writing it.
void PlaceFiles(const platform::HeldFolder& source, const InstallRequest& request, const platform::HeldFolder& folder,
                FileList& list, bool replacesInstallation)
{
    for (const StagedFile& staged : kStagedFiles) {
        list.insert(staged.name);
        CopyStaged(source, staged.name, folder);
    }
    // Never in someone else's folder: these names could be anybody's files there.
    if (replacesInstallation) RemoveStaleFiles(folder, list);
    if (!request.portable) PlaceSetupCopyAndRecords(folder, list);
    WriteFileList(folder, list);
}

}  // namespace

platform::HeldFolder CreateInstallFolder(const fs::path& folder)
{
    RefuseSharedFolder(folder);
    fs::path topmostMissing;
    for (fs::path path = NormalFolder(folder); path.has_relative_path(); path = path.parent_path()) {
        std::error_code error;
        if (fs::exists(fs::symlink_status(path, error))) break;
        topmostMissing = path;
    }
    // Made and judged on the way down, element by element: a link or a folder of someone else's
    // planted where a folder was being made is refused, not used.
    platform::FolderProblem problem;
    platform::HeldFolder held = platform::HeldFolder::Make(folder, kFolderMode, problem);
    if (!held && problem.error == std::errc::operation_not_permitted)
        throw std::runtime_error(RefusalSentence(problem, folder));
    if (!held) {
        if (problem.element == topmostMissing || PathIsInside(problem.element, topmostMissing))
            throw std::runtime_error("Could not create " + problem.element.string() + ": " +
                                     ErrorText(problem.error.value()) + ".");
        throw WriteError(folder, problem.error.value());
    }
    if (!topmostMissing.empty() && !PathIsInside(folder, platform::HomeFolder()))
        SetupLog("Created " + topmostMissing.string() + ", which only this user can change.");
    return held;
}

platform::HeldFolder InstallFiles(const platform::HeldFolder& source, const InstallRequest& request,
                                  SetupProgress& progress)
{
    const fs::path& folder = request.folder;
    progress.SetStep("Installing to " + folder.string());
    progress.SetDetail("");
    if (!request.portable) RefuseRecordFoldersItCannotUse();
    CloseRunningProgram(folder);
    const bool replacesInstallation = HoldsInstallation(folder);
    platform::HeldFolder held;
    FileList list;
    bool armed = false;
    const FileListGuard guard{armed, held, list};
    try {
        held = CreateInstallFolder(folder);
        list = ReadFileList(held);
        armed = true;
        PlaceFiles(source, request, held, list, replacesInstallation);
    } catch (const fs::filesystem_error& error) {
        guard.Write();
        const fs::path& named = error.path2().empty() ? error.path1() : error.path2();
        throw std::runtime_error("Could not write " + named.string() + ": " + ErrorText(error.code().value()) + ".");
    } catch (...) {
        guard.Write();
        throw;
    }
    progress.SetFraction(0.1f);
    return held;
}

bool RunInstall(const InstallRequest& request, SetupProgress& progress)
{
    SetupLog(std::string("Installing Corvanta ") + kSetupVersion + " to " + request.folder.string());
    const StagingFolder staging;
    platform::FolderProblem problem;
    const platform::HeldFolder files = staging.Folder().MakeBelow("files", 0700, problem);
    if (!files)
        throw std::runtime_error("Could not prepare " + staging.Folder().Path().string() + ": " + problem.why + ".");
    for (const StagedFile& staged : kStagedFiles)
        WriteWholeFile(files, staged.name, EmbeddedResource(staged.resource), staged.program ? 0755 : 0666);
    if (progress.cancel) throw Cancelled{};
    const platform::HeldFolder folder = InstallFiles(files, request, progress);
    const bool complete = !request.downloadEffects || DownloadEffects(folder, progress);
    SetupLog(complete ? "Installation finished." : "Installation finished without the parts listed above.");
    return complete;
}

}  // namespace setup
