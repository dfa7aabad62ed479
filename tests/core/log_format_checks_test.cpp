// The compiler refuses a log or terminal line that would print a plain string: a name must arrive
// as platform::Name, which the line escapes, and every other text as platform::Said. Each case
// compiles a small source with the tree's compiler and headers.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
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

// The code without its comments and without the contents of its string and character literals,
// so that only calls are found, never words about them. Line breaks stay, to name the line.
std::string CodeOnly(const std::string& text)
{
    // A quote after a digit, as in 1'000, separates digits.
    const auto digitSeparator = [&](std::size_t i) {
        return i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]));
    };
    const auto rawString = [&](std::size_t i) {
        return text.compare(i, 2, "R\"") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])));
    };
    std::string code;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = std::min(text.find("*/", i + 2), text.size());
            for (; i < end; ++i)
                if (text[i] == '\n') code += '\n';
            i += 2;
        } else if (rawString(i)) {
            const std::size_t open = text.find('(', i);
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = std::min(text.find(close, open), text.size());
            for (; i < end; ++i)
                if (text[i] == '\n') code += '\n';
            i += close.size();
            code += "\"\"";
        } else if (text[i] == '"' || (text[i] == '\'' && !digitSeparator(i))) {
            const char quote = text[i++];
            while (i < text.size() && text[i] != quote && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
            ++i;
            code += quote;
            code += quote;
        } else {
            code += text[i++];
        }
    }
    return code;
}

// No text reaches a terminal but through the one printer, which escapes every name once: the
// calls that write to a stream directly are found nowhere in the program and the setup, but in
// the printer itself and in the log's writer, which writes lines made by it.
TEST(LogFormatChecksTest, NoLineLeavesButThroughThePrinter)
{
    const std::regex direct(
        R"(\b(fputs|puts|printf|fprintf|vprintf|vfprintf|dprintf|vdprintf|putchar|putc|fputc|fwrite|fputws|)"
        R"(wprintf|fwprintf|perror)\s*\(|\bstd::(cout|cerr|clog|wcout|wcerr|print|println)\b)");
    const std::filesystem::path root = CORVANTA_SOURCE_DIR;
    const std::filesystem::path allowed[] = {root / "src/platform/sentence.cpp", root / "src/core/log_writer.cpp"};
    int files = 0;
    for (const char* folder : {"src", "setup"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".hpp" && extension != ".h" && extension != ".c") continue;
            if (std::find(std::begin(allowed), std::end(allowed), entry.path()) != std::end(allowed)) continue;
            ++files;
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            std::istringstream code(CodeOnly(text.str()));
            int number = 0;
            for (std::string line; std::getline(code, line);) {
                ++number;
                EXPECT_FALSE(std::regex_search(line, direct))
                    << entry.path().lexically_relative(root).string() << ":" << number << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 100);

    // The check finds what it is meant to, and not the same words in comments and texts.
    const std::string refused[] = {"std::fputs(text.c_str(), stdout);", "printf(\"%s\\n\", name);",
                                   "std::cout << name;", "fprintf (stderr, format, name);"};
    for (const std::string& line : refused) EXPECT_TRUE(std::regex_search(CodeOnly(line), direct)) << line;
    const std::string passed[] = {"// printf(name) would escape nothing", "Say(\"fputs(x) is refused\");",
                                  "std::snprintf(buffer, size, \"%d\", n);", "/* std::cout */ int x;",
                                  "Say(R\"(puts(x))\");", "char c = '\"'; int printfs = 0;"};
    for (const std::string& line : passed) EXPECT_FALSE(std::regex_search(CodeOnly(line), direct)) << line;
}

}  // namespace
