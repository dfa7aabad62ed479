/*
 * Loads the effects on background threads and watches their files for changes. ReloadNow cancels
 * the load before it, lists the files, puts the preset's jobs first and starts a loader thread;
 * LoadAll there runs the compile tasks in two batches, and CompileJob puts each outcome into
 * results under results_lock. Cancelling waits for no thread: it raises load_generation, and work
 * that carries an older number drops what it has. StartWatcher hands a snapshot of the loaded
 * files to the watcher thread, which sets files_changed once an edit has settled.
 */
#include "effects/effect_loading.hpp"

#include <algorithm>
#include <future>
#include <map>
#include <new>
#include <set>
#include <system_error>
#include <utility>

#include "core/gpu/vulkan_context.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "effects/effect_cache.hpp"
#include "effects/effect_compile.hpp"
#include "effects/pipeline_cache_file.hpp"
#include "effects/runtime.hpp"
#include "effects/texture_files.hpp"
#include "platform/crash_handler.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/judged_files.hpp"
#include "platform/files/other_users.hpp"
#include "platform/files/regular_files.hpp"
#include "platform/sentence.hpp"
#include "platform/thread_priority.hpp"

namespace fx {

// Everything a loader thread owns for its load.
struct LoaderArguments {
    // Points to the entry in the runtime's workers list, through which the loader reports its end.
    // The entry is held by a unique_ptr, so its address stays the same when the list grows.
    LoaderThread* record = nullptr;
    std::vector<LoadJob> jobs;  // the preset's first
    uint64_t preset_jobs = 0;
    CompileOptions preset_options;
    CompileOptions other_options;
    JudgedFolders texture_folders;
    // The load_generation this load was started with; once the two differ, the load is cancelled.
    uint64_t generation = 0;
};

// What the compile tasks of one batch share; it outlives them because the loader waits.
struct CompileBatch {
    bool background = false;
    uint64_t generation = 0;
    // The index of the next job to hand out. Tasks claim jobs by raising it, so no two get the
    // same one and no lock is needed.
    std::atomic<uint64_t> next{0};
    uint64_t end = 0;
    const std::vector<LoadJob>* jobs = nullptr;
    const CompileOptions* options = nullptr;
    const std::vector<TextureFile>* texture_files = nullptr;
};

namespace {

constexpr auto WatchInterval = std::chrono::seconds(1);

// The extension from the last '.', after cutting off an alternate data stream suffix.
bool HasEffectExtension(const std::string& fileName)
{
    // "Tint.fx:extra" is judged as "Tint.fx" and passes in any letter case, while "Tint.fx.bak"
    // does not, as only the last extension counts.
    const std::string name = fileName.substr(0, fileName.find(':'));
    if (name == "." || name == "..") return false;
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && AsciiLower(name.substr(dot)) == ".fx";
}

// The first scan of a snapshot: did anything change since the load listed the files?
bool ChangedSinceSnapshot(const WatchSnapshot& snapshot, const FileTimes& times)
{
    std::vector<std::filesystem::path> found = FindEffectFiles(snapshot.folders);
    std::vector<std::filesystem::path> listed = snapshot.effect_files;
    // Both lists are sorted because folders need not list their entries in the same order twice;
    // only a file added, removed or renamed should count.
    std::sort(found.begin(), found.end());
    std::sort(listed.begin(), listed.end());
    if (found != listed) return true;
    // A file dated in the future is not taken as changed here, or it would look newer than every
    // snapshot and cause one reload after another. With a snapshot of 12:00:00 scanned at
    // 12:00:05, a time of 12:00:03 counts and one of tomorrow does not. The earliest possible time
    // marks a file whose time could not be read.
    const auto now = std::filesystem::file_time_type::clock::now();
    return std::any_of(times.begin(), times.end(), [&](const auto& entry) {
        const auto time = entry.second;
        return time == std::filesystem::file_time_type::min() || (time > snapshot.time && time <= now);
    });
}

// Opened through the judgement of files below the held folder it lies in, as the effect files and
// most includes do, else from "/": the same judgement, for a short walk once a second.
int OpenWatchedFile(const JudgedFolders& folders, const std::filesystem::path& path)
{
    platform::FolderProblem problem;
    for (const JudgedFolder& folder : folders.Folders())
        if (path.parent_path() == folder.path) return platform::OpenJudgedFile(folder.held, path.filename(), problem);
    return platform::OpenJudgedFile(path, problem);
}

void LogCompiling(size_t effects, size_t forPreset, uint32_t width, uint32_t height)
{
    const std::string counted = CountOf(effects, "effect");
    if (forPreset == 0)
        Log(LogInfo, "Compiling %s for %ux%u...", platform::Said(counted), width, height);
    else if (forPreset == effects)
        Log(LogInfo, "Compiling the preset's %s for %ux%u...", platform::Said(counted), width, height);
    else
        Log(LogInfo, "Compiling %s for %ux%u, %zu of them for the preset first...", platform::Said(counted), width,
            height, forPreset);
}

}  // namespace

std::vector<std::filesystem::path> FindEffectFiles(const JudgedFolders& folders,
                                                   std::vector<platform::FolderProblem>* leftOut)
{
    // Files come in the order of the folders, and the same name may appear more than once;
    // ReloadNow keeps the first. The watcher passes no leftOut and so gets the same list without
    // the reasons.
    std::vector<std::filesystem::path> files;
    for (const JudgedFolder& folder : folders.Folders()) {
        std::vector<platform::FolderEntry> entries;
        if (!platform::ListEntries(folder.held, entries)) continue;
        for (const platform::FolderEntry& entry : entries) {
            if (!HasEffectExtension(entry.name)) continue;
            if (!entry.counts) {
                if (leftOut) leftOut->push_back(platform::LeftOutEntry(folder.path, entry));
                continue;
            }
            platform::FolderProblem problem;
            // Opened only to learn whether the file passes the judgement; the descriptor closes at
            // the end of this round of the loop.
            const platform::UniqueDescriptor file(platform::OpenJudgedFile(folder.held, entry.name, problem));
            // One that is there but cannot be read is listed too, so that its compile names why
            // and a same-named effect further on does not take its place.
            if (file.fd >= 0 || platform::ThereButUnreadable(problem))
                files.push_back(folder.path / entry.name);
            else if (leftOut && problem.error == std::errc::operation_not_permitted)
                leftOut->push_back(problem);
        }
    }
    return files;
}

FileTimes WatchedFileTimes(const WatchSnapshot& snapshot)
{
    FileTimes times;
    const auto add = [&](const std::filesystem::path& path) {
        // An effect file can also be included by another effect; its time is read once.
        if (times.count(path)) return;
        const platform::UniqueDescriptor file(OpenWatchedFile(snapshot.folders, path));
        times[path] =
            (file.fd < 0 ? std::nullopt : WriteTimeOf(file.fd)).value_or(std::filesystem::file_time_type::min());
    };
    for (const std::filesystem::path& path : FindEffectFiles(snapshot.folders)) add(path);
    for (const std::filesystem::path& path : snapshot.included_files) add(path);
    return times;
}

// With keep, the effects already running stay while the new ones compile; without it they are
// unloaded first. Cancelling comes before either, so that results of the old load cannot arrive
// among the new ones.
void Runtime::ReloadNow(bool keep)
{
    // Each load judges its folders with the account databases as they are now, read once a round.
    if (!std::exchange(accounts_read_for_reload, false)) platform::RereadAccounts();
    reload_requested = false;
    keep_effects = false;
    resize_pending = false;
    CancelLoading();
    // Without a picture size there is nothing to compile for, but the earlier load has been
    // cancelled all the same.
    if (image_width == 0 || image_height == 0) return;

    if (keep) {
        SyncPreset();
    } else {
        UnloadEffects();
        if (!EnsureImages()) return;
    }

    std::set<std::string> presetNames;
    for (const std::string& file : ListedEffectFiles(preset)) presetNames.insert(AsciiLower(file));
    // The effect of a pending revert is compiled with the preset's, even when the preset does not
    // list it.
    if (pending_revert) presetNames.insert(AsciiLower(pending_revert->file_name));

    // Taken before the files are listed and compiled, so that a file saved during the load is
    // newer than this time and the watcher's first scan finds it.
    snapshot_time = std::filesystem::file_time_type::clock::now();
    // Judged once for the whole load: listing, includes, textures and the watcher all take these.
    std::vector<fxlang::folder_left_out> foldersLeftOut;
    std::vector<platform::FolderProblem> entriesLeftOut;
    effect_folders = JudgeFolders(settings.EffectSearchPaths, &foldersLeftOut);
    // Read between the two calls because both share the list: a texture folder left out must not
    // silence the warning that no effects were found.
    const bool effectFoldersLeftOut = !foldersLeftOut.empty();
    texture_folders = JudgeFolders(settings.TextureSearchPaths, &foldersLeftOut);
    effect_files = FindEffectFiles(effect_folders, &entriesLeftOut);

    std::vector<LoadJob> jobs;
    std::set<std::string> seen;
    for (const std::filesystem::path& file : effect_files) {
        const std::string fileName = PathUtf8(file.filename());
        const std::string lowered = AsciiLower(fileName);
        if (!seen.insert(lowered).second) continue;  // the first folder wins
        LoadJob job;
        job.path = file;
        if (const auto own = effect_definitions.find(fileName); own != effect_definitions.end())
            job.definitions = own->second;
        // The effect's own definitions come first, then the preset's, then the general ones.
        job.definitions.insert(job.definitions.end(), preset_definitions.begin(), preset_definitions.end());
        job.definitions.insert(job.definitions.end(), settings.PreprocessorDefinitions.begin(),
                               settings.PreprocessorDefinitions.end());
        job.in_preset = presetNames.count(lowered) != 0;
        jobs.push_back(std::move(job));
    }
    // The order within both groups is kept: of A, B, C, D with B and D in the preset, the jobs
    // become B, D, A, C and presetJobs is 2. LoadAll relies on this split at a single index.
    std::stable_partition(jobs.begin(), jobs.end(), [](const LoadJob& job) { return job.in_preset; });
    const uint64_t presetJobs = static_cast<uint64_t>(
        std::count_if(jobs.begin(), jobs.end(), [](const LoadJob& job) { return job.in_preset; }));

    CompileOptions presetOptions;
    presetOptions.width = effect_width;
    presetOptions.height = effect_height;
    presetOptions.vendor_id = gVulkan.properties.vendorID;
    presetOptions.device_id = gVulkan.properties.deviceID;
    presetOptions.hdr = hdr;
    presetOptions.limits = device_limits;
    presetOptions.include_folders = effect_folders;
    presetOptions.cache_folder = CacheFolder() / "preset-effects";
    presetOptions.other_cache_folder = CacheFolder() / "effects";
    // The remaining effects compile with the same options but the two cache folders exchanged, so
    // each batch has its own main folder, which LoadAll prunes to a limit of its own.
    CompileOptions otherOptions = presetOptions;
    std::swap(otherOptions.cache_folder, otherOptions.other_cache_folder);

    progress_done = 0;
    progress_total = jobs.size();
    preset_effect_count = presetJobs;
    // With something left out of the effect folders, its warning says why no effects were found.
    ReportLoadWarnings(foldersLeftOut, entriesLeftOut, jobs.empty() && !effectFoldersLeftOut && entriesLeftOut.empty());

    // Nothing will arrive to replace the kept effects, so they are unloaded now. The watcher
    // starts even so, and an effect file added later is noticed.
    if (jobs.empty()) {
        if (keep) {
            UnloadEffects();
            if (!EnsureImages()) return;
        }
        all_loaded = true;
        StartWatcher();
        return;
    }

    if (!keep) all_loaded = false;
    keep_effects = keep;
    LogCompiling(jobs.size(), static_cast<size_t>(presetJobs), effect_width, effect_height);
    const uint64_t generation = load_generation;
    // Set before the thread starts, since a quick loader may clear these flags before this method
    // returns.
    loading = true;
    loading_preset = true;
    report_all = true;
    report_preset = true;

    LoaderArguments arguments;
    arguments.jobs = std::move(jobs);
    arguments.preset_jobs = presetJobs;
    arguments.preset_options = std::move(presetOptions);
    arguments.other_options = std::move(otherOptions);
    arguments.texture_folders = texture_folders;
    arguments.generation = generation;
    workers.push_back(std::make_unique<LoaderThread>());
    arguments.record = workers.back().get();
    try {
        workers.back()->thread = std::thread([this, arguments = std::move(arguments)]() mutable {
            platform::ThreadSignalStack signalStack;
            LoadAll(std::move(arguments));
        });
    } catch (const std::system_error& error) {
        // No thread took over the record, so it is removed, and cancelling clears the loading
        // flags that would otherwise stay set with no one to end them.
        workers.pop_back();
        CancelLoading();
        LogToMessages(LogError, "Could not load effects: %s", platform::ErrorSaid(error));
    }
}

// One round of warnings: what is wrong now is reported under a key, either the folder's path, the
// entry's key or "no effects", and EndRound closes the round. It runs before ReloadNow can return
// for want of jobs, so an empty load is explained too.
void Runtime::ReportLoadWarnings(const std::vector<fxlang::folder_left_out>& folders,
                                 const std::vector<platform::FolderProblem>& entries, bool noEffects)
{
    std::set<std::string> foldersLeftOut;
    for (const fxlang::folder_left_out& folder : folders) {
        foldersLeftOut.insert(PathUtf8(folder.folder));
        load_warnings.Find(PathUtf8(folder.folder), FolderLeftOutSentence(folder.problem, folder.folder));
    }
    // A folder that passes now may have been named at start, before any round.
    for (const auto* paths : {&settings.EffectSearchPaths, &settings.TextureSearchPaths})
        for (const std::filesystem::path& path : *paths)
            if (foldersLeftOut.count(PathUtf8(path)) == 0) load_warnings.Withdraw(PathUtf8(path));
    for (const platform::FolderProblem& entry : entries)
        load_warnings.Find(EntryLeftOutKey(entry), EntryLeftOutSentence(entry));
    if (noEffects) load_warnings.Find("no effects", "No effects were found. Install them from the launcher.");
    load_warnings.EndRound();
}

void Runtime::CancelLoading()
{
    // Takes the waiting results out under the lock but destroys them after it is released, so that
    // compile tasks need not wait for that.
    std::deque<Effect> dropped;
    {
        std::lock_guard lock(results_lock);
        // Raised under results_lock, the lock under which CompileJob checks it again, so no
        // outcome of the old load can be added once the results are cleared.
        ++load_generation;
        loading = false;
        loading_preset = false;
        report_all = false;
        report_preset = false;
        dropped.swap(results);
    }
}

void Runtime::LoadAll(LoaderArguments arguments)
{
    const uint64_t generation = arguments.generation;
    const auto current = [&] { return load_generation == generation; };
    try {
        const std::vector<TextureFile> textureFiles = ListTextureFiles(arguments.texture_folders);
        // hardware_concurrency may return 0 when the number is unknown; at least one task must
        // run.
        const uint64_t hardware = std::max(1u, std::thread::hardware_concurrency());
        const uint64_t presetJobs = arguments.preset_jobs;
        const uint64_t totalJobs = arguments.jobs.size();

        CompileBatch presetBatch;
        presetBatch.generation = generation;
        presetBatch.jobs = &arguments.jobs;
        presetBatch.options = &arguments.preset_options;
        presetBatch.texture_files = &textureFiles;
        // The smallest of the three numbers wins: on 16 hardware threads, 5 preset jobs get 5
        // tasks and 12 get 8.
        if (presetJobs > 0) RunCompileJobs(presetBatch, presetJobs, std::min({hardware, uint64_t{8}, presetJobs}));
        {
            // Check and write share the lock with CancelLoading; otherwise a load cancelled in
            // between could clear the flag of the load that follows it.
            std::lock_guard lock(results_lock);
            if (current()) loading_preset = false;
        }
        if (current()) PruneCacheFolder(arguments.preset_options.cache_folder, PresetEffectsCacheLimit);

        CompileBatch otherBatch;
        otherBatch.background = true;
        otherBatch.generation = generation;
        // Starts behind the preset's jobs: with 5 of 20 in the preset, this batch takes indexes 5
        // to 19.
        otherBatch.next = presetJobs;
        otherBatch.jobs = &arguments.jobs;
        otherBatch.options = &arguments.other_options;
        otherBatch.texture_files = &textureFiles;
        // At most two tasks, at lowered priority, leave the processor to the running picture. With
        // a single job left, the second task finds none and ends at once.
        if (current() && presetJobs < totalJobs) RunCompileJobs(otherBatch, totalJobs, std::min(hardware, uint64_t{2}));
        if (current()) PruneCacheFolder(arguments.other_options.cache_folder, OtherEffectsCacheLimit);
    } catch (const std::exception& error) {
        if (current()) LogToMessages(LogError, "Could not load effects: %s", platform::ErrorSaid(error));
    }
    {
        std::lock_guard lock(results_lock);
        if (current()) {
            loading = false;
            loading_preset = false;
        }
    }
    // Written last, after the final use of the shared state; cancelled and failed loads get here
    // too.
    arguments.record->finished = true;
}

// Returns only when every task has ended, which is why the batch may live on LoadAll's stack. The
// end is set before the first task starts, so the tasks read it without a lock.
void Runtime::RunCompileJobs(CompileBatch& batch, uint64_t end, uint64_t count)
{
    batch.end = end;
    std::vector<std::future<void>> tasks;
    for (uint64_t i = 0; i < count; ++i)
        tasks.push_back(std::async(std::launch::async, [this, &batch] {
            platform::ThreadSignalStack signalStack;
            CompileJob(batch);
        }));
    // A throwing get() leaves the remaining futures to wait in their destructors.
    for (std::future<void>& task : tasks) task.get();
}

void Runtime::CompileJob(CompileBatch& batch)
{
    if (batch.background) platform::LowerThreadPriority();
    const uint64_t generation = batch.generation;
    const std::function<bool()> cancel = [this, generation] { return load_generation != generation; };
    for (;;) {
        if (cancel()) return;
        // The counter may run past the end: 3 tasks with 5 jobs leave it 3 above, as each task
        // draws one number too many before it stops.
        const uint64_t i = batch.next.fetch_add(1);
        if (i >= batch.end) return;
        const LoadJob& job = (*batch.jobs)[i];

        Effect effect;
        // A job that throws becomes an effect that did not compile, with its message. It still
        // goes into results and counts as done, so one bad effect neither ends the batch nor holds
        // up the progress.
        try {
            CompileEffect(effect, job.path, job.definitions, *batch.options, cancel);
            // Textures are read ahead only for the preset's effects.
            if (effect.compiled && job.in_preset) PreloadTextures(effect, *batch.texture_files, cancel);
        } catch (const std::bad_alloc&) {
            effect.compiled = false;
            effect.messages = "out of memory";
        } catch (const std::exception& error) {
            effect.compiled = false;
            effect.messages = error.what();
        }

        std::unique_lock lock(results_lock);
        // Asked again under the lock, since the load may have been cancelled during the compile.
        // An outdated effect is dropped without being counted, so it cannot disturb the progress
        // of the next load.
        if (cancel()) {
            lock.unlock();
            return;
        }
        ++progress_done;
        results.push_back(std::move(effect));
    }
}

void Runtime::StartWatcher()
{
    // The included files are taken from the effects as they are at this moment, so this must be
    // called once the loaded effects are in place.
    WatchSnapshot snapshot;
    snapshot.folders = effect_folders;
    snapshot.effect_files = effect_files;
    for (const Effect& effect : effects)
        snapshot.included_files.insert(snapshot.included_files.end(), effect.included_files.begin(),
                                       effect.included_files.end());
    // The start of the load, not the present time, or edits made while it compiled would go
    // unseen.
    snapshot.time = snapshot_time;
    {
        std::lock_guard lock(watch_lock);
        // Serials begin at 1, as 0 means that there is no snapshot to watch. A watcher already
        // running picks up the new one at its next scan.
        snapshot.serial = ++snapshot_serial;
        pending_snapshot = std::move(snapshot);
    }
    if (watcher.joinable()) return;
    try {
        watcher = std::thread([this] {
            platform::ThreadSignalStack signalStack;
            WatchFiles();
        });
    } catch (const std::system_error& error) {
        Log(LogWarning, "Could not watch the effect files for changes: %s", platform::ErrorSaid(error));
    }
}

void Runtime::StopWatcher()
{
    {
        // Set under the lock the watcher waits with, so the change cannot fall between its check
        // and its wait and leave the wake-up unheard.
        std::lock_guard lock(watch_lock);
        watch_stop = true;
    }
    watch_wake.notify_all();
    if (watcher.joinable()) watcher.join();
}

void Runtime::WatchFiles()
{
    platform::LowerThreadPriority();
    uint64_t lastSerial = 0;
    FileTimes previous;
    bool dirty = false;
    std::unique_lock lock(watch_lock);
    for (;;) {
        // This wait is also the pause between scans; only a stop cuts it short.
        watch_wake.wait_for(lock, WatchInterval, [this] { return watch_stop; });
        if (watch_stop) return;
        if (pending_snapshot.serial == 0) continue;
        // The scan works on a copy with the lock released, so that StartWatcher and StopWatcher
        // are not held up by slow file access.
        const WatchSnapshot snapshot = pending_snapshot;
        lock.unlock();

        const FileTimes times = WatchedFileTimes(snapshot);
        bool signal = false;
        // A new snapshot has no earlier scan to compare with, so it is compared with its own load.
        // After that each scan is compared with the one before, and a change is signalled only
        // after a scan that finds nothing new: a file saved before scan 2 and again before scan 3
        // is signalled at scan 4, not while it is still being written.
        if (snapshot.serial != lastSerial) {
            lastSerial = snapshot.serial;
            dirty = ChangedSinceSnapshot(snapshot, times);
        } else if (times != previous) {
            dirty = true;
        } else {
            signal = dirty;
        }
        previous = times;

        lock.lock();
        // A reload during the scan may have replaced the snapshot, and then this finding is out of
        // date. Clearing the snapshot limits it to one signal; watching resumes when StartWatcher
        // provides the next.
        if (signal && pending_snapshot.serial == snapshot.serial) {
            files_changed = true;
            pending_snapshot = WatchSnapshot{};
        }
    }
}

}  // namespace fx
