#pragma once

// One add-on install started from the launcher: it runs on a thread of its own, and the main
// thread starts, follows, reports and joins it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace launcher {

struct AddonInstall {
    // (file index, bytes received, bytes total)
    using Progress = std::function<void(uint64_t, uint64_t, uint64_t)>;

    std::string id;
    std::string name;
    size_t files = 0;    // the release's files
    std::string folder;  // under "Addons"
    // Downloads, checks and installs on the calling thread; throws a sentence on failure and
    // stops when cancel is set.
    std::function<void(const std::atomic<bool>& cancel, const Progress& progress)> install;

    AddonInstall() = default;
    AddonInstall(const AddonInstall&) = delete;
    AddonInstall& operator=(const AddonInstall&) = delete;
    // An install still running at exit is cancelled and waited for.
    ~AddonInstall();

    std::thread thread;  // not started while the add-on's library is loaded
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::atomic<float> progress{0.0f};
    std::string error;  // written before done
};

// The share of the whole install done, with file 0 a step before the release's files.
float InstallFraction(size_t files, uint64_t index, uint64_t received, uint64_t total);
// The worker's body.
void RunAddonInstall(AddonInstall& install);

}  // namespace launcher
