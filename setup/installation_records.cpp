#include "setup/installation_records.hpp"

#include <sys/stat.h>

#include <atomic>
#include <sstream>
#include <stdexcept>

#include "platform/processes/child_process.hpp"
#include "platform/files/known_folders.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/own_files.hpp"
#include "platform/sentence.hpp"
#include "platform/start_with_system.hpp"
#include "setup/install_names.hpp"
#include "setup/setup_files.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_text.hpp"
#include "platform/escaped_text.hpp"

namespace setup {

namespace {

constexpr const char* kRecordSection = "[Uninstall]";
constexpr const char* kPublisher = "Corvanta";
constexpr const char* kInformationPage = "https://corvanta.app/";
constexpr const char* kHelpPage = "https://corvanta.app/help";

// A path as the first word of a command, quoted as the applications menu's entries quote theirs,
// so that a quote, a backslash or a dollar sign in the folder's name reads back as it was.
std::string Quoted(const std::filesystem::path& path)
{
    return platform::DesktopExecArgument(path.string(), true);
}

uint64_t ListedBytes(const platform::HeldFolder& folder, const FileList& list)
{
    uint64_t total = 0;
    for (const std::string& entry : list) {
        struct stat facts {};
        if (platform::LookBeneath(folder, entry, facts) && S_ISREG(facts.st_mode))
            total += static_cast<uint64_t>(facts.st_size);
    }
    return total;
}

// Far more than a record holds.
constexpr uint64_t kLargestRecord = 1 << 20;

// The value of a key of the record; empty when it has none. The record is read only where
// nobody else can change it nor any folder on the way, wherever the user's own link leads.
std::string RecordValue(const std::string& key)
{
    const std::filesystem::path path = UninstallRecordPath();
    if (path.empty()) return {};
    std::error_code error;
    platform::FolderProblem problem;
    std::string text;
    if (!platform::ReadOwnFile(path, kLargestRecord, text, error, problem)) {
        static std::atomic<bool> named{false};
        if (problem && !named.exchange(true)) SetupLog("%s, so Setup leaves it out.", platform::Said(problem.Text()));
        return {};
    }
    std::istringstream file(text);
    bool inSection = false;
    for (std::string line; std::getline(file, line);) {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') inSection = line == kRecordSection;
        if (inSection && line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=')
            return platform::DesktopEntryValueText(std::string_view(line).substr(key.size() + 1));
    }
    return {};
}

// Why the file could not be deleted: its folder's problem when the folder is refused, else the
// system's error; empty when it is gone.
std::string RemovalProblem(const std::filesystem::path& file)
{
    std::error_code error;
    platform::FolderProblem problem;
    const platform::HeldFolder folder = platform::HoldFolderOf(file, error, &problem);
    if (folder) error = platform::RemoveBeneath(folder, file.filename(), false);
    if (!error || error == std::errc::no_such_file_or_directory) return {};
    return !folder && problem ? problem.Text() : ErrorText(error.value());
}

}  // namespace

std::filesystem::path UninstallRecordPath()
{
    const std::filesystem::path config = platform::ConfigFolder();
    return config.empty() ? config : config / "Corvanta" / "Uninstall.ini";
}

void RegisterUninstall(const platform::HeldFolder& held, const FileList& list)
{
    const std::filesystem::path& folder = held.Path();
    const std::filesystem::path setupCopy = folder / kSetupFile;
    const std::pair<const char*, std::string> values[] = {
        {"DisplayName", "Corvanta"},
        {"DisplayVersion", kSetupVersion},
        {"Publisher", kPublisher},
        {"DisplayIcon", (folder / kProgramFile).string()},
        {"InstallLocation", folder.string()},
        {"UninstallString", Quoted(setupCopy) + " --uninstall"},
        {"QuietUninstallString", Quoted(setupCopy) + " --uninstall --silent"},
        {"ModifyPath", Quoted(setupCopy)},
        {"URLInfoAbout", kInformationPage},
        {"HelpLink", kHelpPage},
        {"EstimatedSize", std::to_string(ListedBytes(held, list) >> 10)},
        {"NoRepair", "1"},
    };
    std::string text = std::string(kRecordSection) + "\n";
    for (const auto& [key, value] : values) text += std::string(key) + "=" + platform::DesktopEntryValue(value) + "\n";
    const std::filesystem::path path = UninstallRecordPath();
    const std::string failure = "Could not record the installation in " + platform::EscapedText(path.string()) + ".";
    if (path.empty()) throw std::runtime_error(failure);
    try {
        ReplaceFile(path, text);
    } catch (const std::exception& error) {
        throw std::runtime_error(failure + " " + platform::ErrorSaid(error).Text());
    }
}

void RemoveUninstallRecord()
{
    const std::filesystem::path path = UninstallRecordPath();
    std::error_code ignored;
    const platform::HeldFolder config =
        path.empty() ? platform::HeldFolder() : platform::HoldFolderOf(path.parent_path(), ignored);
    if (!config) return;
    const std::filesystem::path folder = path.parent_path().filename();
    platform::RemoveBeneath(config, folder / path.filename(), false);
    // The folder holds nothing else of ours; it goes when nothing else is left in it.
    platform::RemoveBeneath(config, folder, false);
}

std::filesystem::path RegisteredInstallLocation()
{
    const std::string location = RecordValue("InstallLocation");
    return location.empty() ? std::filesystem::path() : NormalFolder(location);
}

std::optional<FoundInstallation> FindInstallation()
{
    const std::filesystem::path folder = RegisteredInstallLocation();
    if (folder.empty()) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::exists(folder / kProgramFile, error) &&
        !std::filesystem::exists(folder / kFormerProgramFile, error))
        return std::nullopt;
    return FoundInstallation{folder, RecordValue("DisplayVersion")};
}

bool IsInstallation(const platform::HeldFolder& folder)
{
    const auto isRegular = [&](const char* name, bool orLink) {
        struct stat facts {};
        return platform::LookBeneath(folder, name, facts) &&
               (S_ISREG(facts.st_mode) || (orLink && S_ISLNK(facts.st_mode)));
    };
    // The list may be the user's own link: it is judged where it leads when it is read, and a
    // refusal is named there rather than taken for a folder that holds no installation.
    return isRegular(kFileListName, true) && (isRegular(kProgramFile, false) || isRegular(kFormerProgramFile, false));
}

void RemoveAutostart(const std::filesystem::path& folder)
{
    const std::string program = platform::AutostartProgram();
    const std::filesystem::path installed = folder / kProgramFile;
    if (program.empty() || !PathIsInside(program, installed) || !PathIsInside(installed, program)) return;
    const std::filesystem::path entry = platform::AutostartEntryPath();
    if (const std::string why = RemovalProblem(entry); !why.empty()) {
        SetupLog("Corvanta still starts when you log in: Setup could not delete %s: %s.", platform::Name(entry),
                 platform::Said(why));
        return;
    }
    SetupLog("Removed Corvanta from the apps that start when you log in.");
}

void LaunchProgram(const std::filesystem::path& folder)
{
    platform::FolderProblem refused;
    const platform::HeldFolder held = platform::HeldFolder::Open(folder, refused);
    if (held) platform::StartDetachedProgram(held, kProgramFile, {(folder / kProgramFile).string()});
}

}  // namespace setup
