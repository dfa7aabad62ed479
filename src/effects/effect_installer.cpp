/*
 * Downloads effect packages and presets on a worker thread and puts them into the user's folders.
 * Start launches Run, which takes a lock file, makes a temporary download folder, installs the
 * packages and then the presets, and finally cleans up and publishes the outcome. A package or
 * preset that fails is noted as skipped and the rest goes on, while a failure of the package list
 * ends the run. Callers follow along through Status and TakeInstalledFlag, whose data is guarded
 * by lock_; cancel_ is the one signal that goes the other way. The download addresses are shared
 * by the whole process and have a lock of their own.
 */
#include "effects/effect_installer.hpp"

#include "core/address_segment.hpp"
#include "core/atomic_file.hpp"
#include "core/data_folder.hpp"
#include "core/http_client.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "effects/installation_file_list.hpp"
#include "effects/package_unpacking.hpp"
#include "effects/preset_document.hpp"
#include "platform/crash_handler.hpp"
#include "platform/files/file_lock.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/own_files.hpp"
#include "platform/files/private_folder.hpp"
#include "platform/files/known_folders.hpp"
#include "platform/files/regular_files.hpp"
#include "platform/sha256.hpp"
#include "platform/escaped_text.hpp"
#include "platform/sentence.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Bounds each single preset file as well as the two lists.
constexpr uint64_t kListLimit = 4194304;       // 4 MiB
// Applies to the download and again to reading it back, since a package is held in memory whole
// while it is unpacked.
constexpr uint64_t kPackageLimit = 536870912;  // 512 MiB

std::mutex sourcesLock;
// Hands out a reference to the shared addresses, so the caller must hold sourcesLock for as long
// as it uses it.
InstallSources& Sources()
{
    static InstallSources sources = DefaultInstallSources();
    return sources;
}

struct PackageEntry {
    std::string name;
    std::string downloadUrl;
    std::string installPath;
    std::string textureInstallPath;
    std::string denyEffectFiles;
};

PackageEntry ReadPackageEntry(const fx::PresetIni& list, const std::string& section)
{
    PackageEntry entry;
    // Stands in for a section that gives no PackageName.
    entry.name = section;
    list.Get(section, "PackageName", entry.name);
    list.Get(section, "DownloadUrl", entry.downloadUrl);
    list.Get(section, "InstallPath", entry.installPath);
    list.Get(section, "TextureInstallPath", entry.textureInstallPath);
    list.Get(section, "DenyEffectFiles", entry.denyEffectFiles);
    return entry;
}

// A downloaded file, read through the held download folder as every file of the user's folders is.
std::string ReadDownloaded(const platform::HeldFolder& downloads, const std::string& name, uint64_t limit)
{
    std::string bytes;
    platform::FolderProblem problem;
    if (!platform::ReadOwnFile(downloads, name, limit, bytes, problem))
        throw std::runtime_error("Could not read " + platform::EscapedText((downloads.Path() / name).string()) + ".");
    return bytes;
}

// Fetches, unpacks and copies one package. Every package uses the same two names in the download
// folder, so packages have to be handled one after another. Problems leave as exceptions, which
// InstallPackages turns into a skipped entry.
void InstallPackage(const PackageEntry& package, const platform::HeldFolder& downloads, const fs::path& dataFolder,
                    const std::atomic<bool>& cancel)
{
    const fs::path unpacked = downloads.Path() / "package";
    // A package that failed earlier may have left its unpacked files behind, and they must not mix
    // with this one's.
    platform::RemoveBeneath(downloads, "package", true);
    // Local addresses are refused here whatever the source of the list: a package list may send
    // the installer to the network but not to a file on this computer.
    FetchToFile(package.downloadUrl, downloads, "package.zip", cancel, kPackageLimit, false);
    const std::string bytes = ReadDownloaded(downloads, "package.zip", kPackageLimit);
    ExtractPackage(bytes.data(), bytes.size(), unpacked, package.name);
    PackageFolders folders = FindPackageFolders(unpacked, package.name);
    fs::path shaders = ResolveInstallFolder(dataFolder, package.installPath, "Shaders", package.name);
    CopyPackageFolder(folders.shaders, shaders, package.denyEffectFiles);
    // Textures are optional. The deny list applies to the shaders only, so the texture copy gets
    // an empty one.
    if (!folders.textures.empty()) {
        fs::path textures = ResolveInstallFolder(dataFolder, package.textureInstallPath, "Textures", package.name);
        CopyPackageFolder(folders.textures, textures, "");
    }
    // Makes room before the next package arrives. When something above throws, the removal at the
    // start of the next package or RemoveDownloadFolder does this instead.
    platform::RemoveBeneath(downloads, "package", true);
    platform::RemoveBeneath(downloads, "package.zip", false);
}

