#include <chrono>
#include <system_error>
#include <thread>

#include "addons/addons.hpp"
#include "core/atomic_file.hpp"
#include "core/http_client.hpp"
#include "core/log.hpp"
#include "effects/effect.hpp"
#include "online/publisher_signature.hpp"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kFileLimit = 1073741824;  // 1 GiB
constexpr auto kUnloadPoll = std::chrono::milliseconds(20);

fs::path WithSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

void DownloadFiles(const Addons::Official& addon, const fs::path& folderPath, const std::atomic<bool>& cancel,
                   const Addons::InstallProgress& progress, std::vector<fs::path>& parts) {
    for (size_t i = 0; i < addon.files.size(); ++i) {
        const OfficialFile& file = addon.files[i];
        const fs::path target = folderPath / file.name;
        fs::create_directories(target.parent_path());
        parts.push_back(WithSuffix(target, ".part"));
        HttpProgress report;
        if (progress) report = [&progress, i](uint64_t received, uint64_t total) { progress(i, received, total); };
        Download(file.url, parts.back(), file.sha256, kFileLimit, cancel, report);
    }
}

void CheckSignature(const Addons::Official& addon, const std::vector<fs::path>& parts) {
    for (size_t i = 0; i < addon.files.size(); ++i) {
        if (addon.files[i].name != addon.description.Library) continue;
        const std::string reason = VerifyPublisherSignature(parts[i], addon.prerelease);
        if (!reason.empty()) {
            throw std::runtime_error(addon.description.Library + " of " + addon.description.Name + " " + reason +
                                     ", so the add-on was not installed.");
        }
    }
}

// The manager unloads an add-on whose folder is being installed in its next pass; replacing its
// files before that would mix two versions in the running program.
void WaitUntilUnloaded(const std::function<bool()>& unloaded, const std::atomic<bool>& cancel) {
    while (unloaded && !unloaded()) {
        if (cancel) throw Cancelled{};
        std::this_thread::sleep_for(kUnloadPoll);
    }
}

struct MovedFile {
    fs::path target;
    fs::path backup;  // the former file, set aside; empty when there was none
};

// Puts back every file as it was before the moves.
void RestoreMoved(const std::vector<MovedFile>& moved) {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        std::error_code error;
        if (it->backup.empty() || fs::exists(it->backup, error)) fs::remove(it->target, error);
        if (!it->backup.empty()) fs::rename(it->backup, it->target, error);
    }
}

void MoveIntoPlace(const Addons::Official& addon, const std::string& folder, const fs::path& folderPath,
                   const std::vector<fs::path>& parts) {
    std::vector<MovedFile> moved;
    try {
        for (size_t i = 0; i < addon.files.size(); ++i) {
            MovedFile file{folderPath / addon.files[i].name, {}};
            std::error_code error;
            if (fs::exists(file.target, error)) {
                file.backup = WithSuffix(file.target, ".old");
                fs::rename(file.target, file.backup);
            }
            moved.push_back(file);
            fs::rename(parts[i], file.target);
            Log(LogInfo, "Installed %s from %s.", (folder + "/" + addon.files[i].name).c_str(),
                addon.files[i].url.c_str());
        }
    } catch (...) {
        RestoreMoved(moved);
        throw;
    }
    for (const MovedFile& file : moved) {
        std::error_code error;
        if (!file.backup.empty()) fs::remove(file.backup, error);
    }
}

}  // namespace

void Addons::Install(const Official& addon, const std::string& folder, const std::atomic<bool>& cancel,
                     const InstallProgress& progress, const std::function<bool()>& unloaded,
                     const fs::path& addonsFolder) {
    const fs::path folderPath = addonsFolder / folder;
    std::vector<fs::path> parts;
    try {
        DownloadFiles(addon, folderPath, cancel, progress, parts);
        CheckSignature(addon, parts);
        WaitUntilUnloaded(unloaded, cancel);
        MoveIntoPlace(addon, folder, folderPath, parts);
        if (!addon.description.Icon.empty() && !addon.icon.empty()) {
            const fs::path icon = folderPath / addon.description.Icon;
            fs::create_directories(icon.parent_path());
            WriteFileAtomically(icon, addon.icon);
        }
        const fs::path description = folderPath / "addon.ini";
        if (!WriteFileAtomically(description, addon.addonIniText)) {
            throw std::runtime_error("Could not write " + fx::PathUtf8(description) + ".");
        }
    } catch (...) {
        for (const fs::path& part : parts) {
            std::error_code error;
            fs::remove(part, error);
        }
        throw;
    }
}
