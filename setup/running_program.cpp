/*
 * Finds and closes copies of the program that run from a given folder, by way of their windows.
 * For each window class the top-level windows are listed, a window's process id is turned into the
 * path of its executable, and PathIsInside decides whether that lies in the folder.
 * FindRunningProgram stops at the first match, while CloseRunningProgram repeats the search until
 * none is left.
 */
#include "setup/running_program.hpp"

#include <optional>
#include <stdexcept>

#include "platform/close_request.hpp"
#include "platform/processes/processes.hpp"
#include "setup/install_names.hpp"
#include "setup/setup_log.hpp"

namespace setup {

namespace {

constexpr const char* kProgramWindowClasses[] = {"CorvantaMessages", "Halvorind"};
constexpr int kCloseWaitMilliseconds = 10000;

bool RunsFrom(const platform::ClassWindow& window, const std::filesystem::path& folder)
{
    if (window.processId == 0) return false;
    const std::string image = platform::ProcessImagePath(window.processId);
    return !image.empty() && PathIsInside(image, folder);
}

std::optional<platform::ClassWindow> FirstWindowRunningFrom(const char* className, const std::filesystem::path& folder)
{
    for (const platform::ClassWindow& window : platform::TopLevelWindowsOfClass(className))
        if (RunsFrom(window, folder)) return window;
    return std::nullopt;
}

}  // namespace

bool FindRunningProgram(const std::filesystem::path& folder)
{
    if (folder.empty()) return false;
    for (const char* className : kProgramWindowClasses)
        if (FirstWindowRunningFrom(className, folder)) return true;
    return false;
}

void CloseRunningProgram(const std::filesystem::path& folder)
{
    if (folder.empty()) return;
    for (const char* className : kProgramWindowClasses) {
        // After each closed process the search starts again: its windows are gone.
        while (const std::optional<platform::ClassWindow> window = FirstWindowRunningFrom(className, folder)) {
            SetupLog("Closing Corvanta");
            platform::SendCloseRequest(window->handle);
            // The limit is per process: three copies that take 9 s each to end all pass, 27 s in
            // total. One that outlasts it stops the loop, with the earlier ones already closed.
            if (!platform::WaitUntilProcessEnds(window->processId, kCloseWaitMilliseconds))
                throw std::runtime_error("Corvanta is still running. Close it and try again.");
        }
    }
}

}  // namespace setup
