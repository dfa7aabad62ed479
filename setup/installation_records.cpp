#include "setup/installation_records.hpp"

#include <fstream>
#include <stdexcept>

#include "platform/child_process.hpp"
#include "platform/known_folders.hpp"
#include "platform/start_with_system.hpp"
#include "setup/install_names.hpp"
#include "setup/setup_files.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_text.hpp"

namespace setup {

namespace {

constexpr const char* kRecordSection = "[Uninstall]";
constexpr const char* kPublisher = "Corvanta";
constexpr const char* kInformationPage = "https://corvanta.app/";
constexpr const char* kHelpPage = "https://corvanta.app/help";

std::string Quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

uint64_t ListedBytes(const std::filesystem::path& folder, const FileList& list)
{
    uint64_t total = 0;
    for (const std::string& entry : list) {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(folder / entry, error);
        if (!error) total += size;
    }
    return total;
}

// The value of a key of the record; empty when it has none.
std::string RecordValue(const std::string& key)
{
    const std::filesystem::path path = UninstallRecordPath();
    if (path.empty()) return {};
    std::ifstream file(path, std::ios::binary);
    bool inSection = false;
    for (std::string line; std::getline(file, line);) {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') inSection = line == kRecordSection;
        if (inSection && line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=')
            return platform::DesktopEntryValueText(std::string_view(line).substr(key.size() + 1));
    }
    return {};
}

bool IsRegularFile(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::filesystem::path UninstallRecordPath()
{
    const std::filesystem::path config = platform::ConfigFolder();
    return config.empty() ? config : config / "Corvanta" / "Uninstall.ini";
}

void RegisterUninstall(const std::filesystem::path& folder, const FileList& list)
{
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
        {"EstimatedSize", std::to_string(ListedBytes(folder, list) >> 10)},
        {"NoRepair", "1"},
    };
    std::string text = std::string(kRecordSection) + "\n";
    for (const auto& [key, value] : values) text += std::string(key) + "=" + platform::DesktopEntryValue(value) + "\n";
    const std::filesystem::path path = UninstallRecordPath();
    std::error_code error;
    const std::string failure = "Could not record the installation in " + path.string() + ".";
    if (path.empty() || (std::filesystem::create_directories(path.parent_path(), error), error))
        throw std::runtime_error(failure);
    try {
        ReplaceFile(path, text);
    } catch (const std::exception&) {
        throw std::runtime_error(failure);
    }
}

void RemoveUninstallRecord()
{
    const std::filesystem::path path = UninstallRecordPath();
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    // The folder holds nothing else of ours; it goes when nothing else is left in it.
    std::filesystem::remove(path.parent_path(), ignored);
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

bool IsInstallation(const std::filesystem::path& folder)
{
    return IsRegularFile(folder / kFileListName) &&
           (IsRegularFile(folder / kProgramFile) || IsRegularFile(folder / kFormerProgramFile));
}

void RemoveAutostart(const std::filesystem::path& folder)
{
    const std::string program = platform::AutostartProgram();
    const std::filesystem::path installed = folder / kProgramFile;
    if (program.empty() || !PathIsInside(program, installed) || !PathIsInside(installed, program)) return;
    std::error_code error;
    std::filesystem::remove(platform::AutostartEntryPath(), error);
    if (!error) SetupLog("Removed Corvanta from the apps that start when you log in.");
}

void LaunchProgram(const std::filesystem::path& folder)
{
    platform::StartDetachedProgram({(folder / kProgramFile).string()}, folder);
}

}  // namespace setup
