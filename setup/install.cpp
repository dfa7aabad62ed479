#include "setup/install.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/known_folders.hpp"
#include "platform/new_files.hpp"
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

// The staging folder, removed with everything in it when the install ends in any way.
class StagingFolder {
public:
    StagingFolder()
    {
        std::error_code error;
        const fs::path temporary = fs::temp_directory_path(error);
        if (error)
            throw std::runtime_error("Could not create a temporary folder in " + temporary.string() + ": " +
                                     ErrorText(error.value()) + ".");
        const fs::path path = temporary / RandomName("Corvanta-Setup-");
        if (mkdir(path.c_str(), 0700) != 0)
            throw std::runtime_error("Could not create a temporary folder in " + temporary.string() + ": " +
                                     ErrorText(errno) + ".");
        path_ = path;
    }
    ~StagingFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Writes the file list when an error leaves the install's guarded steps once it has been read,
// so that the list still names every file that is already in place.
struct FileListGuard {
    bool& armed;
    const fs::path& folder;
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
void CopyOver(const fs::path& source, const fs::path& target)
{
    const std::string name = target.filename().string();
    const std::error_code error = platform::CopyFileBeneath(source, target.parent_path(), name, name + ".setup-new");
    if (error) throw fs::filesystem_error("copy", source, target, error);
}

// The installed copy is the running program itself; a link to it is no installed copy.
bool SameFile(const fs::path& running, const fs::path& installed)
{
    std::error_code error;
    if (fs::symlink_status(installed, error).type() != fs::file_type::regular) return false;
    return fs::equivalent(running, installed, error) && !error;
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

void RemoveStaleFiles(const fs::path& folder, FileList& list)
{
    for (const char* name : kStaleFiles) {
        RemoveFile(folder / name);
        list.erase(name);
    }
    RemoveFile(folder / "unins000.exe");
    RemoveFile(folder / "unins000.dat");
    for (const char* name : {kFormerProgramFile, kFormerSetupFile}) {
        RemoveFile(folder / name);
        list.erase(name);
    }
}

void PlaceSetupCopyAndRecords(const fs::path& folder, FileList& list)
{
    list.insert(kSetupFile);
    const fs::path self = SetupModulePath();
    if (!SameFile(self, folder / kSetupFile)) CopyOver(self, folder / kSetupFile);
    const fs::path programs = ApplicationsFolder();
    for (const StartMenuShortcut& shortcut : kStartMenuShortcuts)
        CreateShortcut(programs / shortcut.link, folder / shortcut.target, shortcut);
    InstallMenuIcon(EmbeddedResource(kLogoResource));
    for (const char* former : kFormerShortcuts)
        if (!programs.empty()) RemoveFile(programs / former);
    RegisterUninstall(folder, list);
}

// The steps between reading the file list and writing it.
void PlaceFiles(const fs::path& source, const InstallRequest& request, FileList& list, bool replacesInstallation)
{
    const fs::path& folder = request.folder;
    std::vector<fs::path> staged;
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) staged.push_back(entry.path());
    std::sort(staged.begin(), staged.end());
    for (const fs::path& file : staged) {
        list.insert(file.filename().string());
        CopyOver(file, folder / file.filename());
    }
    // Never in someone else's folder: these names could be anybody's files there.
    if (replacesInstallation) RemoveStaleFiles(folder, list);
    if (!request.portable) PlaceSetupCopyAndRecords(folder, list);
    WriteFileList(folder, list);
}

}  // namespace

void CreateInstallFolder(const fs::path& folder)
{
    RefuseSharedFolder(folder);
    std::vector<fs::path> missing;
    for (fs::path path = NormalFolder(folder); path.has_relative_path(); path = path.parent_path()) {
        std::error_code error;
        if (fs::exists(fs::status(path, error))) break;
        missing.push_back(path);
    }
    for (auto path = missing.rbegin(); path != missing.rend(); ++path) {
        if (mkdir(path->c_str(), kFolderMode) != 0 && errno != EEXIST)
            throw std::runtime_error("Could not create " + path->string() + ": " + ErrorText(errno) + ".");
    }
    // Judged again once it stands: a link planted where a folder was being made shows now.
    RefuseSharedFolder(folder);
    struct stat facts {};
    if (stat(folder.c_str(), &facts) != 0) throw WriteError(folder, errno);
    if (!S_ISDIR(facts.st_mode)) throw WriteError(folder, ENOTDIR);
    if (!missing.empty() && !PathIsInside(folder, platform::HomeFolder()))
        SetupLog("Created " + missing.back().string() + ", which only this user can change.");
}

void InstallFiles(const fs::path& source, const InstallRequest& request, SetupProgress& progress)
{
    const fs::path& folder = request.folder;
    progress.SetStep("Installing to " + folder.string());
    progress.SetDetail("");
    CloseRunningProgram(folder);
    const bool replacesInstallation = HoldsInstallation(folder);
    FileList list;
    bool armed = false;
    const FileListGuard guard{armed, folder, list};
    try {
        CreateInstallFolder(folder);
        list = ReadFileList(folder);
        armed = true;
        PlaceFiles(source, request, list, replacesInstallation);
    } catch (const fs::filesystem_error& error) {
        guard.Write();
        const fs::path& named = error.path2().empty() ? error.path1() : error.path2();
        throw std::runtime_error("Could not write " + named.string() + ": " + ErrorText(error.code().value()) + ".");
    } catch (...) {
        guard.Write();
        throw;
    }
    progress.SetFraction(0.1f);
}

bool RunInstall(const InstallRequest& request, SetupProgress& progress)
{
    SetupLog(std::string("Installing Corvanta ") + kSetupVersion + " to " + request.folder.string());
    const StagingFolder staging;
    const fs::path files = staging.Path() / "files";
    if (mkdir(files.c_str(), 0700) != 0)
        throw std::runtime_error("Could not prepare " + staging.Path().string() + ": " + ErrorText(errno) + ".");
    for (const StagedFile& staged : kStagedFiles) {
        const fs::path file = files / staged.name;
        WriteWholeFile(file, EmbeddedResource(staged.resource));
        if (staged.program && chmod(file.c_str(), 0755) != 0)
            throw std::runtime_error("Could not write " + file.string() + ".");
    }
    if (progress.cancel) throw Cancelled{};
    InstallFiles(files, request, progress);
    const bool complete = !request.downloadEffects || DownloadEffects(request.folder, progress);
    SetupLog(complete ? "Installation finished." : "Installation finished without the parts listed above.");
    return complete;
}

}  // namespace setup
