#include "setup/install.hpp"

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
#include "platform/files/private_folder.hpp"
#include "platform/files/regular_files.hpp"
#include "platform/folder_access.hpp"
#include "platform/sentence.hpp"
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
            const std::string where = platform::EscapedText(problem.element.string());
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
            SetupLog("%s", platform::ErrorSaid(error));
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

// The files outside the installation that an install writes: the applications menu's entry, the
// icon and the record, below the home folder (or where XDG_DATA_HOME and XDG_CONFIG_HOME say).
// Their folders are judged before anything is placed, so that a folder Setup may not write to,
// such as a user's home for the administrator whose shell kept that user's HOME, or a folder
// the user made read-only, stops the install with why while nothing is changed yet.
void RefuseRecordFoldersItCannotUse()
{
    const fs::path applications = ApplicationsFolder();
    const struct {
        fs::path file;
        std::string failure;
        std::string deed;  // what Setup could not do, after "cannot"
    } files[] = {
        {applications.empty() ? applications : applications / kStartMenuShortcuts[0].link,
         "Could not add Corvanta to the applications menu", "add Corvanta to the applications menu"},
        {MenuIconPath(), "Could not write the menu icon", "place the menu icon"},
        {UninstallRecordPath(), "Could not record the installation", "record the installation"},
    };
    for (const auto& [file, failure, deed] : files) {
        if (file.empty()) throw std::runtime_error(failure + ": there is no home folder.");
        platform::FolderProblem problem;
        if (!platform::HeldFolder::Open(file.parent_path(), problem) &&
            problem.error == std::errc::operation_not_permitted)
            throw std::runtime_error(failure + ": " + problem.Text() + ".");
        if (const fs::path refusing = platform::FolderRefusingChanges(file); !refusing.empty())
            throw MendFirst("Setup changed nothing, as it cannot " + deed + ": " +
                            platform::CannotChangeFilesText(refusing, "install again"));
    }
}

// What an install places after the program files, in order; a failure on the way leaves the
// rest unplaced.
constexpr const char* kRecordParts[] = {"its entries in the applications menu", "its menu icon",
                                        "its uninstall record"};

// How far an install got, for the sentence of a failure.
struct Placed {
    bool programFiles = false;
    size_t recordParts = 0;  // of kRecordParts
};

// What the install did and did not do, after the failure's sentence, once the program files
// are in place: a later step that failed does not undo them.
std::string PartlyInstalledText(const InstallRequest& request, bool replaced, const Placed& placed)
{
    std::vector<std::string> missing;
    for (size_t part = placed.recordParts; !request.portable && part < std::size(kRecordParts); ++part)
        missing.push_back(kRecordParts[part]);
    if (request.downloadEffects) missing.push_back("the downloaded effects");
    std::string list;
    for (size_t i = 0; i < missing.size(); ++i)
        list += (i == 0 ? "" : i + 1 == missing.size() ? " or " : ", ") + missing[i];
    return "Corvanta's program files in " + platform::EscapedText(request.folder.string()) + " are " +
           (replaced ? "updated" : "installed") + ", but " +
           (missing.empty() ? std::string("Setup did not finish") : "not " + list) +
           ": install again once that is mended.";
}

