#include "platform/files/known_folders.hpp"

#include <cstdlib>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/files/own_files.hpp"

namespace platform {

namespace {

// Far beyond any real user-dirs.dirs.
constexpr uint64_t kLargestUserDirsFile = 65536;

std::filesystem::path UserDirsFile()
{
    const std::filesystem::path config = ConfigFolder();
    if (config.empty()) return {};
    return config / "user-dirs.dirs";
}

// The variable's value when it is set to a full path, else the folder below the home folder. A
// folder that another user could change (as a variable that a shell made with plain su hands
// on may name) is passed over too; one still to be made is not.
std::filesystem::path XdgFolder(const char* variable, const char* belowHome)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && std::filesystem::path(value).is_absolute()) {
        FolderProblem problem;
        HeldFolder::Open(value, problem);
        if (problem.error != std::errc::operation_not_permitted) return value;
    }
    const std::filesystem::path home = HomeFolder();
    if (home.empty()) return {};
    return home / belowHome;
}

// The variable's folder when it is a full path that passes, else the default below the home
// folder; each made when missing, private as the desktop's base folders are.
HeldFolder HeldXdgFolder(const char* variable, const char* belowHome, FolderProblem& refused)
{
    refused = {};
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') {
        if (std::filesystem::path(value).is_absolute()) {
            HeldFolder folder = HeldFolder::Make(value, 0700, refused);
            if (folder) return folder;
        } else {
            refused = {value, "is no full path", std::make_error_code(std::errc::invalid_argument)};
        }
    }
    const std::filesystem::path home = HomeFolder();
    if (home.empty()) return {};
    FolderProblem fallback;
    HeldFolder folder = HeldFolder::Make(home / belowHome, 0700, fallback);
    if (!refused) refused = fallback;
    return folder;
}

}  // namespace

HeldFolder HeldStateFolder(FolderProblem& refused)
{
    return HeldXdgFolder("XDG_STATE_HOME", ".local/state", refused);
}

HeldFolder HeldCacheFolder(FolderProblem& refused)
{
    return HeldXdgFolder("XDG_CACHE_HOME", ".cache", refused);
}

HeldFolder HeldTemporaryFolder(FolderProblem& refused)
{
    refused = {};
    const char* value = std::getenv("TMPDIR");
    if (value != nullptr && value[0] != '\0') {
        HeldFolder folder = HeldFolder::Open(value, refused, FolderUse::NewFilesOnly);
        if (folder) return folder;
    }
    FolderProblem fallback;
    HeldFolder folder = HeldFolder::Open("/tmp", fallback, FolderUse::NewFilesOnly);
    if (!refused) refused = fallback;
    return folder;
}

std::filesystem::path HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    return home;
}

std::filesystem::path ConfigFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path UserCacheFolder()
{
    return XdgFolder("XDG_CACHE_HOME", ".cache");
}

std::filesystem::path UserDataHomeFolder()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path UserStateFolder()
{
    return XdgFolder("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path SetupLogFile()
{
    FolderProblem refused;
    const HeldFolder state = HeldStateFolder(refused);
    return state ? state.Path() / "Corvanta" / "Corvanta-Setup.log" : std::filesystem::path();
}

// The file holds lines such as XDG_PICTURES_DIR="$HOME/Pictures".
std::filesystem::path PicturesFolder(FolderProblem* refused)
{
    // The user's own configuration: read where the user's link leads, and passed over (the
    // default folder serves) when others could have changed it.
    const std::filesystem::path file = UserDirsFile();
    std::string text;
    std::error_code error;
    FolderProblem problem;
    if (file.empty()) return {};
    if (!ReadOwnFile(file, kLargestUserDirsFile, text, error, problem)) {
        if (refused != nullptr) *refused = problem;
        return {};
    }
    std::istringstream stream(text);
    const std::string prefix = "XDG_PICTURES_DIR=\"";
    std::string line;
    while (std::getline(stream, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0 || line.back() != '"') continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.compare(0, 6, "$HOME/") == 0) {
            const std::filesystem::path home = HomeFolder();
            if (home.empty()) return {};
            value = (home / value.substr(6)).string();
        }
        // A value of the home folder itself means the folder is turned off.
        if (value.empty() || value == HomeFolder().string() + "/") return {};
        return value;
    }
    return {};
}

}  // namespace platform
