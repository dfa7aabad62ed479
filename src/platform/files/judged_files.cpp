#include "platform/files/judged_files.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/escaped_text.hpp"
#include "platform/files/path_walk.hpp"
#include "platform/files/who_can_change.hpp"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Whether the element is the path asked for, or one of its folders, as the path spells them:
// otherwise a link led the way somewhere else.
bool IsSpeltBy(const fs::path& asked, const fs::path& element)
{
    const fs::path spelt = asked.lexically_normal(), named = element.lexically_normal();
    return std::mismatch(named.begin(), named.end(), spelt.begin(), spelt.end()).first == named.end();
}

// Follows the elements from the way's start to the file and judges all of it; the problem is told
// from the path asked for, which is what the user knows.
int WalkToFile(Way& way, const fs::path& elements, const fs::path& asked, FolderProblem& problem)
{
    WalkRules rules;
    rules.judge = WhyOthersCanChange;
    rules.fileAtEnd = true;
    int file = -1;
    if (elements.has_root_path()) problem = StartAtRoot(way, rules);
    if (!problem) problem = WalkPath(way, elements, rules, &file);
    if (!problem) return file;
    problem = AsLedTo(asked, std::move(problem));
    return -1;
}

}  // namespace

FolderProblem AsLedTo(const fs::path& asked, FolderProblem problem)
{
    if (!problem || IsSpeltBy(asked, problem.element)) return problem;
    problem.why = "leads to " + EscapedText(problem.element.string()) + ", which " + problem.why;
    problem.element = asked;
    return problem;
}

int OpenJudgedFile(const HeldFolder& folder, const fs::path& relative, FolderProblem& problem)
{
    problem = {};
    const fs::path asked = folder.Path() / relative;
    Way way;
    if (!folder.StartWay(way)) {
        problem = {asked, "cannot be opened", {errno, std::generic_category()}};
        return -1;
    }
    return WalkToFile(way, relative, asked, problem);
}

int OpenJudgedFile(const fs::path& path, FolderProblem& problem)
{
    problem = {};
    std::error_code error;
    const fs::path absolute = path.empty() ? fs::path() : fs::absolute(path, error);
    if (absolute.empty() || error) {
        problem = {path, "does not exist", std::make_error_code(std::errc::no_such_file_or_directory)};
        return -1;
    }
    Way way;
    return WalkToFile(way, absolute, absolute, problem);
}

bool ThereButUnreadable(const FolderProblem& problem)
{
    if (!problem) return false;
    for (const std::errc kind : {std::errc::no_such_file_or_directory, std::errc::not_a_directory,
                                 std::errc::operation_not_permitted, std::errc::not_supported})
        if (problem.error == kind) return false;
    return true;
}

}  // namespace platform