[[noreturn]] void ThrowFailure(const std::string& sentence, const InstallRequest& request, bool replaced,
                               const Placed& placed)
{
    if (!placed.programFiles) throw std::runtime_error(sentence);
    throw MendFirst(sentence + " " + PartlyInstalledText(request, replaced, placed));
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

void PlaceSetupCopyAndRecords(const platform::HeldFolder& folder, FileList& list, Placed& placed)
{
    list.insert(kSetupFile);
    if (!IsRunningSetup(folder)) {
        const platform::UniqueDescriptor self(open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
        if (self.fd < 0) throw WriteError(folder.Path() / kSetupFile, errno);
        CopyOver(self.fd, SetupModulePath(), folder, kSetupFile);
    }
    placed.programFiles = true;
    const fs::path programs = ApplicationsFolder();
    for (const StartMenuShortcut& shortcut : kStartMenuShortcuts)
        CreateShortcut(programs / shortcut.link, folder.Path() / shortcut.target, shortcut);
    ++placed.recordParts;
    InstallMenuIcon(EmbeddedResource(kLogoResource));
    ++placed.recordParts;
    for (const char* former : kFormerShortcuts)
        if (!programs.empty()) RemoveFile(programs / former);
    RegisterUninstall(folder, list);
    ++placed.recordParts;
}

// The steps between reading the file list and writing it.
void PlaceFiles(const platform::HeldFolder& source, const InstallRequest& request, const platform::HeldFolder& folder,
                FileList& list, bool replacesInstallation, Placed& placed)
{
    for (const StagedFile& staged : kStagedFiles) {
        list.insert(staged.name);
        CopyStaged(source, staged.name, folder);
    }
    // Never in someone else's folder: these names could be anybody's files there.
    if (replacesInstallation) RemoveStaleFiles(folder, list);
    placed.programFiles = request.portable;
    if (!request.portable) PlaceSetupCopyAndRecords(folder, list, placed);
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
            throw std::runtime_error("Could not create " + platform::EscapedText(problem.element.string()) + ": " +
                                     ErrorText(problem.error.value()) + ".");
        throw WriteError(folder, problem.error.value());
    }
    if (!topmostMissing.empty() && !PathIsInside(folder, platform::HomeFolder()))
        SetupLog("Created %s, which only this user can change.", platform::Name(topmostMissing));
    return held;
}

platform::HeldFolder InstallFiles(const platform::HeldFolder& source, const InstallRequest& request,
                                  SetupProgress& progress)
{
    const fs::path& folder = request.folder;
    progress.SetStep("Installing to " + platform::EscapedText(folder.string()));
    progress.SetDetail("");
    if (!request.portable) RefuseRecordFoldersItCannotUse();
    CloseRunningProgram(folder);
    const bool replacesInstallation = HoldsInstallation(folder);
    platform::HeldFolder held;
    FileList list;
    bool armed = false;
    Placed placed;
    const FileListGuard guard{armed, held, list};
    try {
        held = CreateInstallFolder(folder);
        list = ReadFileList(held);
        armed = true;
        PlaceFiles(source, request, held, list, replacesInstallation, placed);
    } catch (const fs::filesystem_error& error) {
        guard.Write();
        const fs::path& named = error.path2().empty() ? error.path1() : error.path2();
        ThrowFailure(
            "Could not write " + platform::EscapedText(named.string()) + ": " + ErrorText(error.code().value()) + ".",
            request, replacesInstallation, placed);
    } catch (const std::exception& error) {
        guard.Write();
        ThrowFailure(error.what(), request, replacesInstallation, placed);
    } catch (...) {
        guard.Write();
        throw;
    }
    progress.SetFraction(0.1f);
    return held;
}

bool RunInstall(const InstallRequest& request, SetupProgress& progress)
{
    SetupLog("Installing Corvanta %s to %s", platform::Said(kSetupVersion), platform::Name(request.folder));
    const StagingFolder staging;
    platform::FolderProblem problem;
    const platform::HeldFolder files = staging.Folder().MakeBelow("files", 0700, problem);
    if (!files)
        throw std::runtime_error("Could not prepare " + platform::EscapedText(staging.Folder().Path().string()) + ": " +
                                 problem.why + ".");
    for (const StagedFile& staged : kStagedFiles)
        WriteWholeFile(files, staged.name, EmbeddedResource(staged.resource), staged.program ? 0755 : 0666);
    if (progress.cancel) throw Cancelled{};
    const platform::HeldFolder folder = InstallFiles(files, request, progress);
    const bool complete = !request.downloadEffects || DownloadEffects(folder, progress);
    SetupLog("%s", platform::Said(complete ? "Installation finished."
                                           : "Installation finished without the parts listed above."));
    return complete;
}

}  // namespace setup
