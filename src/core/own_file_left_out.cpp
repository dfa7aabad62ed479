#include "core/own_file_left_out.hpp"

#include <mutex>
#include <set>
#include <string>

#include "core/log.hpp"

void WarnOfOwnFileLeftOut(const platform::FolderProblem& problem, std::string_view consequence)
{
    static std::mutex lock;
    static std::set<std::filesystem::path> named;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (!named.insert(problem.element).second) return;
    }
    const std::string sentence =
        problem.WithRemedy(problem.Text() + ", so Corvanta leaves it out" + std::string(consequence) + ".");
    LogToMessages(LogWarning, "%s", platform::Said(sentence));
}
