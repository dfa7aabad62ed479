#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "core/definition.hpp"
#include "effects/judged_folders.hpp"
#include "platform/files/held_folder.hpp"

namespace fx {

// One effect file to compile in a load.
struct LoadJob {
    std::filesystem::path path;
    std::vector<Definition> definitions;  // per effect, then preset-wide, then the settings'
    bool in_preset = false;
};

// What the folder watcher watches; serial 0 means nothing.
struct WatchSnapshot {
    uint64_t serial = 0;
    JudgedFolders folders;
    std::vector<std::filesystem::path> effect_files;
    std::vector<std::filesystem::path> included_files;
    std::filesystem::file_time_type time;
};

// The files the folder watcher compares from one scan to the next, with their last write times:
// the effect files of the snapshot's folders, then the files its effects read. A file that does
// not pass the judgement of files has the smallest time, as one that cannot be read: it would not
// be read again, so nothing done to it, or where a link of it leads, loads the effects again.
using FileTimes = std::map<std::filesystem::path, std::filesystem::file_time_type>;
FileTimes WatchedFileTimes(const WatchSnapshot& snapshot);

// One loader thread; finished is the last thing the thread sets.
struct LoaderThread {
    std::thread thread;
    std::atomic<bool> finished{false};
};

// The ".fx" files directly inside each judged folder that pass the judgement of files (see
// platform::OpenJudgedFile), in folder order. In a shared folder that the user's own link leads to,
// another user's files and links are left out, and named in leftOut; so is a file, or a link's
// target, that does not pass.
std::vector<std::filesystem::path> FindEffectFiles(const JudgedFolders& folders,
                                                   std::vector<platform::FolderProblem>* leftOut = nullptr);

}  // namespace fx
