// The compiler refuses a log or terminal line that would print a plain string: a name must arrive
// as platform::Name, which the line escapes, and every other text as platform::Said. Each case
// compiles a small source with the tree's compiler and headers.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "temp_folder.hpp"

namespace {

struct Compiled {
    bool ok = false;
    std::string messages;
};

Compiled CompileStatement(const std::filesystem::path& source, const std::string& statement)
{
    std::ofstream(source) << "#include <cstdio>\n#include <filesystem>\n#include <string>\n"
                             "#include \"core/log.hpp\"\n#include \"platform/platform_log.hpp\"\n"
                             "#include \"setup/setup_log.hpp\"\n"
                             "void Print(const std::filesystem::path& path, const std::string& title, int count)\n{\n"
                             "    (void)path; (void)title; (void)count;\n    "
                          << statement << "\n}\n";
    const std::string command = std::string(CORVANTA_CXX_COMPILER) + " -std=c++20 -fsyntax-only -I" +
                                CORVANTA_SOURCE_DIR "/src -I" CORVANTA_SOURCE_DIR " " + source.string() + " 2>&1";
    Compiled compiled;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return compiled;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) compiled.messages.append(buffer, read);
    const int status = pclose(pipe);
    compiled.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return compiled;
}

TEST(LogFormatChecksTest, APlainStringCannotBeFormattedIntoALine)
{
    TempFolder folder;
    // What the compiler names as the reason; a refusal for another reason, such as a typing slip
    // in the case, fails the test.
    const std::string plain = "APlainStringCannotBeFormattedCarryItAsANameOrAsSaid";
    const std::string misfit = "TheFormatDoesNotFitItsArguments";
    const std::string notLiteral = "SentenceFormat";
    const struct {
        const char* statement;
        const std::string& reason;
    } refused[] = {
        {R"(Log(LogWarning, "Could not read %s.", path.string());)", plain},
        {R"(Log(LogWarning, "Could not read %s.", path.c_str());)", plain},
        {R"(Log(LogWarning, "Could not read %s.", path);)", plain},
        {R"(LogToMessages(LogWarning, "%s has closed.", title);)", plain},
        {R"(LogToFileOnly(LogInfo, "Capturing %s", std::string_view(title));)", plain},
        {R"(platform::PrintLine(stdout, "Skipped %s", title);)", plain},
        {R"(platform::PlatformLog(platform::kLogInfo, false, "Renamed %s.", title.c_str());)", plain},
        {R"(setup::SetupLog("Uninstalling from %s", path.string());)", plain},
        {R"(Log(LogWarning, "Could not read %s.", count);)", misfit},
        {R"(Log(LogWarning, "%s of %s", platform::Name(path));)", misfit},
        {R"(Log(LogWarning, "%d files", platform::Name(path));)", misfit},
        {R"(const char* format = "Could not read %s."; Log(LogWarning, format, platform::Name(path));)", notLiteral},
    };
    // The compilers run side by side, each on a source of its own.
    std::vector<std::future<Compiled>> compiling;
    for (const auto& test : refused) {
        const std::filesystem::path source = folder.path() / ("refused" + std::to_string(compiling.size()) + ".cpp");
        compiling.push_back(std::async(std::launch::async, CompileStatement, source, std::string(test.statement)));
    }
    for (std::size_t i = 0; i < compiling.size(); ++i) {
        const Compiled compiled = compiling[i].get();
        EXPECT_FALSE(compiled.ok) << refused[i].statement;
        EXPECT_NE(compiled.messages.find(refused[i].reason), std::string::npos)
            << refused[i].statement << "\n" << compiled.messages;
    }

    // The same lines with the name carried as a Name, and the program's own text as Said.
    const Compiled accepted = CompileStatement(folder.path() / "accepted.cpp", R"(
    Log(LogWarning, "Could not read %s.", platform::Name(path));
    Log(LogWarning, "Could not read %s.", platform::Name(path.string()));
    LogToMessages(LogWarning, "%s has closed.", platform::Name(title));
    LogToFileOnly(LogInfo, "Capturing %s", platform::Name(std::string_view(title)));
    platform::PrintLine(stdout, "Skipped %s", platform::Name(title));
    platform::PlatformLog(platform::kLogInfo, false, "Renamed %s.", platform::Name(title.c_str()));
    setup::SetupLog("Uninstalling from %s", platform::Name(path));
    Log(LogWarning, "Could not read %s: %s (%d).", platform::Name(path), platform::Said(title), count);)");
    EXPECT_TRUE(accepted.ok) << accepted.messages;
}

}  // namespace
