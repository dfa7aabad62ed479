// The main program's texts speak a Linux desktop's words: every string literal under src/ is
// read, and none names Windows, the Start menu, a PC or the Recycle Bin where the desktop has
// its own word. Texts about Windows itself (names it reserves, its programs run through Wine)
// are listed with why they stay.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const WindowsWords[] = {"Windows", "Start menu", "Start Menu", "this PC", " PC ", "Recycle Bin"};

// Literals that are about Windows itself.
const char* const AboutWindows[] = {
    // Presets and effect packages are shared with players on Windows, which reserves these names.
    " is kept for devices on Windows, where presets can go too.",
    " contains a file name that Windows reserves.",
    // Games made for Windows run here through Wine or Proton; the file dialog offers them.
    "--file-filter=Windows programs | *.exe *.EXE",
};

// The string literals of a source text, escapes kept as written; comments are skipped.
std::vector<std::string> Literals(const std::string& source)
{
    std::vector<std::string> literals;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
        } else if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i);
            if (i == std::string::npos) break;
        } else if (source[i] == '\'') {
            i = source.find('\'', i + (source[i + 1] == '\\' ? 3 : 2));
            if (i == std::string::npos) break;
        } else if (source[i] == '"' && i > 0 && source[i - 1] == 'R') {
            // A raw literal: R"delimiter( ... )delimiter".
            const size_t open = source.find('(', i);
            const std::string end = ")" + source.substr(i + 1, open - i - 1) + "\"";
            const size_t close = source.find(end, open);
            if (close == std::string::npos) break;
            literals.push_back(source.substr(open + 1, close - open - 1));
            i = close + end.size() - 1;
        } else if (source[i] == '"') {
            std::string literal;
            for (++i; i < source.size() && source[i] != '"'; ++i) {
                if (source[i] == '\\' && i + 1 < source.size()) literal += source[i++];
                literal += source[i];
            }
            literals.push_back(literal);
        }
    }
    return literals;
}

bool IsAboutWindows(const std::string& literal)
{
    for (const char* allowed : AboutWindows)
        if (literal == allowed) return true;
    return false;
}

TEST(LinuxWords, NoTextOfTheProgramSpeaksOfWindowsWhereTheDesktopHasItsOwnWord)
{
    const fs::path sources = fs::path(CORVANTA_SOURCE_DIR) / "src";
    std::vector<std::string> found;
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sources)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".hpp" && extension != ".h") continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& literal : Literals(text.str())) {
            if (IsAboutWindows(literal)) continue;
            for (const char* word : WindowsWords)
                if (literal.find(word) != std::string::npos)
                    found.push_back(fs::relative(entry.path(), sources).string() + ": \"" + literal + "\"");
        }
    }
    EXPECT_GT(files, 100u);
    std::string list;
    for (const std::string& line : found) list += line + "\n";
    EXPECT_TRUE(found.empty()) << list;
}

TEST(LinuxWords, LiteralsAreReadWithoutCommentsOrCharacters)
{
    EXPECT_EQ(Literals("f(\"a \\\"b\\\"\", '\"'); // \"Windows\"\n/* \"x\" */ g(\"c\", R\"x(\"d\")x\");"),
              (std::vector<std::string>{"a \\\"b\\\"", "c", "\"d\""}));
}

}  // namespace
