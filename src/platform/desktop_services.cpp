#include "platform/desktop_services.hpp"

#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/processes/child_process.hpp"
#include "platform/crash_handler.hpp"
#include "platform/platform_log.hpp"

namespace platform {

namespace {

const std::vector<std::string> kExecutableDialog = {
    "zenity",
    "--file-selection",
    "--title=Choose the game's program",
    // Linux programs carry no ending; Windows games run through Wine or Proton end in .exe.
    "--file-filter=Programs | *",
    "--file-filter=Windows programs | *.exe *.EXE",
};

// Without a "--" to end its options, xdg-open would read a name that starts with "-" as one.
std::string NotAnOption(const std::string& path)
{
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

// zenity's exit code when the user closes the dialog without a choice.
constexpr int kDialogCancelled = 1;

DialogAnswer Problem(std::string sentence)
{
    PlatformLog(kLogWarning, true, "%s", Said(sentence));
    return {{}, std::move(sentence)};
}

// The path zenity prints for the choice, or why it could not ask.
DialogAnswer RunFileDialog(const std::vector<std::string>& dialog, const char* missingText)
{
    if (!IsProgramInstalled("zenity")) return Problem(missingText);
    std::string chosen;
    const int exitCode = RunProgram(dialog, &chosen);
    if (exitCode == kDialogCancelled) return {};
    if (exitCode != 0)
        return Problem("The dialog did not open: zenity ended with exit code " + std::to_string(exitCode) + ".");
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
    return {chosen, {}};
}

// What xdg-open's exit codes mean, for the user.
struct OpenFailure {
    int exitCode;
    const char* reason;
};
const OpenFailure kOpenFailures[] = {
    {2, "it does not exist"},
    {4, "the program for it failed"},
};
// xdg-open's exit code when the desktop has no program for what it was given.
constexpr int kNoProgramFor = 3;

// What the desktop lacks when it has no program for the target, and what the user can do.
std::string NoProgramReason(const std::string& pathOrAddress)
{
    std::error_code error;
    if (pathOrAddress.find("://") != std::string::npos)
        return "this desktop has no web browser. Install one, such as firefox-esr";
    if (std::filesystem::is_directory(pathOrAddress, error))
        return "this desktop has no file manager to show folders. Install one, such as nautilus";
    return "this desktop has no program for this kind of file";
}

std::string OpenProblem(const std::string& pathOrAddress, int exitCode)
{
    std::string reason =
        exitCode < 0 ? "xdg-open did not start" : "xdg-open ended with exit code " + std::to_string(exitCode);
    if (exitCode == kNoProgramFor) reason = NoProgramReason(pathOrAddress);
    for (const OpenFailure& failure : kOpenFailures)
        if (failure.exitCode == exitCode) reason = failure.reason;
    return "Could not open " + pathOrAddress + ": " + reason + ".";
}

}  // namespace

void OpenWithShell(const std::string& pathOrAddress, std::function<void(const std::string&)> onProblem)
{
    const auto report = [onProblem = std::move(onProblem)](const std::string& sentence) {
        PlatformLog(kLogWarning, true, "%s", Said(sentence));
        if (onProblem) onProblem(sentence);
    };
    if (!IsProgramInstalled("xdg-open")) {
        report("Opening links and folders needs xdg-open, which is not installed.");
        return;
    }
    // xdg-open may wait for the browser it starts, so its answer is awaited on a thread.
    std::thread([pathOrAddress, report] {
        ThreadSignalStack stack;
        const int exitCode = RunProgram({"xdg-open", NotAnOption(pathOrAddress)});
        if (exitCode != 0) report(OpenProblem(pathOrAddress, exitCode));
    }).detach();
}

bool MoveToRecycleBin(const std::string& path)
{
    return !path.empty() && RunProgram({"gio", "trash", "--", path}) == 0;
}

void BrowseForExecutable(std::function<void(const DialogAnswer&)> callback)
{
    std::thread([callback = std::move(callback)] {
        ThreadSignalStack stack;
        callback(RunFileDialog(kExecutableDialog, "Choosing a game's program needs zenity, which is not installed."));
    }).detach();
}

void BrowseForFolder(const std::string& start, std::function<void(const DialogAnswer&)> callback)
{
    std::vector<std::string> dialog = {"zenity", "--file-selection", "--directory",
                                       "--title=Choose the installation folder"};
    // A trailing slash opens the folder itself rather than selecting it in its parent.
    if (!start.empty()) dialog.push_back("--filename=" + start + (start.back() == '/' ? "" : "/"));
    std::thread([dialog = std::move(dialog), callback = std::move(callback)] {
        ThreadSignalStack stack;
        callback(RunFileDialog(dialog, "Choosing a folder needs zenity, which is not installed."));
    }).detach();
}

IconPicture ExecutableIcon(const std::string&)
{
    return {};
}

void ShowFatalError(const std::string& text)
{
    ShowErrorBox("Corvanta could not start", text);
}

}  // namespace platform
