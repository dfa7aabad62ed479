/*
 * Installs the update that the check published: StartUpdateInstall copies it into a job under the
 * state's lock and runs the job on a detached thread. There Install makes a fresh folder, finds
 * the setup's address and digest, downloads it, checks it and starts it. Every step reports
 * trouble by throwing, and InstallThread alone turns the exception into the final status. The
 * thread and its callers share only the UpdateState, whose fields are written under its lock
 * except for the atomic cancel flag.
 */
#include "online/self_update.hpp"

#include "core/http_client.hpp"
#include "core/log.hpp"
#include "online/detached_thread.hpp"
#include "online/program_version.hpp"
#include "online/publisher_signature.hpp"
#include "online/release_data.hpp"
#include "online/setup_version.hpp"
#include "platform/files/held_program_file.hpp"
#include "platform/files/known_folders.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/private_folder.hpp"

#include <stdexcept>
#include <system_error>

namespace {

constexpr uint64_t kSumsLimit = 16777216;
constexpr uint64_t kSetupLimit = 268435456;
// Used for two things: the local name of a setup downloaded from the channel's address, and the
// file whose presence in the installation folder marks it as not portable. A change here affects
// both.
constexpr const char* kChannelSetupName = "Corvanta-Setup";
constexpr const char* kDownloadFolderName = "Corvanta-Update";

// What the install thread works on: the published update as it was when the install started.
struct InstallJob {
    // Only version is read from this during the install; it names the update in messages and is
    // what the downloaded setup must match.
    Update update;
    std::string tag;
    std::string url;
    std::string sha256;
    std::string signer;
};

[[noreturn]] void Fail(const std::string& sentence)
{
    throw std::runtime_error(sentence);
}

// Sets status and message together, so a reader under the lock does not see a new status with an
// old message. Progress returns to 0 at each change, also when the download is done and the setup
// starts.
void SetInstallStatus(UpdateState& state, int32_t status, const std::string& message)
{
    std::lock_guard<std::mutex> guard(state.lock);
    state.status = status;
    state.progress = 0.0f;
    state.message = message;
}

void OnSetupDownloadProgress(UpdateState& state, uint64_t received, uint64_t total)
{
    std::lock_guard<std::mutex> guard(state.lock);
    // A total of 0 shows as 0 and avoids a division by zero. With 67108864 of 268435456 received
    // the progress is 0.25.
    state.progress = total == 0 ? 0.0f : static_cast<float>(static_cast<double>(received) / static_cast<double>(total));
}

void ReportFailure(UpdateState& state, const InstallJob& job, const std::string& text)
{
    Log(LogWarning, "Could not install Corvanta %s: %s", platform::Name(job.update.version), platform::Said(text));
    SetInstallStatus(state, 3, text);
}

// A fresh download folder, made anew through the held cache folder.
platform::HeldFolder MakeDownloadFolder()
{
    platform::FolderProblem problem;
    const platform::HeldFolder cache = platform::HeldCacheFolder(problem);
    // What an earlier install left behind goes first, so the new folder starts without its files.
    if (cache) platform::RemoveBeneath(cache, kDownloadFolderName, true);
    platform::HeldFolder folder =
        cache ? platform::CreatePrivateFolder(cache, kDownloadFolderName, problem) : platform::HeldFolder();
    if (!folder) {
        Log(LogWarning, "Could not make the update's download folder: %s.", platform::Said(problem.Text()));
        // Names the cache folder when it could be held, else the parent of the element that the
        // problem points at.
        Fail("Could not create a folder for the download in " +
             (cache ? cache.Path() : problem.element.parent_path()).string() + ".");
    }
    return folder;
}

// The setup program's name, address and digest: given by the channel, or read from the
// release's checksum list.
struct SetupSource {
    std::string assetName;
    std::string address;
    std::string sha256;
};

SetupSource FindSetupSource(UpdateState& state, const InstallJob& job, const OnlineSettings& settings)
{
    // An update from the channel carries both values and ends here. Its tag is a bare version such
    // as "1.5.0", so it must not reach SetupAssetName, which would cut off the first digit.
    if (!job.url.empty() && !job.sha256.empty()) return {kChannelSetupName, job.url, job.sha256};
    // File names are appended directly below, so the base has to end with its separator.
    const std::string base = ReleaseDownloadBase(settings, job.tag);
    const std::string assetName = SetupAssetName(job.tag);
    const std::string sums = Fetch(base + "SHA256SUMS.txt", state.cancel, kSumsLimit, {});
    std::string sha256 = FindSha256InSums(sums, assetName);
    // Without a digest there is nothing to hold the download to, so the install stops before the
    // setup is fetched.
    if (sha256.empty()) Fail("The release does not list the SHA-256 of its Setup, so it was not downloaded.");
    return {assetName, base + assetName, sha256};
}

bool SameVersion(const ProgramVersion& a, const ProgramVersion& b)
{
    return a.major == b.major && a.minor == b.minor && a.patch == b.patch && a.beta == b.beta;
}

// Reads the version note inside the setup and sets found only when the note fits the job. A digest
// shows that the file is the listed one; this shows that the listed one is the announced product
// and version.
void CheckSetupVersion(const platform::HeldProgramFile& setup, const InstallJob& job, ProgramVersion& found)
{
    const std::string note =
        FindVersionNote([&](uint64_t offset, char* buffer, size_t size) { return setup.Read(offset, buffer, size); });
    // Versions are compared as numbers, not as text. An absent note gives an empty value, which
    // does not parse and so is refused below.
    std::optional<ProgramVersion> version = ParseVersion(VersionNoteValue(note, "ProductVersion"));
    std::optional<ProgramVersion> wanted = ParseVersion(job.update.version);
    if (VersionNoteValue(note, "ProductName") != "Corvanta" || !version || !wanted || !SameVersion(*version, *wanted))
        Fail("The downloaded Setup is not Corvanta " + job.update.version + ", so it was not run.");
    found = *version;
}

void CheckSetupSigner(const std::filesystem::path& file, const InstallJob& job, const ProgramVersion& version)
{
    const std::string signer = SignerSubject(file);
    if (!job.signer.empty()) {
        if (signer != job.signer)
            Fail("The downloaded Setup is not signed by Corvanta's publisher, so it was not run.");
        return;
    }
    if (version.beta == 0 && signer.empty())
        Fail("The downloaded Setup is not signed, as a version's is, so it was not run.");
}

// Downloads, checks and starts the setup program, then waits for it. Never returns normally:
// it throws a runtime error with a sentence, or Cancelled.
[[noreturn]] void Install(UpdateState& state, const InstallJob& job, const OnlineSettings& settings)
{
    const platform::HeldFolder folder = MakeDownloadFolder();
    const SetupSource source = FindSetupSource(state, job, settings);
    const std::filesystem::path file = folder.Path() / source.assetName;
    Log(LogInfo, "Downloading %s", platform::Name(source.address));
    Download(source.address, folder, source.assetName, source.sha256, kSetupLimit, state.cancel,
             [&](uint64_t received, uint64_t total) { OnSetupDownloadProgress(state, received, total); });

    // Held open from here on, and started from the open file: what was checked is what runs.
    platform::HeldProgramFile setup;
    if (!setup.Open(folder, source.assetName)) Fail("Could not open the downloaded Setup.");
    ProgramVersion version;
    CheckSetupVersion(setup, job, version);
    CheckSetupSigner(file, job, version);
    // The last point at which a cancel counts: from here on the flag is not read again, as a
    // started setup is left to finish.
    if (state.cancel) throw Cancelled{};

    const SetupCommand command = SetupCommandLine(file, InstallationFolder(settings));
    // Set before the start, so the launcher already shows the new stage when the setup begins.
    // Should the start fail, the exception moves the status on to 3.
    SetInstallStatus(state, 2, "");
    Log(LogInfo, "Starting %s", platform::Said(command.text));
    const long process = setup.Start(command.arguments, folder);
    if (process < 0) Fail("Could not start the downloaded Setup.");
    // The folder and the setup file are locals, so they stay held for as long as this waits.
    platform::WaitForProcessEnd(process);
    // A setup program that installs closes this program; one that ends while it runs did not.
    Fail("Setup could not install the update. Corvanta-Setup.log in " +
         platform::SetupLogFile().parent_path().string() + " says why.");
}

void InstallThread(UpdateState& state, const InstallJob& job, const OnlineSettings& settings)
{
    try {
        Install(state, job, settings);
    } catch (const Cancelled&) {
        // A cancel is not a failure: the status goes back to idle with no message, and the same
        // update can be started again.
        SetInstallStatus(state, 0, "");
    } catch (const std::exception& error) {
        ReportFailure(state, job, error.what());
    }
}

}  // namespace