// What the user reads about a run that ended: which parts are installed, and which are not.
std::string ClosingMessage(bool packagesSkipped, bool presetsSkipped, bool presetsFailed)
{
    std::string skipped = packagesSkipped && presetsSkipped ? "packages and presets"
                          : packagesSkipped                 ? "packages"
                          : presetsSkipped                  ? "presets"
                                                            : "";
    // With skipped packages and failed presets this reads "Effects are installed, with some
    // packages skipped, but the presets are not."
    std::string message = presetsFailed ? "Effects are installed" : "Effects and presets are installed";
    if (!skipped.empty()) message += ", with some " + skipped + " skipped";
    if (presetsFailed) message += ", but the presets are not";
    return message + ".";
}

}  // namespace

InstallSources DefaultInstallSources()
{
    InstallSources sources;
    sources.effectListUrl = "https://raw.githubusercontent.com/lumivane/lumivane-shaders/list/EffectPackages.ini";
    sources.presetsUrl = "https://raw.githubusercontent.com/corvanta/corvanta/main/presets";
    return sources;
}

// A run copies the addresses when it begins, so a change made during a run counts for the next
// one.
void SetInstallSources(const InstallSources& sources)
{
    std::lock_guard<std::mutex> guard(sourcesLock);
    Sources() = sources;
}

InstallSources CurrentInstallSources()
{
    std::lock_guard<std::mutex> guard(sourcesLock);
    return Sources();
}

InstallerFolders DefaultInstallerFolders()
{
    return {DataFolder(), PresetsRootFolder()};
}

EffectInstaller::EffectInstaller(InstallerFolders folders, InstallerSteps steps)
    : folders_(std::move(folders)), steps_(steps)
{
}

// A std::thread that is still joinable when destroyed ends the process, and Run uses the members
// of this object, so the worker has to be gone first.
EffectInstaller::~EffectInstaller()
{
    CancelAndWait();
}

// Does nothing while a run is going on. worker_ is not covered by lock_, so Start and
// CancelAndWait must not be called from two threads at once.
void EffectInstaller::Start()
{
    if (worker_.joinable()) {
        if (Status().running) return;
        // The last run is over but its thread is still joinable, and assigning a new thread to it
        // would terminate the process.
        worker_.join();
    }
    // Still set if the last run was cancelled; left that way, it would cancel the new run too.
    cancel_ = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Done before the thread exists, so that Status shows a running install, without the last
        // run's results, from the moment Start returns.
        status_ = InstallerStatus{};
        status_.running = true;
    }
    try {
        worker_ = std::thread([this] {
            platform::ThreadSignalStack signalStack;
            Run();
        });
    } catch (const std::system_error&) {
        // No run started, so none may be shown as running.
        std::lock_guard<std::mutex> guard(lock_);
        status_.running = false;
        throw;
    }
}

InstallerStatus EffectInstaller::Status()
{
    std::lock_guard<std::mutex> guard(lock_);
    return status_;
}

