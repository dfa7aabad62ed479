#pragma once

// The runs of the listed program files as the game search sees them (ScriptStarts follows them).

#include <cstdint>
#include <span>
#include <vector>

#include "platform/processes/file_openings.hpp"
#include "platform/processes/processes.hpp"

struct ListedFile;

// One run of a listed file: the process that executed it (the file's program, or the shell or
// interpreter that ran it as its script), which may have become another program by exec since,
// and every process it started, however their parents ended.
struct ListedRun {
    uint32_t root = 0;
    uint64_t rootStart = 0;  // its start time, which tells it from a later process of its id
    uint64_t began = 0;      // when it was found, as process start times count
    uint64_t ended = 0;      // when its last process was found gone; 0 while one runs
    // Its processes that live, its own first, each with the parent it was first seen with.
    std::vector<platform::RunMember> members = {};
    uint64_t id = 0;  // the follower's, unique while the program runs
    // The game tracking's own: a window of it was attached; the player was told none could be.
    bool attached = false;
    bool told = false;
};

// The run of the file that the process belongs to, or none: a process the follower saw join it,
// or one it has not looked at yet whose parents, as read now, lead to one that did.
const ListedRun* RunOf(const ListedFile& file, const platform::ProcessEntry& process,
                       std::span<const platform::ProcessEntry> parents);
