#include "app/script_starts.hpp"

namespace {

// A script's process starts (forks) a moment before the script is opened to run it; on a busy
// machine that moment may last: half a second (in clock ticks of 10 ms).
constexpr uint64_t ForkTicks = 50;
// Starts kept for each script: a player starts a game a few times at most in one sitting.
constexpr size_t KeptStarts = 16;

}  // namespace

ScriptStarts::ScriptStarts() : lastLook_(platform::ProcessClockNow()) {}

void ScriptStarts::Update(std::span<const GameEntry> games)
{
    std::vector<std::string> paths;
    for (const GameEntry& game : games)
        if (!game.Executable.empty() && game.Executable.front() == '/' && game.Executable.back() != '/')
            paths.push_back(game.Executable);
    // Watched again each look: a file replaced since is a new one to watch.
    openings_.Watch(paths);
    watched_ = std::move(paths);
    Take(platform::ProcessClockNow());
}

void ScriptStarts::BeginOwnReads()
{
    Take(platform::ProcessClockNow());
}

void ScriptStarts::EndOwnReads()
{
    openings_.Collect();
    lastLook_ = platform::ProcessClockNow();
}

const std::vector<std::pair<uint64_t, uint64_t>>& ScriptStarts::RangesOf(const std::string& path) const
{
    static const std::vector<std::pair<uint64_t, uint64_t>> none;
    const auto found = ranges_.find(path);
    return found == ranges_.end() ? none : found->second;
}

void ScriptStarts::Take(uint64_t now)
{
    for (const std::string& path : openings_.Collect()) {
        std::vector<std::pair<uint64_t, uint64_t>>& ranges = ranges_[path];
        ranges.emplace_back(lastLook_ > ForkTicks ? lastLook_ - ForkTicks : 0, now + 1);
        if (ranges.size() > KeptStarts) ranges.erase(ranges.begin());
    }
    lastLook_ = now;
}
