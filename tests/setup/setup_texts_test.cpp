// Every text of the setup program speaks a Linux desktop's words: the string literals of its
// sources are read and searched for what only Windows calls so.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

// The string literals of a C++ source, without comments, includes and character literals.
std::vector<std::string> StringLiterals(const std::string& source)
{
    std::vector<std::string> literals;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source.compare(i, 2, "//") == 0 || source.compare(i, 8, "#include") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
        } else if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (source[i] == '\'') {
            for (++i; i < source.size() && source[i] != '\''; ++i)
                if (source[i] == '\\') ++i;
        } else if (source[i] == '"') {
            std::string literal;
            for (++i; i < source.size() && source[i] != '"'; ++i) {
                if (source[i] == '\\') literal += source[i++];
                literal += source[i];
            }
            literals.push_back(literal);
        }
    }
    return literals;
}

TEST(SetupTexts, TheReaderFindsLiteralsOutsideCommentsAndCharacters)
{
    EXPECT_EQ(StringLiterals("#include \"a.hpp\"\n// \"b\"\nx = '\"'; /* \"c\" */ f(\"d \\\"e\\\"\", \"f\");\n"),
              (std::vector<std::string>{"d \\\"e\\\"", "f"}));
}

TEST(SetupTexts, NoTextNamesWhatOnlyWindowsCallsSo)
{
    // What Windows calls it, and what a Linux desktop says instead.
    struct Wording {
        const char* pattern;
        const char* instead;
    };
    const Wording wordings[] = {
        {"Windows", "the system, the desktop"},
        {"Start[ -]menu", "the applications menu"},
        {"\\bPCs?\\b", "this computer"},
        {"[Rr]egistry", "the uninstall record"},
        {"Program Files", "~/.local/share/Programs"},
        {"Control Panel|[Tt]askbar|Explorer", "the desktop's own names"},
        {"DirectX|Direct3D", "Vulkan"},
        {"[A-Z]:\\\\\\\\", "/home/you"},
        {"\\.(exe|lnk)\\b", "the program's name, a desktop entry"},
    };
    // Files by their Windows names that the setup looks for, never texts for the user: the
    // Roblox player under Wine, and what the former Windows setup left.
    const std::string fileNames[] = {"RobloxPlayerBeta.exe", "unins000.exe"};
    int texts = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(CORVANTA_SOURCE_DIR "/setup")) {
        for (const std::string& literal : StringLiterals(testing_support::ReadAll(entry.path()))) {
            ++texts;
            if (std::find(std::begin(fileNames), std::end(fileNames), literal) != std::end(fileNames)) continue;
            for (const Wording& wording : wordings)
                EXPECT_FALSE(std::regex_search(literal, std::regex(wording.pattern)))
                    << entry.path().filename() << ": \"" << literal << "\" says " << wording.pattern << "; say "
                    << wording.instead;
        }
    }
    EXPECT_GT(texts, 100);
    // The texts the setup carries as files.
    for (const char* file : {"LICENSE.txt", "CREDITS.txt"}) {
        const std::string text = testing_support::ReadAll(fs::path(CORVANTA_SOURCE_DIR "/assets/setup") / file);
        EXPECT_FALSE(std::regex_search(text, std::regex("Start menu|\\bPC\\b|Windows"))) << file;
    }
}

}  // namespace