std::filesystem::path UpdateDownloadFolder()
{
    platform::FolderProblem refused;
    const platform::HeldFolder cache = platform::HeldCacheFolder(refused);
    return cache ? cache.Path() / kDownloadFolderName : std::filesystem::path();
}

void RemoveUpdateDownloads()
{
    platform::FolderProblem refused;
    const platform::HeldFolder cache = platform::HeldCacheFolder(refused);
    if (cache) platform::RemoveBeneath(cache, kDownloadFolderName, true);
}

std::string QuoteArgument(const std::string& text)
{
    size_t backslashes = 0;
    while (backslashes < text.size() && text[text.size() - 1 - backslashes] == '\\') ++backslashes;
    return "\"" + text + std::string(backslashes, '\\') + "\"";
}

SetupCommand SetupCommandLine(const std::filesystem::path& setupProgram, const std::filesystem::path& installFolder)
{
    SetupCommand command;
    // The program is its own first argument. The list is what gets started and the text below is
    // what gets logged, so an option added to one has to be added to the other.
    command.arguments = {setupProgram.string(), "--silent", "--launch", "--components", "host", "--dir",
                         installFolder.string()};
    command.text = QuoteArgument(setupProgram.string()) + " --silent --launch --components host --dir " +
                   QuoteArgument(installFolder.string());
    std::error_code error;
    // With the error argument a failed lookup does not throw but counts as not found, and so as a
    // portable copy.
    if (!std::filesystem::exists(installFolder / kChannelSetupName, error)) {
        command.arguments.push_back("--portable");
        command.text += " --portable";
    }
    return command;
}

