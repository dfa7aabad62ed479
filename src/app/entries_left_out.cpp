#include "app/entries_left_out.hpp"

#include <set>

#include "app/preset_folders.hpp"
#include "effects/effect_loading.hpp"
#include "effects/judged_folders.hpp"
#include "effects/texture_files.hpp"

std::vector<std::string> EntriesLeftOut(const Settings& settings, const std::filesystem::path& presetsRoot)
{
    std::vector<platform::FolderProblem> leftOut;
    fx::FindEffectFiles(fx::JudgeFolders(settings.EffectSearchPaths), &leftOut);
    fx::ListTextureFiles(fx::JudgeFolders(settings.TextureSearchPaths), &leftOut);
    if (!presetsRoot.empty()) PresetFilesIn(presetsRoot, &leftOut);
    std::vector<std::string> sentences;
    std::set<std::string> named;
    for (const platform::FolderProblem& problem : leftOut) {
        const std::string text = problem.Text();
        if (named.insert(text).second) sentences.push_back(fx::EntryLeftOutSentence(problem));
    }
    return sentences;
}
