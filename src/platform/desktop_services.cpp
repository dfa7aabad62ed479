#include "platform/desktop_services.hpp"

#include <cstdio>
#include <thread>

#include "platform/child_process.hpp"
#include "platform/crash_handler.hpp"
#include "platform/platform_log.hpp"

namespace platform {

namespace {


const std::vector<std::string> kExecutableDialog = {
    "zenity",
    "--file-selection",
    "--title=Choose the game's program",
    "--file-filter=Programs | *.exe",
    "--file-filter=All files | *",
};

// Without a "--" to end its options, xdg-open would read a name that starts with "-" as one.
std::string NotAnOption(const std::string& path)
{
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

std::string ChooseExecutable()
{
    if (!IsProgramInstalled("zenity")) {
        PlatformLog(kLogWarning, true, "Choosing a game's program needs zenity, which is not installed.");
        return {};
    }
    std::string chosen;
    if (RunProgram(kExecutableDialog, &chosen) != 0) return {};
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
    return chosen;
}

}  // namespace

void OpenWithShell(const std::string& pathOrAddress)
{
    const pid_t opener = StartProgram({"xdg-open", NotAnOption(pathOrAddress)});
    if (opener < 0) {
        PlatformLog(kLogWarning, false, "Could not open %s: xdg-open did not start.", pathOrAddress.c_str());
        return;
    }
    ReapInBackground(opener);
}

bool MoveToRecycleBin(const std::string& path)
{
    return !path.empty() && RunProgram({"gio", "trash", "--", path}) == 0;
}

void BrowseForExecutable(std::function<void(const std::string&)> callback)
{
    std::thread([callback = std::move(callback)] {
        ThreadSignalStack stack;
        callback(ChooseExecutable());
    }).detach();
}

IconPicture ExecutableIcon(const std::string&)
{
    return {};
}

void ShowFatalError(const std::string& text)
{
    std::fprintf(stderr, "Corvanta could not start: %s\n", text.c_str());
}

}  // namespace platform
