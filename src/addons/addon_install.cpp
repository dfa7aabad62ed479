#include <chrono>
#include <system_error>
#include <thread>

#include "addons/addons.hpp"
#include "core/http_client.hpp"
#include "core/log.hpp"
#include "effects/effect.hpp"
#include "online/publisher_signature.hpp"
#include "platform/files/new_files.hpp"
#include "platform/escaped_text.hpp"
#include "platform/sentence.hpp"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kFileLimit = 1073741824;  // 1 GiB
constexpr auto kUnloadPoll = std::chrono::milliseconds(20);

[[noreturn]] void ThrowFileError(const char* operation, const fs::path& path, std::error_code error)
{
    throw std::runtime_error(platform::Sentence("Could not %s %s: %s.", platform::Said(operation), platform::Name(path),
                                                platform::Said(error.message())));
}

// Every file is written below the add-ons folder without following a link: the add-on's folder,
// its sub-folders and the part files are opened or made one element at a time.
std::vector<platform::NewFile> DownloadFiles(const Addons::Official& addon, const platform::HeldFolder& addonsFolder,
                                             const std::string& folder, const std::atomic<bool>& cancel,
                                             const Addons::InstallProgress& progress)
{
    std::vector<platform::NewFile> parts;
    for (size_t i = 0; i < addon.files.size(); ++i) {
        const OfficialFile& file = addon.files[i];
        const fs::path relative = fs::path(folder) / file.name;
        if (std::error_code error = platform::MakeFoldersBeneath(addonsFolder, relative.parent_path()))
            ThrowFileError("create", addonsFolder.Path() / relative.parent_path(), error);
        platform::NewFile& part = parts.emplace_back();
        if (std::error_code error = part.Create(addonsFolder, relative, relative.filename().string() + ".part"))
            throw std::runtime_error("Could not write " +
                                     platform::EscapedText(fx::PathUtf8(addonsFolder.Path() / relative)) + ".");
        HttpProgress report;
        if (progress) report = [&progress, i](uint64_t received, uint64_t total) { progress(i, received, total); };
        DownloadInto(file.url, part, file.sha256, kFileLimit, cancel, report);
    }
    return parts;
}

void CheckSignature(const Addons::Official& addon, const std::vector<platform::NewFile>& parts)
{
    for (size_t i = 0; i < addon.files.size(); ++i) {
        if (addon.files[i].name != addon.description.Library) continue;
        const std::string reason = VerifyPublisherSignature(parts[i].Path(), addon.prerelease);
        if (!reason.empty()) {
            throw std::runtime_error(platform::EscapedText(addon.description.Library) + " of " +
                                     platform::EscapedText(addon.description.Name) + " " + reason +
                                     ", so the add-on was not installed.");
        }
    }
}

// The manager unloads an add-on whose folder is being installed in its next pass; replacing its
// files before that would mix two versions in the running program.
void WaitUntilUnloaded(const std::function<bool()>& unloaded, const std::atomic<bool>& cancel)
{
    while (unloaded && !unloaded()) {
        if (cancel) throw Cancelled{};
        std::this_thread::sleep_for(kUnloadPoll);
    }
}

// Each former file is set aside until every file is in place, so that a failed move puts back
// the version that was installed.
void MoveIntoPlace(const Addons::Official& addon, const std::string& folder, std::vector<platform::NewFile>& parts)
{
    for (size_t i = 0; i < parts.size(); ++i) {
        if (std::error_code error = parts[i].Replace(true)) {
            for (size_t j = i; j-- > 0;) parts[j].RestoreFormer();
            throw std::runtime_error(platform::Sentence("Could not move %s to %s: %s.", platform::Name(parts[i].Path()),
                                                        platform::Name(parts[i].Target()),
                                                        platform::Said(error.message())));
        }
        Log(LogInfo, "Installed %s from %s.", platform::Name(folder + "/" + addon.files[i].name),
            platform::Name(addon.files[i].url));
    }
    for (platform::NewFile& part : parts) part.DropFormer();
}

}  // namespace

void Addons::Install(const Official& addon, const std::string& folder, const std::atomic<bool>& cancel,
                     const InstallProgress& progress, const std::function<bool()>& unloaded, const fs::path& addonsPath)
{
    // Made when missing and judged along its whole path: add-ons are code that this user runs.
    platform::FolderProblem problem;
    const platform::HeldFolder addonsFolder = platform::HeldFolder::Make(addonsPath, 0777, problem);
    if (!addonsFolder)
        throw std::runtime_error("Could not install into " + platform::EscapedText(fx::PathUtf8(addonsPath)) + ": " +
                                 problem.Text() + ".");
    // Part files not moved into place are removed with their records, whatever leaves here.
    std::vector<platform::NewFile> parts = DownloadFiles(addon, addonsFolder, folder, cancel, progress);
    CheckSignature(addon, parts);
    WaitUntilUnloaded(unloaded, cancel);
    MoveIntoPlace(addon, folder, parts);
    const fs::path relativeFolder(folder);
    if (!addon.description.Icon.empty() && !addon.icon.empty()) {
        const fs::path icon = relativeFolder / addon.description.Icon;
        if (std::error_code error = platform::MakeFoldersBeneath(addonsFolder, icon.parent_path()))
            ThrowFileError("create", addonsFolder.Path() / icon.parent_path(), error);
        platform::WriteFileBeneath(addonsFolder, icon, addon.icon, icon.filename().string() + ".tmp");
    }
    const fs::path description = relativeFolder / "addon.ini";
    if (platform::WriteFileBeneath(addonsFolder, description, addon.addonIniText, "addon.ini.tmp")) {
        throw std::runtime_error("Could not write " + platform::EscapedText(fx::PathUtf8(addonsPath / description)) +
                                 ".");
    }
}
