/*
 * Looks up the official add-ons on a background thread and brings the result into the manager.
 * LookForOfficial starts a look-up that leaves its outcome in a shared Look, guarded by that
 * record's mutex. CollectOfficial has to be called repeatedly: it returns at once until the
 * outcome is there, then takes it and sets when the next look-up may start. A failure keeps the
 * earlier list; a success compares the loaded add-ons with the new list by library digest and
 * scans again.
 */
#include <thread>

#include "addons/addon_library_file.hpp"
#include "addons/official_releases.hpp"
#include "core/atomic_file.hpp"
#include "core/http_client.hpp"
#include "core/log.hpp"
#include "core/online_address.hpp"
#include "effects/effect_installer.hpp"
#include "platform/crash_handler.hpp"

namespace {

constexpr auto kRetryAfterFailure = std::chrono::seconds(60);
constexpr auto kRetryAfterSuccess = std::chrono::seconds(3600);

void LookUpOfficialAddons(std::shared_ptr<Addons::Look> look, std::vector<Addons::Official> previous,
                          std::function<void()> done, Addons::Fetcher fetcher, std::filesystem::path cacheFolder)
{
    platform::ThreadSignalStack signalStack;
    std::vector<Addons::Official> list;
    std::string error;
    long refusedStatus = 0;
    bool reached = true;
    try {
        list = ListOfficialAddons(cacheFolder, fetcher, previous);
    } catch (const DownloadError& failure) {
        error = failure.what();
        refusedStatus = failure.RefusedStatus();
        // A status other than 0 means that the server answered and refused, so it was reached.
        reached = refusedStatus != 0;
        list.clear();
    } catch (const std::exception& failure) {
        error = failure.what();
        list.clear();
    } catch (...) {
        error = "The download stopped.";
        list.clear();
    }
    {
        std::lock_guard<std::mutex> lock(look->mutex);
        look->list = std::move(list);
        look->error = std::move(error);
        look->refusedStatus = refusedStatus;
        look->reached = reached;
        look->done = true;
    }
    // Called after the lock is released, so the callback may lead to code that takes the same
    // mutex.
    if (done) done();
}

}  // namespace

void Addons::LookForOfficial(std::function<void()> done, Fetcher fetcher)
{
    // The Look stays set until CollectOfficial resets it, so there is at most one look-up at a
    // time.
    if (look || Clock::now() < nextLookUp) return;
    Log(LogInfo, "Asking %s for the official add-ons.",
        platform::Name(ServerOf(CurrentOfficialAddonSources().releasesUrl)));
    look = std::make_shared<Look>();
    // The detached thread works on copies and holds its own share of the Look, so that record
    // lives until both sides are done.
    std::thread(LookUpOfficialAddons, look, official, std::move(done),
                fetcher ? std::move(fetcher) : Fetcher(FetchText), AddonCacheFolder(dataFolder))
        .detach();
}

void Addons::CollectOfficial()
{
    if (!look) return;
    std::vector<Official> list;
    std::string error;
    {
        std::lock_guard<std::mutex> lock(look->mutex);
        if (!look->done) return;
        list = std::move(look->list);
        error = std::move(look->error);
        lastLookUpRefusal = look->refusedStatus;
        // Kept only when the server was reached and did not refuse; otherwise the text is left
        // empty.
        lastLookUpProblem = look->reached && look->refusedStatus == 0 ? error : std::string();
    }
    look.reset();
    ++officialGeneration;
    lastLookUpFailed = !error.empty();
    nextLookUp = Clock::now() + (lastLookUpFailed ? kRetryAfterFailure : kRetryAfterSuccess);
    if (lastLookUpFailed) {
        Log(LogWarning, "Corvanta's own add-ons could not be listed: %s", platform::Said(error));
        return;
    }
    official = std::move(list);
    for (const Official& addon : official) {
        Log(LogInfo, "Official add-on: %s %s, %s.", platform::Name(addon.description.Id),
            platform::Name(addon.description.Version), platform::Name(addon.description.Library));
    }
    for (Entry& entry : entries) {
        if (entry.library->module) CheckOfficial(entry);
    }
    Scan();
}

void Addons::CheckOfficial(Entry& entry)
{
    entry.official = false;
    entry.differsFromOfficial = false;
    const Official* addon = entry.problem.empty() ? FindOfficial(entry.ini.Id) : nullptr;
    if (!addon) return;
    // The digest is worked out once per entry and then reused, so it has to be emptied when the
    // library file changes.
    if (entry.libraryDigest.empty()) {
        entry.libraryDigest = AddonLibraryDigest(AddonsPath() / entry.folder, entry.ini.Library);
    }
    entry.official = entry.libraryDigest == addon->libraryDigest;
    entry.differsFromOfficial = !entry.official;
}

const Addons::Official* Addons::FindOfficial(const std::string& id) const
{
    for (const Official& addon : official) {
        if (addon.description.Id == id) return &addon;
    }
    return nullptr;
}

std::string Addons::FolderOf(const Official& addon) const
{
    for (const Entry& entry : entries) {
        if (entry.ini.Id == addon.description.Id) return entry.folder;
    }
    // An add-on without an entry gets its id as its folder name.
    return addon.description.Id;
}

void Addons::BeginInstall(const std::string& folder)
{
    installing.insert(folder);
    reevaluate = true;
}

void Addons::EndInstall(const std::string& folder)
{
    // The mark goes first, so the scan no longer finds the folder among those being installed.
    installing.erase(folder);
    Scan();
}
