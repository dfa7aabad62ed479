/*
 * Looks for a newer version and publishes it for the launcher and the self-update. CheckForUpdate
 * first clears leftover downloads, then asks the channel addresses in order through AskChannel,
 * whose outcome says whether to stop, try the next address or turn to the release list. A channel
 * result is published with an address and a digest; a release result has neither, and the install
 * then looks them up by tag. Nothing is published when no newer version is found, so the state
 * keeps what it had.
 */
#include "online/update_check.hpp"

#include "core/http_client.hpp"
#include "core/log.hpp"
#include "core/online_address.hpp"
#include "core/text_helpers.hpp"
#include "online/detached_thread.hpp"
#include "online/publisher_signature.hpp"
#include "online/release_data.hpp"
#include "online/self_update.hpp"
#include "platform/files/executable_folder.hpp"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace {

constexpr uint64_t kAnswerLimit = 16777216;

// What one answer of the update channel offers.
struct ChannelAnswer {
    std::optional<ProgramVersion> version;
    std::string url;
    std::string sha256;
    std::string page;
};

bool IsHttps(const std::string& address)
{
    return address.rfind("https://", 0) == 0;
}

std::string StringValue(std::string_view text, std::string_view key)
{
    return std::string(JsonStringAt(text, FindJsonKey(text, key)));
}

// The page that may be opened for a release: only an HTTPS address, else the product's page.
std::string SafeReleasePage(const std::string& page, const OnlineSettings& settings)
{
    return IsHttps(page) ? page : ProductPageUrl(settings);
}

// Where to get the setup program and what it must hash to are believed only from an answer
// that came over HTTPS, and only for an HTTPS download; a plain answer may name a version.
ChannelAnswer ReadChannelAnswer(const std::string& body, bool overHttps, const OnlineSettings& settings)
{
    ChannelAnswer answer;
    answer.version = ParseVersion(StringValue(body, "version"));
    if (overHttps) {
        answer.url = StringValue(body, "url");
        answer.sha256 = AsciiLower(StringValue(body, "sha256"));
        // An empty address makes AskChannel turn to the release list, so a newer version named
        // without an HTTPS download can still be found there.
        if (!IsHttps(answer.url)) answer.url.clear();
    }
    answer.page = SafeReleasePage(StringValue(body, "page"), settings);
    return answer;
}

void RemoveLeftoverDownloads(UpdateState& state)
{
    {
        std::lock_guard<std::mutex> guard(state.lock);
        // The folder may be in use while an install runs. A failed install, status 3, leaves its
        // files in place as well.
        if (state.status != 0) return;
    }
    RemoveUpdateDownloads();
}

void Publish(UpdateState& state, const Update& update, const std::string& tag, const std::string& url,
             const std::string& sha256, const std::string& signer)
{
    // All seven fields change under one lock, so an install cannot pair the version of one update
    // with the address or digest of another.
    std::lock_guard<std::mutex> guard(state.lock);
    state.version = update.version;
    state.page = update.page;
    state.canInstall = update.canInstall;
    state.tag = tag;
    state.url = url;
    state.sha256 = sha256;
    state.signer = signer;
}

// Decided ends the whole check, AskReleases skips any remaining channel address, and Failed lets
// the next address be tried.
enum class ChannelOutcome { Decided, AskReleases, Failed };

ChannelOutcome AskChannel(UpdateState& state, const OnlineSettings& settings, const std::string& address,
                          const ProgramVersion& current, const std::string& signer, bool& answered)
{
    // Stays false, so Fetch gets a flag that nobody raises: cancelling an install does not stop a
    // check.
    static const std::atomic<bool> never{false};
    try {
        std::string body = Fetch(address, never, kAnswerLimit, {});
        // Set as soon as a body has arrived, whatever it holds; it only decides whether the caller
        // logs that the channel failed.
        answered = true;
        ChannelAnswer answer = ReadChannelAnswer(body, IsHttps(address), settings);
        if (!answer.version) return ChannelOutcome::AskReleases;
        // An equal or older version settles the matter, and the release list is not asked.
        if (!VersionLess(current, *answer.version)) {
            Log(LogInfo, "Corvanta is up to date.");
            return ChannelOutcome::Decided;
        }
        if (answer.url.empty() || answer.sha256.size() != 64) return ChannelOutcome::AskReleases;
        std::string version = VersionText(*answer.version);
        Log(LogInfo, "Corvanta %s is available from the update channel.", platform::Name(version));
        // The version text also serves as the tag, without a leading "v"; the install does not
        // build a file name from it because address and digest are both set.
        Publish(state, {version, answer.page, true}, version, answer.url, answer.sha256, signer);
        return ChannelOutcome::Decided;
    } catch (const std::exception& error) {
        Log(LogInfo, "Channel update check failed (%s).", platform::Said(error.what()));
        return ChannelOutcome::Failed;
    }
}

// Nobody waits for a detached thread, so a failed release list request ends here as a log line.
void UpdateCheckThread(UpdateState& state, const OnlineSettings& settings)
{
    try {
        CheckForUpdate(state, settings);
    } catch (const std::exception& error) {
        Log(LogInfo, "Could not check for updates: %s", platform::Said(error.what()));
    }
}

}  // namespace

void CheckForUpdate(UpdateState& state, const OnlineSettings& settings)
{
    RemoveLeftoverDownloads(state);
    const ProgramVersion current = CurrentProgramVersion();
    const std::string signer = SignerSubject(platform::ExecutablePath());

    bool answered = false;
    for (const std::string& address : {UpdateChannelPrimaryUrl(settings), UpdateChannelFallbackUrl(settings)}) {
        ChannelOutcome outcome = AskChannel(state, settings, address, current, signer, answered);
        if (outcome == ChannelOutcome::Decided) return;
        // The channel did answer, only not with something usable, so the fallback address is not
        // asked.
        if (outcome == ChannelOutcome::AskReleases) break;
    }
    const std::string releaseList = ReleaseListUrl(settings);
    if (!answered)
        Log(LogInfo, "Channel update check failed on primary and fallback; trying %s.",
            platform::Name(ServerOf(releaseList)));

    static const std::atomic<bool> never{false};
    std::string releases = Fetch(releaseList, never, kAnswerLimit, {});
    std::string tag = PickNewestRelease(releases, current);
    if (tag.empty()) {
        Log(LogInfo, "Corvanta is up to date.");
        return;
    }
    // The picked tag has already parsed once, so the default is not reached. "v1.5.0" is published
    // as version 1.5.0 while the tag keeps its "v" for the download address.
    std::string version = VersionText(ParseVersion(std::string_view(tag).substr(1)).value_or(ProgramVersion{}));
    Log(LogInfo, "Corvanta %s is available. %s", platform::Name(version),
        platform::Said("This build can install it itself."));
    // The empty address and digest tell the install to read the release's checksum list instead.
    Publish(state, {version, SafeReleasePage(ReleasePageUrl(settings, tag), settings), true}, tag, "", "", signer);
}

void StartUpdateCheck(UpdateState& state, const OnlineSettings& settings)
{
    try {
        StartDetachedThread([&state, settings] { UpdateCheckThread(state, settings); });
    } catch (const std::system_error& error) {
        Log(LogInfo, "Could not check for updates: %s", platform::Said(error.what()));
    }
}

void StartUpdateCheck()
{
    StartUpdateCheck(TheUpdateState(), CurrentOnlineSettings());
}