void StartUpdateInstall(UpdateState& state, const OnlineSettings& settings)
{
    InstallJob job;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        // Tested and set to 1 under the same lock, so of two callers at once only one starts an
        // install. Status 3 does not block, which allows another try after a failure.
        if (!state.canInstall || state.status == 1 || state.status == 2) return;
        // A copy, so a check that publishes another update meanwhile does not change what this
        // install downloads or compares.
        job = {{state.version, state.page, state.canInstall}, state.tag, state.url, state.sha256, state.signer};
        state.status = 1;
        state.progress = 0.0f;
        state.message.clear();
        // Cleared here so that a cancel left over from an earlier install does not stop this one.
        state.cancel = false;
    }
    try {
        // The job and the settings are copied into the thread, but the state is held by reference
        // and has to outlive it.
        StartDetachedThread([&state, job, settings] { InstallThread(state, job, settings); });
    } catch (const std::system_error& error) {
        // The lock was released with the block above; ReportFailure takes it again, which would
        // deadlock if it were still held.
        ReportFailure(state, job, std::string("Could not start the update: ") + error.what() + ".");
    }
}

void StartUpdateInstall()
{
    StartUpdateInstall(TheUpdateState(), CurrentOnlineSettings());
}

void CancelUpdateInstall(UpdateState& state)
{
    // Only raises the flag, without the lock. The status changes later, when the install thread
    // notices the flag and throws Cancelled.
    state.cancel.exchange(true);
}

void CancelUpdateInstall()
{
    CancelUpdateInstall(TheUpdateState());
}