// Blocks until Run has returned, including its clean-up. The wait can last a while, since the flag
// is only looked at by the code it is passed to.
void EffectInstaller::CancelAndWait()
{
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

// Gives true once for a run that has ended, however it ended: a cancelled or failed run may have
// installed files too.
bool EffectInstaller::TakeInstalledFlag()
{
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(runEnded_, false);
}

void EffectInstaller::SetStep(const std::string& message, const std::string& detail)
{
    std::lock_guard<std::mutex> guard(lock_);
    status_.message = message;
    status_.detail = detail;
    // The same line that the console mode prints, since a run in the launcher is no setup's.
    const std::string line = detail.empty() ? message : message + " - " + detail;
    // When the caller prints the steps itself, the line goes to the log file alone, so that it
    // does not show up twice.
    if (steps_ == InstallerSteps::PrintedByCaller)
        LogToFileOnly(LogInfo, "Installing effects: %s", platform::Said(line));
    else
        Log(LogInfo, "Installing effects: %s", platform::Said(line));
}

void EffectInstaller::SetProgress(float fraction)
{
    std::lock_guard<std::mutex> guard(lock_);
    status_.progress = fraction;
}

// A list that cannot be fetched or is empty throws and so ends the run in Run, whereas an error in
// one package only adds a line to skipped.
void EffectInstaller::InstallPackages(const platform::HeldFolder& downloads, const InstallSources& sources,
                                      std::vector<std::string>& skipped)
{
    // Only a list named on the command line may be a local file.
    FetchToFile(sources.effectListUrl, downloads, "EffectPackages.ini", cancel_, kListLimit, sources.fromCommandLine);
    fx::PresetIni list = fx::PresetIni::Parse(ReadDownloaded(downloads, "EffectPackages.ini", kListLimit));
    std::vector<std::string> sections = list.SectionNames();
    if (sections.empty()) throw std::runtime_error("The list of effects is empty.");
    const size_t count = sections.size();
    for (size_t i = 0; i < count; ++i) {
        PackageEntry package = ReadPackageEntry(list, sections[i]);
        try {
            SetStep("Downloading effects", std::to_string(i + 1) + " of " + std::to_string(count) + ": " +
                                               platform::EscapedText(package.name));
            InstallPackage(package, downloads, folders_.dataFolder, cancel_);
        } catch (const std::exception& error) {
            skipped.push_back(platform::EscapedText(package.name) + ": " + platform::ErrorSaid(error).Text());
            LogBesideCard(LogWarning, "The effect package %s was not installed: %s", platform::Name(package.name),
                          platform::Said(LoggedErrorText(error)));
        }
        // Packages fill the first nine tenths of the bar, and skipped ones count as well. With 4
        // packages the second one brings it to 0.9 * 2 / 4 = 0.45.
        SetProgress(0.9f * static_cast<float>(i + 1) / static_cast<float>(count));
    }
}

// Adds the presets of the list that the user does not have yet. Trouble with the list or the
// presets folder throws, which Run records as presetsError without failing the effects.
void EffectInstaller::InstallPresets(const platform::HeldFolder& downloads, const InstallSources& sources,
                                     std::vector<std::string>& skipped)
{
    SetStep("Downloading presets", "");
    const std::string listName = "preset-downloads.ini";
    FetchToFile(AddressInFolder(sources.presetsUrl, "downloads.ini"), downloads, listName, cancel_, kListLimit,
                sources.fromCommandLine);
    fx::PresetIni list = fx::PresetIni::Parse(ReadDownloaded(downloads, listName, kListLimit));
    platform::FolderProblem problem;
    const platform::HeldFolder presets = platform::HeldFolder::Make(folders_.presetsFolder, 0777, problem);
    if (!presets)
        throw std::runtime_error("Could not write presets into " +
                                 platform::EscapedText(folders_.presetsFolder.string()) + ": " + problem.Text() + ".");
    for (const std::string& name : list.SectionNames()) {
        const std::string shown = platform::EscapedText(name);
        // One preset that cannot be had costs only itself; a cancel ends the run.
        try {
            std::string expected;
            // Checked before the name goes into an address or a path, since it comes from a
            // downloaded list.
            const std::string refusal = PresetEntryProblem(name, list.Get(name, "sha256", expected));
            if (!refusal.empty()) throw std::runtime_error(refusal);
            FetchToFile(AddressInFolder(sources.presetsUrl, name), downloads, name, cancel_, kListLimit,
                        sources.fromCommandLine);
            const std::string bytes = ReadDownloaded(downloads, name, kListLimit);
            // The checksum is taken from the bytes in memory, and the same bytes are written
            // below, so nothing can change between check and use. Lowering the listed value lets
            // it be given in capitals.
            if (Sha256Hex(bytes) != AsciiLower(expected))
                throw std::runtime_error("The preset " + shown + " did not match its checksum.");
            // The user's copy stays, even when it differs, and so does a link at the name.
            platform::NewFile preset;
            // Each step runs only if the one before succeeded, and the preset gets its name only
            // in the last one, so a failed write leaves no partial preset under that name. A name
            // already taken is no error and is not counted as skipped.
            std::error_code error = preset.Create(presets, name);
            if (!error) error = preset.Write(bytes);
            if (!error) error = preset.Finish();
            if (!error) error = preset.PlaceAs(name);
            if (error && error != std::errc::file_exists)
                throw std::runtime_error("Could not write the preset " + shown + ".");
        } catch (const std::exception& error) {
            skipped.push_back(shown + ": " + platform::ErrorSaid(error).Text());
            LogBesideCard(LogWarning, "The preset %s was not installed: %s", platform::Name(name),
                          platform::Said(LoggedErrorText(error)));
        }
    }
}

// The body of the worker thread. What the clean-up needs is declared ahead of the try block, so
// that every way out of it reaches the same ending: remove the downloads, list the new files,
// publish the status, release the lock.
void EffectInstaller::Run()
{
    platform::FileLock fileLock;
    DownloadFolder downloads;
    std::vector<std::string> skipped;
    std::vector<std::string> skippedPresets;
    std::string presetsError;
    std::string error;
    platform::HeldFolder dataFolder;
    std::set<std::string> packageFilesBefore;
    try {
        // The lock lives in the data folder, which the first install may have to make.
        const fs::path lockPath = folders_.dataFolder / "setup.lock";
        // An error here needs no report of its own: without the folder the lock file cannot be
        // made, and that failure is reported below.
        std::error_code ignored;
        platform::MakeFolderOf(lockPath, 0777, ignored);
        fileLock = platform::AcquireFileLock(lockPath);
        if (fileLock.heldElsewhere)
            throw std::runtime_error("Another Corvanta is installing effects. Try again when it has finished.");
        // Two installs at once would write over each other's files.
        if (fileLock.descriptor < 0)
            throw std::runtime_error("Could not lock " + platform::EscapedText(lockPath.string()) + ": " +
                                     fileLock.error + ".");
        platform::FolderProblem problem;
        dataFolder = platform::HeldFolder::Open(folders_.dataFolder, problem);
        // Taken before anything is copied, so that comparing with it at the end yields just the
        // files that this run added.
        if (dataFolder) packageFilesBefore = fx::EffectPackageFiles(dataFolder);
        downloads = MakeDownloadFolder();
        // A copy, so that the whole run works with one set of addresses.
        InstallSources sources = CurrentInstallSources();
        SetStep("Downloading the list of effects", "");
        InstallPackages(downloads.folder, sources, skipped);
        // A preset list that cannot be had costs the presets, not the effects that arrived.
        try {
            InstallPresets(downloads.folder, sources, skippedPresets);
        } catch (const std::exception& failure) {
            presetsError = platform::ErrorSaid(failure).Text();
            LogBesideCard(LogWarning, "The presets were not installed: %s", platform::Said(LoggedErrorText(failure)));
        }
        SetProgress(1.0f);
        // Must come before the lists are moved into the status at the end, since the message
        // depends on whether they are empty.
        SetStep(ClosingMessage(!skipped.empty(), !skippedPresets.empty(), !presetsError.empty()), "");
    } catch (const Cancelled&) {
        error = "Cancelled.";
    } catch (const std::exception& failure) {
        error = platform::ErrorSaid(failure).Text();
        LogBesideCard(LogError, "Installing effects failed: %s", platform::Said(LoggedErrorText(failure)));
    }
    // Also reached when the folder was never made, in which case it does nothing.
    RemoveDownloadFolder(downloads);
    // Whatever arrived is listed, also after a cancel or a failure, so that an uninstall of the
    // installation removes it.
    if (dataFolder) fx::ListNewEffectPackageFiles(dataFolder, packageFilesBefore);
    {
        // Everything changes under one lock, so a caller that sees finished also sees the errors
        // and skipped entries that belong to it.
        std::lock_guard<std::mutex> guard(lock_);
        status_.running = false;
        status_.finished = true;
        status_.error = error;
        status_.skipped = std::move(skipped);
        status_.skippedPresets = std::move(skippedPresets);
        status_.presetsError = std::move(presetsError);
        runEnded_ = true;
    }
    // Released last, so that no other install can add files while this one is still listing its
    // own. A new Start in this process joins the worker first and therefore waits for this too.
    platform::ReleaseFileLock(fileLock);
}

void FetchToFile(const std::string& address, const platform::HeldFolder& folder, const std::string& name,
                 const std::atomic<bool>& cancel, uint64_t limit, bool localAllowed)
{
    const fs::path target = folder.Path() / name;
    const std::string localPrefix = "file:///";
    if (localAllowed && address.compare(0, localPrefix.size(), localPrefix) == 0) {
        // The rest is the path as written; "file:///tmp/x" names /tmp/x, never a relative path.
        // A file the user names on the command line is read wherever it is, as a picture to
        // render is.
        std::string local = address.substr(localPrefix.size());
        fs::path source = fs::path(local).is_absolute() ? fs::path(local) : fs::path("/" + local);
        std::string bytes;
        if (!platform::ReadRegularFile(source, limit, bytes))
            throw std::runtime_error("Could not read " + platform::EscapedText(source.string()) + ".");
        // A link at the target's name is replaced, never written through.
        if (std::error_code error = platform::WriteFileBeneath(folder, name, bytes))
            throw std::runtime_error(platform::Sentence("Could not write the download %s: %s.", platform::Name(target),
                                                        platform::Said(error.message())));
        return;
    }
    Download(address, folder, name, "", limit, cancel, {});
}

// Keeps the temporary folder open together with the new one inside it, because
// RemoveDownloadFolder deletes the inner folder through its parent.
DownloadFolder MakeDownloadFolder()
{
    DownloadFolder made;
    platform::FolderProblem problem;
    made.temporary = platform::HeldTemporaryFolder(problem);
    if (made.temporary) made.folder = platform::MakeFreshPrivateFolder(made.temporary, "corvanta-setup-", problem);
    // One test covers both steps: without the temporary folder the inner one was never tried and
    // is still empty.
    if (!made.folder)
        throw std::runtime_error("Could not create a folder for downloads in " +
                                 platform::EscapedText(problem.element.string()) + ": " + problem.why + ".");
    return made;
}

void RemoveDownloadFolder(const DownloadFolder& downloads)
{
    // An empty folder means that nothing was made, so Run can call this after any failure.
    if (downloads.folder) platform::RemoveBeneath(downloads.temporary, downloads.folder.Path().filename(), true);
}

// Throws when hashing fails, so that a caller never compares against a partial or blank digest.
std::string Sha256Hex(const std::string& bytes)
{
    platform::Sha256 hash;
    platform::Sha256Digest digest{};
    if (!hash.Update(bytes.data(), bytes.size()) || !hash.Finish(digest))
        throw std::runtime_error("Could not compute a SHA-256 checksum.");
    return platform::Sha256DigestHex(digest);
}

std::string AddressInFolder(const std::string& folder, const std::string& name)
{
    // A local folder is a path, which is never percent-decoded.
    if (folder.rfind("file:///", 0) == 0) return folder + "/" + name;
    return folder + "/" + AddressSegment(name);
}

// Returns the first reason to refuse a list entry, as a sentence for the user, or an empty string
// when the entry is acceptable.
std::string PresetEntryProblem(const std::string& name, bool hasChecksum)
{
    // The name becomes one file in the presets folder, on any system the list is made for.
    for (const char separator : {'/', '\\', ':'})
        if (name.find(separator) != std::string::npos)
            return std::string("A preset's name cannot hold \"") + separator + "\".";
    // The cast matters where char is signed: the bytes of UTF-8 letters such as 0xC3 would be
    // negative there, count as below 0x20 and get every accented name refused.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return "A preset's name cannot hold a control character.";
    // "Look.INI" passes. A bare ".ini" does not, because std::filesystem takes it for a name
    // without an extension.
    if (AsciiLower(fs::path(name).extension().string()) != ".ini") return "A preset's name must end in \".ini\".";
    // Only the presence of a checksum is tested here; InstallPresets compares its value once the
    // file has arrived.
    if (!hasChecksum) return "The preset list gives no sha256 checksum for it.";
    return {};
}
