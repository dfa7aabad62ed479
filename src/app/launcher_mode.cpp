#include "app/launcher_mode.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/app.hpp"
#include "app/command_line.hpp"
#include "app/console_signal.hpp"
#include "app/glfw_errors.hpp"
#include "core/data_folder.hpp"
#include "core/log.hpp"
#include "platform/desktop_services.hpp"
#include "platform/display_loss.hpp"
#include "platform/files/file_lock.hpp"
#include "platform/windows/window.hpp"
#include "platform/escaped_text.hpp"
#include "platform/sentence.hpp"

namespace {

constexpr int LockRetries = 100;
constexpr auto LockRetryWait = std::chrono::milliseconds(100);

void OnGlfwError(int code, const char* description)
{
    Log(LogWarning, "%s", platform::Said(GlfwErrorText(code, description)));
}

constexpr const char* LockName = "corvanta.lock";

struct InstanceLock {
    platform::FileLock lock;
    std::filesystem::path path;  // where it was taken or looked for
    std::string folderError;     // why the data folder could not hold it; empty when it did
    std::string elsewhereError;  // why the runtime folder could not hold it either
};

// The data folder's lock file, or, when the folder cannot hold one (read-only), the folder's lock
// in the user's private runtime folder: one instance per data folder either way.
InstanceLock AcquireInstanceLock(const std::filesystem::path& folder)
{
    InstanceLock taken{platform::AcquireFileLock(folder / LockName), folder / LockName, {}, {}};
    if (taken.lock.descriptor >= 0 || taken.lock.heldElsewhere) return taken;
    const std::filesystem::path elsewhere = platform::RuntimeLockPath(folder, LockName, taken.elsewhereError);
    if (elsewhere.empty()) return taken;
    platform::FileLock lock = platform::AcquireFileLock(elsewhere);
    if (lock.descriptor < 0 && !lock.heldElsewhere) {
        taken.elsewhereError = "could not lock " + elsewhere.string() + " either: " + lock.error;
        return taken;
    }
    return {std::move(lock), elsewhere, taken.lock.error, {}};
}

InstanceLock TakeInstanceLock(const std::filesystem::path& folder, bool wait)
{
    InstanceLock taken = AcquireInstanceLock(folder);
    for (int retry = 0; wait && taken.lock.heldElsewhere && retry < LockRetries; ++retry) {
        std::this_thread::sleep_for(LockRetryWait);
        platform::ReleaseFileLock(taken.lock);
        taken = AcquireInstanceLock(folder);
    }
    return taken;
}

// Init, Run and Shutdown of the one App; the exit code. Why Init failed goes to failure.
int RunApp(App& app, std::string& failure)
{
    int exitCode = 0;
    std::string error;
    platform::SetDisplayLostCallback([&app] {
        app.EndWithoutDisplay();
        Log(LogInfo, "Session ended: exit_code=0.");
        FlushLog();
        return 0;
    });
    if (app.Init(error)) {
        RegisterConsoleCloseWindow(app.launcher.window);
        app.Run();
    } else {
        // Standard error gets the sentence once, in the line below.
        LogToFileOnly(LogError, "%s", platform::Said(error));
        platform::PrintLine(stderr, "Corvanta cannot start: %s", platform::Said(error));
        failure = error;
        exitCode = 1;
    }
    RegisterConsoleCloseWindow(nullptr);
    if (const int signal = ReceivedSignal()) Log(LogInfo, "Signal %d received. Quitting.", signal);
    app.Shutdown();
    platform::SetDisplayLostCallback({});
    return exitCode;
}

}  // namespace

int RunLauncher(const CommandLine& line, AppInterface* windowInterface)
{
    if (const std::string problem = DataFolderProblem(); !problem.empty()) {
        platform::PrintLine(stderr, "%s", platform::Said(problem));
        platform::ShowFatalError(problem);
        return 1;
    }
    const InstanceLock taken = TakeInstanceLock(DataFolder(), line.relaunch);
    if (taken.lock.heldElsewhere) {
        platform::PrintLine(stderr, "Corvanta is already running.");
        platform::ActivateRunningInstance();
        return 0;
    }
    OpenLog();
    // Said once here; what follows from it is left unsaid.
    if (!DataFolderWritable()) LogToMessages(LogWarning, "%s", platform::Said(UnwritableDataFolderText()));
    if (taken.lock.descriptor < 0) {
        // The user reads what follows; the log file keeps which locks failed and why.
        LogToFileOnly(LogInfo, "Could not lock %s: %s, and %s.", platform::Name(taken.path),
                      platform::Said(taken.lock.error), platform::Said(taken.elsewhereError));
        Log(LogWarning,
            "Corvanta cannot tell whether it is already running, so starting it again may open a second "
            "Corvanta beside this one.");
    } else if (!taken.folderError.empty() && DataFolderWritable())
        Log(LogInfo, "Could not lock %s: %s. Locked %s instead.", platform::Name(DataFolder() / LockName),
            platform::Said(taken.folderError), platform::Name(taken.path));

    glfwSetErrorCallback(OnGlfwError);
    if (glfwInit() != GLFW_TRUE) {
        Log(LogError, "Could not initialize GLFW. The host needs a supported display.");
        platform::PrintLine(stderr, "Corvanta could not open a window. It needs an X11 or XWayland display on Linux.");
        platform::ShowFatalError("Corvanta could not open a window.");
        return 1;
    }
    InstallConsoleSignalHandler();

    int exitCode = 0;
    std::string failure;
    {
        // Made here rather than as a static, so that everything it owns (and every thread that
        // works for it) has ended before the process does.
        App app;
        app.startMinimized = line.minimized;
        app.windowInterface = windowInterface;
        exitCode = RunApp(app, failure);
    }
    glfwTerminate();
    Log(LogInfo, "Session ended: exit_code=%d.", exitCode);
    FlushLog();
    // Shown once everything has stopped, so that the run is on record while the box waits.
    if (!failure.empty()) platform::ShowFatalError(failure);
    return exitCode;
}
