/*
 * Turns the folders of the settings into a list of folders held open, and words the warnings for
 * what is left out. JudgeFolders keeps the given order and pairs each accepted path with its hold.
 */
#include "effects/judged_folders.hpp"

#include <system_error>

#include "effects/effect.hpp"
#include "effects/texture_files.hpp"
#include "platform/escaped_text.hpp"

namespace fx {

JudgedFolders JudgeFolders(const std::vector<std::filesystem::path>& folders,
                           std::vector<fxlang::folder_left_out>* leftOut)
{
    JudgedFolders judged;
    for (const std::filesystem::path& folder : folders) {
        platform::FolderProblem problem;
        // Only operation_not_permitted is reported. A folder refused for another reason is dropped
        // silently, as is any refusal when leftOut is null.
        platform::HeldFolder held = HoldEffectsFolder(folder, problem);
        if (held)
            judged.folders_.push_back({folder, std::move(held)});
        else if (leftOut && problem.error == std::errc::operation_not_permitted)
            leftOut->push_back({folder, problem});
    }
    return judged;
}

std::string FolderLeftOutSentence(const platform::FolderProblem& problem, const std::filesystem::path& folder)
{
    return problem.WithRemedy(problem.Text() + ", so Corvanta leaves " + platform::EscapedText(PathUtf8(folder)) +
                              " out.");
}

std::string EntryLeftOutSentence(const platform::FolderProblem& problem)
{
    return problem.WithRemedy(problem.Text() + ", so Corvanta leaves it out.");
}

// Built from the path alone, without the problem's text, so two different problems of one entry
// share a key.
std::string EntryLeftOutKey(const platform::FolderProblem& problem)
{
    return "left out: " + PathUtf8(problem.element);
}

std::vector<platform::HeldFolder> JudgedFolders::Held() const
{
    std::vector<platform::HeldFolder> held;
    for (const JudgedFolder& folder : folders_) held.push_back(folder.held);
    return held;
}

}  // namespace fx
