/*
 * Runs the window's install and uninstall on worker threads and brings their outcome back to the
 * window. StartInstall and StartUninstall copy the worker's input out of the window's state and
 * hand it to StartJob. RunJob turns exceptions into the job's fields and then sets done; PollJobs
 * sees done, joins the worker and only then reads the outcome and picks the next page.
 */
#include "setup/setup_jobs.hpp"

#include "platform/crash_handler.hpp"
#include "setup/install.hpp"
#include "setup/install_names.hpp"
#include "setup/running_program.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_window_state.hpp"
#include "setup/uninstall.hpp"

namespace setup {

SetupJob InstallJob;
SetupJob UninstallJob;
std::unique_ptr<SetupProgress> CurrentProgress;

void RunJob(SetupJob& job, const std::function<void()>& work)
{
    try {
        work();
    } catch (const Cancelled&) {
        job.cancelled = true;
    } catch (const MendFirst& error) {
        job.error = error.what();
        job.mendFirst = true;
    } catch (const std::exception& error) {
        job.error = error.what();
    }
    // The log that the failed page opens tells the same, as a silent run's does.
    if (job.cancelled) SetupLog("Cancelled.");
    if (!job.error.empty()) SetupLog("Error: %s", platform::Said(job.error));
    // Set after the outcome and the log lines, so that the join in PollJobs has next to nothing
    // left to wait for and drawing does not stall.
    job.done.exchange(true);
}

void StartJob(SetupJob& job, std::function<void()> work)
{
    // Assigning to a std::thread that is still joinable would end the process. The join also keeps
    // an earlier run from writing into the fields cleared below.
    if (job.worker.joinable()) job.worker.join();
    job.done = false;
    job.error.clear();
    job.cancelled = false;
    job.mendFirst = false;
    job.worker = std::thread([&job, work = std::move(work)] {
        platform::ThreadSignalStack signalStack;
        RunJob(job, work);
    });
}

void StartInstall()
{
    const InstallRequest request{FolderFromField(), true, false};
    CurrentProgress = std::make_unique<SetupProgress>();
    Window.doneWarnings.clear();
    SetupProgress* progress = CurrentProgress.get();
    StartJob(InstallJob, [request, progress] { RunInstall(request, *progress); });
    Window.page = kProgressPage;
}

void StartUninstall()
{
    const std::filesystem::path folder = FolderFromField();
    const bool deleteUserFiles = Window.deleteUserFiles;
    StartJob(UninstallJob, [folder, deleteUserFiles] { RunUninstall(folder, deleteUserFiles); });
}

bool IsProgramRunning(const std::filesystem::path& folder)
{
    return FindRunningProgram(folder);
}

void PollJobs()
{
    // Running stays true after the work has ended, until the join here, so a finished job is
    // handled once.
    if (InstallJob.Running() && InstallJob.done) {
        InstallJob.worker.join();
        if (!InstallJob.error.empty() || InstallJob.cancelled) {
            Window.page = kFailedPage;
        } else {
            Window.doneWarnings = CurrentProgress->Snapshot().warnings;
            Window.found = FindInstallation();
            Window.programRunning = IsProgramRunning(FolderFromField());
            Window.page = kDonePage;
        }
        if (Window.closeWhenDone) Window.closeRequested = true;
    }
    if (UninstallJob.Running() && UninstallJob.done) {
        UninstallJob.worker.join();
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(FolderFromField(), error);
        Window.folderRemains = std::filesystem::exists(status);
        // A failed uninstall arrives here too; its sentence stays in UninstallJob.
        Window.page = kUninstalledPage;
    }
}

void JoinJobs()
{
    // The jobs are globals, and destroying a joinable std::thread at exit would end the process
    // abnormally.
    for (SetupJob* job : {&InstallJob, &UninstallJob})
        if (job->worker.joinable()) job->worker.join();
}

}  // namespace setup
