#include "app/folders_left_out.hpp"

#include <system_error>

#include "effects/judged_folders.hpp"
#include "platform/files/held_folder.hpp"

namespace {

// The cache's own folders, each read only when it passes as a folder to keep files in.
constexpr const char* kCacheFolders[] = {"", "preset-effects", "effects"};

bool IsRefused(const platform::FolderProblem& problem)
{
    return problem && problem.error == std::errc::operation_not_permitted;
}

void JudgeCache(const std::filesystem::path& cacheFolder, std::vector<FolderLeftOut>& leftOut)
{
    for (const char* name : kCacheFolders) {
        const std::filesystem::path folder = *name == '\0' ? cacheFolder : cacheFolder / name;
        platform::FolderProblem problem;
        if (platform::HeldFolder::Open(folder, problem)) continue;
        if (IsRefused(problem)) leftOut.push_back({folder, problem});
        // Nothing below a cache that is missing or left out is read either.
        if (*name == '\0') return;
    }
}

}  // namespace

std::vector<FolderLeftOut> FoldersLeftOut(const Settings& settings, const std::filesystem::path& presetsRoot,
                                          const std::filesystem::path& cacheFolder)
{
    // The same judgement that the loads make, so that what is named here is what they leave out.
    std::vector<fxlang::folder_left_out> refused;
    fx::JudgeFolders(settings.EffectSearchPaths, &refused);
    fx::JudgeFolders(settings.TextureSearchPaths, &refused);
    fx::JudgeFolders({presetsRoot}, &refused);
    std::vector<FolderLeftOut> leftOut;
    for (const fxlang::folder_left_out& folder : refused) leftOut.push_back({folder.folder, folder.problem});
    JudgeCache(cacheFolder, leftOut);
    return leftOut;
}
