#pragma once

// When the listed start scripts were started, as ranges of process start times. A script that
// execs another program on some runs and its game on others leaves the game's process known as
// the script's only by this: the process started when the script was opened to run.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/game_list.hpp"
#include "platform/processes/file_openings.hpp"

class ScriptStarts {
public:
    ScriptStarts();

    // Watches the listed program files and takes their openings since the last look.
    void Update(std::span<const GameEntry> games);
    // Around this program's own reads of them, whose openings start nothing.
    void BeginOwnReads();
    void EndOwnReads();
    // The ranges of start times of processes that may have run the listed file, latest last.
    const std::vector<std::pair<uint64_t, uint64_t>>& RangesOf(const std::string& path) const;

private:
    void Take(uint64_t now);

    platform::FileOpenings openings_;
    std::map<std::string, std::vector<std::pair<uint64_t, uint64_t>>> ranges_;
    std::vector<std::string> watched_;
    uint64_t lastLook_ = 0;
};
