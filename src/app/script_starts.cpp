/*
 * Keeps the listed program files under watch and turns what the follower reports into runs by
 * path. Update is meant to be called again and again: it renews the watches when the list, the
 * script ends or a retry asks for it, then rebuilds runs_ if the follower's change count moved.
 * RunsOf and Problems answer from the state the latest Update left. ScriptOf keeps each file's
 * parsed text, which Update uses to learn the programs a script ends in.
 */
#include "app/script_starts.hpp"

#include "platform/sentence.hpp"

#include <sys/stat.h>

#include <algorithm>

namespace {

bool IsInterpreterName(const std::string& program)
{
    // Without a "/" the search gives npos, and npos + 1 is 0, so the whole text is the name.
    // "/usr/bin/python3.11" becomes "python3.11" here and "python" below.
    std::string name = program.substr(program.find_last_of('/') + 1);
    // A version may follow the name: python3.11, lua5.4.
    while (!name.empty() && ((name.back() >= '0' && name.back() <= '9') || name.back() == '.')) name.pop_back();
    return InWordList(
        "sh bash dash zsh ksh mksh yash ash busybox env python pypy perl ruby node nodejs lua luajit java "
        "mono wine wine64 wine-preloader wine64-preloader",
        name);
}

// How often watches that could not be made are tried again, in seconds.
constexpr double RetryInterval = 5.0;

}  // namespace

ScriptStarts::ScriptStarts() = default;

bool ScriptStarts::Update(std::span<const GameEntry> games, double now)
{
    // Only absolute paths that do not end in "/" are watched. Their order counts as well: a
    // reordered list differs from watched_ and is watched anew.
    std::vector<std::string> paths;
    for (const GameEntry& game : games)
        if (!game.Executable.empty() && game.Executable.front() == '/' && game.Executable.back() != '/')
            paths.push_back(game.Executable);
    const bool retry = openings_.NeedsWatch() && now >= nextRetry_;
    // Read before the runs are taken: a change that arrives during this pass still differs from
    // changes_ at the next one.
    const uint64_t changes = openings_.Changes();
    // The programs a script runs in its place at its end, by their full paths: its process may
    // become one of them before the follower sees it run the script.
    std::map<std::string, std::vector<std::string>> ends = watchedEnds_;
    // On a quiet pass the ends stay as copied, which spares a stat of every listed file.
    if (paths != watched_ || retry || changes != changes_) {
        ends.clear();
        for (const std::string& path : paths) {
            const LauncherScript& script = ScriptOf(path);
            if (!script.isScript || !script.gameKnown) continue;
            // A shell or interpreter the text ends in runs every other script too: any new one of
            // them would be taken for the run's.
            for (const std::vector<std::string>& command : script.commands)
                if (!command.empty() && command.front().starts_with('/') && !IsInterpreterName(command.front()))
                    ends[path].push_back(command.front());
        }
    }
    if (paths != watched_ || retry || ends != watchedEnds_) {
        openings_.Watch(paths, ends);
        watched_ = std::move(paths);
        watchedEnds_ = std::move(ends);
        // Set after any attempt: one made at 12.0 allows the next retry from 17.0 on.
        nextRetry_ = now + RetryInterval;
    }
    // Nothing new from the follower: runs_ stays as it is, marks included.
    if (changes == changes_) return false;
    changes_ = changes;
    unidentified_ = openings_.Unidentified();
    bool began = false;
    // Built from nothing, so a run the follower no longer reports drops out.
    std::map<std::string, std::vector<ListedRun>> runs;
    for (const platform::FollowedRun& followed : openings_.Runs())
        for (const std::string& path : followed.paths) {
            // A followed run may belong to several listed paths; each gets its own copy, joined to
            // its earlier one by id.
            ListedRun run;
            run.root = followed.root;
            run.rootStart = followed.rootStart;
            run.began = followed.began;
            run.ended = followed.ended;
            run.members = followed.members;
            run.id = followed.id;
            // The game tracking's marks stay with the run.
            const std::vector<ListedRun>& known = runs_[path];
            const auto before = std::find_if(known.begin(), known.end(),
                                             [&](const ListedRun& other) { return other.id == followed.id; });
            if (before != known.end()) {
                run.attached = before->attached;
                run.told = before->told;
                // A program a run started since may be the game its windows wait for.
                began = began || before->members != run.members;
            } else {
                began = true;
            }
            runs[path].push_back(std::move(run));
        }
    // A run that merely ended is updated here but does not make the result true.
    runs_ = std::move(runs);
    return began;
}

const std::vector<ListedRun>& ScriptStarts::RunsOf(const std::string& path) const
{
    // Static, so the returned reference stays valid for a path without runs.
    static const std::vector<ListedRun> none;
    const auto found = runs_.find(path);
    return found == runs_.end() ? none : found->second;
}

const LauncherScript& ScriptStarts::ScriptOf(const std::string& path)
{
    struct stat facts {};
    KnownScript& known = scripts_[path];
    if (stat(path.c_str(), &facts) != 0) {
        // Forgets the old facts, so a file that comes back is read again even if it looks the
        // same.
        known = KnownScript();
        return known.script;
    }
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<int64_t>(time.tv_sec) * 1000000000 + static_cast<int64_t>(time.tv_nsec);
    };
    // The values follow the order of KnownScript's fields, with the script still empty.
    const KnownScript now{static_cast<uint64_t>(facts.st_dev),  static_cast<uint64_t>(facts.st_ino),
                          static_cast<uint64_t>(facts.st_size), nanoseconds(facts.st_mtim),
                          nanoseconds(facts.st_ctim),           {}};
    // The change time catches an edit whose modification time was set back, and the inode a file
    // put in the old one's place. Device 0 marks an entry that was never filled.
    if (known.device == now.device && known.inode == now.inode && known.size == now.size &&
        known.modified == now.modified && known.changed == now.changed && known.device != 0)
        return known.script;
    // The facts date from before the reading, so a file altered meanwhile differs at the next call
    // and is read again.
    known = now;
    known.script = ReadLauncherScript(path);
    return known.script;
}

std::map<std::string, std::string> ScriptStarts::Problems() const
{
    std::map<std::string, std::string> problems;
    // The prefixes keep a watching and a reading problem of the same path apart.
    for (const auto& [path, sentence] : openings_.Problems()) problems.emplace("watch:" + path, sentence);
    // scripts_ keeps entries of files no longer listed, so only those still in watched_ are
    // reported.
    for (const auto& [path, known] : scripts_)
        if (known.script.tooLarge && std::find(watched_.begin(), watched_.end(), path) != watched_.end())
            problems.emplace("read:" + path,
                             platform::Sentence("%s is too large or too deep for Corvanta to read, so it cannot tell "
                                                "which program it starts. Choose the game's window with Pick a "
                                                "window, or list the game's own program instead.",
                                                platform::Name(path)));
    return problems;
}
