#include "app/script_starts.hpp"

#include "platform/sentence.hpp"

#include <sys/stat.h>

#include <algorithm>

namespace {

// Runs kept for each file: a player starts a game a few times at most in one sitting.
constexpr size_t KeptRuns = 16;
// How often watches that could not be made are tried again, in seconds.
constexpr double RetryInterval = 5.0;
constexpr double EndCheckInterval = 1.0;
// The program's own reading of a file is told by the kernel within this span (clock ticks); an
// opening later than that is another's.
constexpr uint64_t OwnReadTicks = 200;
// How long a guessed run is kept after it ended (clock ticks).
constexpr uint64_t EndedGuessTicks = 3000;

}  // namespace

ScriptStarts::ScriptStarts() : since_(platform::ProcessClockNow()) {}

bool ScriptStarts::Update(std::span<const GameEntry> games, double now)
{
    std::vector<std::string> paths;
    for (const GameEntry& game : games)
        if (!game.Executable.empty() && game.Executable.front() == '/' && game.Executable.back() != '/')
            paths.push_back(game.Executable);
    const bool retry = openings_.NeedsWatch() && now >= nextRetry_;
    if (paths != watched_ || retry) {
        openings_.Watch(paths);
        watched_ = std::move(paths);
        nextRetry_ = now + RetryInterval;
    }
    bool changed = false;
    for (const platform::FileOpening& opening : openings_.Collect()) {
        const size_t before = runs_[opening.path].size();
        Take(opening);
        changed = changed || runs_[opening.path].size() != before;
    }
    // A run ends with the process it became; one started again under its id is another. Seen
    // once a second, as the windows are.
    if (now < nextEndCheck_) return changed;
    nextEndCheck_ = now + EndCheckInterval;
    const uint64_t clock = platform::ProcessClockNow();
    for (auto& [path, runs] : runs_)
        for (ListedRun& run : runs) {
            if (run.ended != 0) continue;
            const std::optional<platform::ProcessFamily> root = platform::ReadProcessFamily(run.root);
            if (root && root->startTime == run.rootStart) continue;
            run.ended = clock;
        }
    // A guessed run that ended is kept a while for what it left to tell, then dropped.
    for (auto& [path, runs] : runs_)
        std::erase_if(runs, [&](const ListedRun& run) {
            return !run.certain && run.ended != 0 && run.ended + EndedGuessTicks < clock;
        });
    return changed;
}

void ScriptStarts::Take(const platform::FileOpening& opening)
{
    std::vector<ListedRun>& runs = runs_[opening.path];
    const auto add = [&](const platform::ProcessFamily& root, bool certain) {
        const bool known = std::any_of(runs.begin(), runs.end(), [&](const ListedRun& run) {
            return run.root == root.processId && run.rootStart == root.startTime;
        });
        if (known) return;
        ListedRun run;
        run.root = root.processId;
        run.rootStart = root.startTime;
        run.group = root.group;
        run.began = opening.time;
        run.certain = certain;
        runs.push_back(run);
    };
    // The older runs seen give way, never one of this opening's. The guesses stay while they
    // live (Update) and count for nothing here: a busy moment's many never push out a run seen.
    const auto trim = [&] {
        size_t seen = std::count_if(runs.begin(), runs.end(), [](const ListedRun& run) { return run.certain; });
        for (auto run = runs.begin(); seen > KeptRuns && run != runs.end();) {
            if (!run->certain || run->began == opening.time) {
                ++run;
                continue;
            }
            run = runs.erase(run);
            --seen;
        }
    };
    for (const platform::ProcessFamily& runner : opening.runners) add(runner, true);
    if (!opening.runners.empty()) return trim();
    // Openings seen running nothing: this program's own reads first, then a run that became
    // another program before it was looked at, one of the processes started then.
    std::vector<uint64_t>& own = ownOpenings_[opening.path];
    std::erase_if(own, [&](uint64_t read) { return read + OwnReadTicks < opening.time; });
    int taken = 0;
    while (taken < opening.count && !own.empty() && own.front() <= opening.time) {
        own.erase(own.begin());
        ++taken;
    }
    if (opening.count == taken) return;
    for (const platform::ProcessFamily& started : opening.started) add(started, false);
    trim();
}

const std::vector<ListedRun>& ScriptStarts::RunsOf(const std::string& path) const
{
    static const std::vector<ListedRun> none;
    const auto found = runs_.find(path);
    return found == runs_.end() ? none : found->second;
}

const LauncherScript& ScriptStarts::ScriptOf(const std::string& path)
{
    struct stat facts {};
    KnownScript& known = scripts_[path];
    if (stat(path.c_str(), &facts) != 0) {
        known = KnownScript();
        return known.script;
    }
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<int64_t>(time.tv_sec) * 1000000000 + static_cast<int64_t>(time.tv_nsec);
    };
    const KnownScript now{static_cast<uint64_t>(facts.st_dev),  static_cast<uint64_t>(facts.st_ino),
                          static_cast<uint64_t>(facts.st_size), nanoseconds(facts.st_mtim),
                          nanoseconds(facts.st_ctim),           {}};
    if (known.device == now.device && known.inode == now.inode && known.size == now.size &&
        known.modified == now.modified && known.changed == now.changed && known.device != 0)
        return known.script;
    known = now;
    // The reader opens the file once; that opening starts nothing. Only a regular file is opened.
    if (S_ISREG(facts.st_mode)) ownOpenings_[path].push_back(platform::ProcessClockNow());
    known.script = ReadLauncherScript(path);
    return known.script;
}

std::map<std::string, std::string> ScriptStarts::Problems() const
{
    std::map<std::string, std::string> problems;
    for (const auto& [path, sentence] : openings_.Problems()) problems.emplace("watch:" + path, sentence);
    for (const auto& [path, known] : scripts_)
        if (known.script.tooLarge && std::find(watched_.begin(), watched_.end(), path) != watched_.end())
            problems.emplace("read:" + path,
                             platform::Sentence("%s is too large or too deep for Corvanta to read, so it cannot tell "
                                                "which program it starts. Choose the game's window with Pick a "
                                                "window, or list the game's own program instead.",
                                                platform::Name(path)));
    return problems;
}
