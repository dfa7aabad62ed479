#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/frontend/source_paths.hpp"
#include "platform/files/held_folder.hpp"

namespace fx {

// One folder of the settings that passed the judgement: the path as the settings give it, for
// the names of the files found there, and the folder held open.
struct JudgedFolder {
    std::filesystem::path path;
    platform::HeldFolder held;
};

// The warnings that name what the judgement leaves out, with the way to mend it where the user
// can: a folder of the settings (the problem is of the element that failed, which may be one of
// its parents), and a file or folder inside one.
std::string FolderLeftOutSentence(const platform::FolderProblem& problem, const std::filesystem::path& folder);
std::string EntryLeftOutSentence(const platform::FolderProblem& problem);
// What the warnings about an entry left out go by: the entry, whatever the reason, so that one
// whose reason changed while it was looked at is still named once.
std::string EntryLeftOutKey(const platform::FolderProblem& problem);

class JudgedFolders;
// The folders that effects, textures and presets may be read from (see HoldEffectsFolder), held
// in the settings' order. A folder that others can change is left out and added to leftOut with
// its problem; a missing one is left out without a word.
JudgedFolders JudgeFolders(const std::vector<std::filesystem::path>& folders,
                           std::vector<fxlang::folder_left_out>* leftOut = nullptr);

// A list of folders that only the judgement makes, so that whatever reads effects, includes,
// textures or presets cannot be handed a folder of the settings that was left out.
class JudgedFolders {
public:
    JudgedFolders() = default;

    const std::vector<JudgedFolder>& Folders() const { return folders_; }
    std::vector<platform::HeldFolder> Held() const;
    bool Empty() const { return folders_.empty(); }

private:
    friend JudgedFolders JudgeFolders(const std::vector<std::filesystem::path>& folders,
                                      std::vector<fxlang::folder_left_out>* leftOut);
    std::vector<JudgedFolder> folders_;
};

}  // namespace fx
