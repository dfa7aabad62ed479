#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// An update that the launcher can show: the available version (empty when none is known), its
// release page and whether the self-update can install it.
struct Update {
    std::string version;
    std::string page;
    bool canInstall = false;
};

// The self-update's progress as the launcher shows it.
struct InstallProgress {
    int32_t status = 0;  // see UpdateState::status
    float progress = 0.0f;
    std::string message;
};

// What the update check found and how the self-update goes. The program uses one, made on
// first use and never destroyed; tests make their own.
struct UpdateState {
    std::mutex lock;  // guards every field but cancel
    std::string version;
    std::string page;
    bool canInstall = false;
    std::string tag;     // the release tag from the code host, or the version from the channel
    std::string url;     // the setup program's address from the channel; empty otherwise
    std::string sha256;  // its digest from the channel, 64 lower-case hexadecimal digits
    std::string signer;  // the running program's signer when the update was found
    // 0 idle or cancelled, 1 checking and downloading, 2 setup program started, 3 failed.
    int32_t status = 0;
    float progress = 0.0f;
    std::string message;
    std::atomic<bool> cancel{false};
};

UpdateState& TheUpdateState();

// Copies taken under the lock; never block on the network.
Update GetUpdateStatus(UpdateState& state);
Update GetUpdateStatus();
InstallProgress GetInstallProgress(UpdateState& state);
InstallProgress GetInstallProgress();
