#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/held_folder.hpp"

// Where the lists come from. Set by the program entry before any run.
struct InstallSources {
    std::string effectListUrl;  // the effect-package list "EffectPackages.ini"
    std::string presetsUrl;     // the folder of "downloads.ini" and the presets, no trailing "/"
    // Set when the command line named an address: only then may the list and preset addresses
    // be local files written "file:///" and the path.
    bool fromCommandLine = false;
};
InstallSources DefaultInstallSources();
void SetInstallSources(const InstallSources& sources);
InstallSources CurrentInstallSources();

struct InstallerStatus {
    bool running = false;
    bool finished = false;  // a run ended, in any outcome; cleared by a new start
    std::string message;
    std::string detail;
    float progress = 0.0f;             // 0 to 1
    std::string error;                 // the sentence that ended the run, or "Cancelled."
    std::vector<std::string> skipped;  // "<package>: <reason>"
    // The presets are a part of their own: one that cannot be installed is skipped, and when
    // their list cannot be had, none is, while the effects stay installed.
    std::vector<std::string> skippedPresets;  // "<preset>: <reason>", the name escaped
    std::string presetsError;                 // why no preset was installed; empty when they were
};

// Where a run installs: the data folder (lock file, "lumivane-shaders") and the presets folder.
struct InstallerFolders {
    std::filesystem::path dataFolder;
    std::filesystem::path presetsFolder;
};
InstallerFolders DefaultInstallerFolders();

// Who tells the steps of a run: the log, or a console that prints every step and outcome in its
// own words, beside which the log keeps them off standard error.
enum class InstallerSteps { Logged, PrintedByCaller };

// Downloads and installs the public effect packages and presets on a worker thread of its own.
class EffectInstaller {
public:
    explicit EffectInstaller(InstallerFolders folders = DefaultInstallerFolders(),
                             InstallerSteps steps = InstallerSteps::Logged);
    ~EffectInstaller();
    EffectInstaller(const EffectInstaller&) = delete;
    EffectInstaller& operator=(const EffectInstaller&) = delete;

    // Ignored while a run is running.
    void Start();
    InstallerStatus Status();
    void CancelAndWait();
    // True once after every ended run.
    bool TakeInstalledFlag();

private:
    void Run();
    void SetStep(const std::string& message, const std::string& detail);
    void SetProgress(float fraction);
    void InstallPackages(const platform::HeldFolder& downloads, const InstallSources& sources,
                         std::vector<std::string>& skipped);
    void InstallPresets(const platform::HeldFolder& downloads, const InstallSources& sources,
                        std::vector<std::string>& skipped);

    InstallerFolders folders_;
    InstallerSteps steps_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::mutex lock_;
    InstallerStatus status_;
    bool runEnded_ = false;
};

// Copies a "file:///" address (when local files are allowed) or downloads it over HTTP(S) into
// the file of that name in the held folder, replacing it.
void FetchToFile(const std::string& address, const platform::HeldFolder& folder, const std::string& name,
                 const std::atomic<bool>& cancel, uint64_t limit, bool localAllowed);
// A new folder "corvanta-setup-<random digits>" that only this user can enter, in the temporary
// folder (see platform::HeldTemporaryFolder), with the temporary folder it was made in.
struct DownloadFolder {
    platform::HeldFolder temporary;
    platform::HeldFolder folder;
};
DownloadFolder MakeDownloadFolder();
// Removes it with everything in it, through the temporary folder it was made in.
void RemoveDownloadFolder(const DownloadFolder& downloads);
// 64 lower-case hexadecimal digits.
std::string Sha256Hex(const std::string& bytes);
// The address of a file in the folder at the address: an HTTP(S) folder gets the name as one
// encoded path segment, a local "file:///" folder (see InstallSources) the name as it is.
std::string AddressInFolder(const std::string& folder, const std::string& name);
// Why the preset list's entry cannot be installed as a file of that name in the presets folder,
// as a sentence; empty when it can.
std::string PresetEntryProblem(const std::string& name, bool hasChecksum);
