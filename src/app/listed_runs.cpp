#include "app/listed_runs.hpp"

#include <algorithm>

#include "app/game_list.hpp"

namespace {

bool IsMember(const ListedRun& run, uint32_t processId, uint64_t startTime)
{
    return std::any_of(run.members.begin(), run.members.end(), [&](const platform::RunMember& member) {
        return member.processId == processId && member.startTime == startTime;
    });
}

}  // namespace

const ListedRun* RunOf(const ListedFile& file, const platform::ProcessEntry& process,
                       std::span<const platform::ProcessEntry> parents)
{
    for (const ListedRun& run : file.runs)
        if (IsMember(run, process.processId, process.startTime)) return &run;
    // Each parent is the one the child names and started before it: a chain the follower's next
    // look would follow the same way.
    for (const ListedRun& run : file.runs) {
        uint32_t parentId = process.parentId;
        uint64_t childStart = process.startTime;
        for (const platform::ProcessEntry& parent : parents) {
            if (parent.processId != parentId || parent.startTime > childStart) break;
            if (IsMember(run, parent.processId, parent.startTime)) return &run;
            parentId = parent.parentId;
            childStart = parent.startTime;
        }
    }
    return nullptr;
}
