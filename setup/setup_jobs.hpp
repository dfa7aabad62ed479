#pragma once

// The window's install and uninstall run on a worker thread each while the window keeps
// drawing. The window starts them, polls them once per frame and turns a finished job into the
// next page. Main thread only, except RunJob on the worker.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "setup/setup_progress.hpp"

namespace setup {

struct SetupJob {
    std::string error;  // the sentence that ended the last run; empty when none
    bool cancelled = false;
    bool mendFirst = false;  // the sentence says what to change before trying again
    std::thread worker;      // joinable from StartJob until PollJobs joins it
    std::atomic<bool> done{false};

    bool Running() const { return worker.joinable(); }
};

extern SetupJob InstallJob;
extern SetupJob UninstallJob;
// The progress of the last install started from the window; null before the first.
extern std::unique_ptr<SetupProgress> CurrentProgress;

// Joins an earlier worker of the job, clears its outcome and starts the work on a new worker.
void StartJob(SetupJob& job, std::function<void()> work);
// The worker's body: runs the work and keeps its outcome; sets done last.
void RunJob(SetupJob& job, const std::function<void()>& work);
// Starts installing into the folder field's folder with a fresh progress record, and shows the
// progress page.
void StartInstall();
// Starts uninstalling the folder field's folder with the page's choice of user files.
void StartUninstall();
// Turns a finished job into its page; called at the start of every frame.
void PollJobs();
// The main program runs from the folder.
bool IsProgramRunning(const std::filesystem::path& folder);
// Joins what still runs; at the end of the process.
void JoinJobs();

}  // namespace setup
