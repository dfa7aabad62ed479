/*
 * Logs a warning when one of the program's own files is not read or not written, and remembers
 * which were named so that repeats stay silent.
 */
#include "core/own_file_left_out.hpp"

#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "core/log.hpp"
#include "platform/escaped_text.hpp"

namespace {

// Part of the key, so one file can be named once for each kind.
enum class Refusal { Read, Write };

// Whether the file is named for the first time in this run for this refusal.
bool FirstNamed(Refusal refusal, const std::filesystem::path& file)
{
    static std::mutex lock;
    static std::set<std::pair<Refusal, std::filesystem::path>> named;
    const std::lock_guard<std::mutex> hold(lock);
    return named.insert({refusal, file}).second;
}

}  // namespace

void WarnOfOwnFileLeftOut(const platform::FolderProblem& problem, std::string_view consequence)
{
    // Keyed by the problem's element alone: a second call for it is silent even with another
    // consequence.
    if (!FirstNamed(Refusal::Read, problem.element)) return;
    const std::string sentence =
        problem.WithRemedy(problem.Text() + ", so Corvanta leaves it out" + std::string(consequence) + ".");
    LogToMessages(LogWarning, "%s", platform::Said(sentence));
}

void WarnOfOwnFileNotWritten(const std::filesystem::path& file, const platform::FolderProblem& problem)
{
    if (!FirstNamed(Refusal::Write, file)) return;
    const std::string sentence = problem.WithRemedy("Corvanta does not write " + platform::EscapedText(file.string()) +
                                                    ": " + problem.Text() + ".");
    // The sentence is passed as an argument, so a percent sign in a file name is not read as a
    // format.
    Log(LogWarning, "%s", platform::Said(sentence));
}
