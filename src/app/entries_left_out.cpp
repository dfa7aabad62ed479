/*
 * Runs the effect, texture and preset listings only for the problems they report, ignores the
 * files they find, and turns each distinct problem into a key and a sentence.
 */
#include "app/entries_left_out.hpp"

#include <set>

#include "app/preset_folders.hpp"
#include "effects/effect_loading.hpp"
#include "effects/judged_folders.hpp"
#include "effects/texture_files.hpp"

std::vector<EntryLeftOut> EntriesLeftOut(const Settings& settings, const std::filesystem::path& presetsRoot)
{
    std::vector<platform::FolderProblem> leftOut;
    fx::FindEffectFiles(fx::JudgeFolders(settings.EffectSearchPaths), &leftOut);
    fx::ListTextureFiles(fx::JudgeFolders(settings.TextureSearchPaths), &leftOut);
    if (!presetsRoot.empty()) PresetFilesIn(presetsRoot, &leftOut);
    std::vector<EntryLeftOut> entries;
    std::set<std::string> named;
    for (const platform::FolderProblem& problem : leftOut) {
        const std::string key = fx::EntryLeftOutKey(problem);
        // The first problem with a key wins, so an entry met by two listings gives one sentence.
        if (named.insert(key).second) entries.push_back({key, fx::EntryLeftOutSentence(problem)});
    }
    return entries;
}
