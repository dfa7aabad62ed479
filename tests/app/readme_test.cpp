// The README against what the program and its scripts really do: every option the command line
// reads has its line, and every path under build/ that it names is made by the run script's build
// or written by a script.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;

const fs::path Source = CORVANTA_SOURCE_DIR;

using testing_support::Lines;

// The option's own list item: a line "- `--option ...`: ..." that names it before its colon.
bool HasOptionLine(const std::vector<std::string>& lines, const std::string& option)
{
    for (const std::string& line : lines) {
        if (line.rfind("- `", 0) != 0) continue;
        const std::string head = line.substr(0, line.find(": "));
        if (head.find("`" + option + "`") != std::string::npos || head.find("`" + option + " ") != std::string::npos)
            return true;
    }
    return false;
}

TEST(Readme, ListsEveryOptionTheCommandLineReadsOnALineOfItsOwn)
{
    const std::vector<std::string> lines = Lines(ReadAll(Source / "README.md"));
    const std::vector<std::string> options = CommandLineOptionNames();
    EXPECT_GE(options.size(), 10u);
    for (const std::string& option : options) EXPECT_TRUE(HasOptionLine(lines, option)) << option;
}

// Every script's text, to find the ones that write a path.
std::string ScriptTexts()
{
    std::string texts;
    for (const fs::directory_entry& entry : fs::directory_iterator(Source / "scripts"))
        if (entry.path().extension() == ".sh") texts += ReadAll(entry.path());
    return texts;
}

// build.sh builds into build/<its type in lower case>, build-sanitized.sh into build/<its kind>.
bool BuiltByAScript(const std::string& scripts, const std::string& path)
{
    const std::regex calls(R"(scripts/build(-sanitized)?\.sh" ([A-Za-z]+))");
    for (auto call = std::sregex_iterator(scripts.begin(), scripts.end(), calls); call != std::sregex_iterator();
         ++call) {
        std::string folder = (*call)[2].str();
        std::transform(folder.begin(), folder.end(), folder.begin(), [](unsigned char c) { return std::tolower(c); });
        if (path == "build/" + folder) return true;
    }
    return false;
}

TEST(Readme, EveryPathUnderBuildItNamesIsMadeByTheBuildOrAScript)
{
    // The run script builds Release with the build script, which builds into build/release.
    const std::string run = ReadAll(Source / "scripts" / "run.sh");
    ASSERT_NE(run.find("scripts/build.sh\" Release"), std::string::npos);
    ASSERT_NE(ReadAll(Source / "scripts" / "build.sh").find("\"$root/build/${type,,}\""), std::string::npos);
    const std::string scripts = ScriptTexts();

    const std::string readme = ReadAll(Source / "README.md");
    const std::regex named("`(build/[^` ]+)");
    std::set<std::string> paths;
    for (auto match = std::sregex_iterator(readme.begin(), readme.end(), named); match != std::sregex_iterator();
         ++match)
        paths.insert((*match)[1].str());
    EXPECT_GE(paths.size(), 8u);
    for (const std::string& path : paths) {
        const std::string release = "build/release/";
        if (path.rfind(release, 0) == 0) {
            // Built into this build folder too, since it is the same project (a benchmark only
            // where benchmarks are built, so its source is looked for); or laid out there by the
            // run script.
            const std::string inside = path.substr(release.size());
            const std::string first = inside.substr(0, inside.find('/'));
            const std::string benchmark = "bench/bench_";
            const bool benchmarkSource = inside.rfind(benchmark, 0) == 0 &&
                                         fs::exists(Source / "bench" / (inside.substr(benchmark.size()) + ".cpp"));
            EXPECT_TRUE(fs::exists(fs::path(CORVANTA_BINARY_DIR) / inside) || benchmarkSource ||
                        run.find("\"$dir/" + first + "\"") != std::string::npos)
                << path;
        } else {
            // Elsewhere under build/ only what a script writes there, or a build folder that a script
            // builds by its build type or its sanitizer.
            EXPECT_TRUE(scripts.find("$root/" + path) != std::string::npos || BuiltByAScript(scripts, path)) << path;
        }
    }
}

}  // namespace
