#include "platform/sentence.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <string>

namespace {

// Every conversion takes its value from the argument's own type, so a length letter that does not
// fit the argument never reads the wrong number of bytes.
TEST(SentenceTest, NumbersAreWrittenByTheirOwnType)
{
    const struct {
        std::string sentence;
        const char* expected;
    } cases[] = {
        {platform::Sentence("%3d%%  %s", 45, platform::Said("Downloading")), " 45%  Downloading"},
        {platform::Sentence("%u, %d, %zu", -1, 4294967295u, std::size_t{7}), "-1, 4294967295, 7"},
        {platform::Sentence("%x %o %X", -1, 8u, std::uint8_t{255}), "ffffffff 10 FF"},
        {platform::Sentence("%.1f -> %.0f ms", 80.0f, 2.5), "80.0 -> 2 ms"},
        {platform::Sentence("%03lld %ld %c", 7LL, static_cast<short>(-2), 'x'), "007 -2 x"},
        {platform::Sentence("[%-7s]", platform::Said("OK")), "[OK     ]"},
        {platform::Sentence("No arguments, 100%%."), "No arguments, 100%."},
    };
    for (const auto& test : cases) EXPECT_EQ(test.sentence, test.expected);
}

// A name is escaped once, whichever way it arrives; a text of the program's keeps its backslashes;
// both lose their control characters, and so do the format's own words.
TEST(SentenceTest, NamesAreEscapedOnceAndProgramTextAsALine)
{
    const std::string hostile = "Esc\x1b[31mRED\x1b]0;TITLE\x07 \u202E \xff \\n\n";
    const std::string shown = "Esc\\x1b[31mRED\\x1b]0;TITLE\\x07 \\u202e \\xff \\\\n\\n";
    EXPECT_EQ(platform::Sentence("%s", platform::Name(hostile)), shown);
    EXPECT_EQ(platform::Sentence("%s", platform::Name(std::string_view(hostile))), shown);
    EXPECT_EQ(platform::Sentence("%s", platform::Name(std::filesystem::path(hostile))), shown);
    EXPECT_EQ(platform::Sentence("%s", platform::Name(hostile.c_str())), shown);
    EXPECT_EQ(platform::Sentence("%s", platform::Said("C:\\Games\x1b\n")), "C:\\Games\\x1b\\n");
    EXPECT_EQ(platform::Sentence("Line\nbreak %s", platform::Said(nullptr)), "Line\\nbreak ");
}

TEST(SentenceTest, PrintedLinesAreTheSentenceAndALineEnd)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    platform::PrintLine(stream, "Skipped %s: %s", platform::Name("a\x1b\\n"), platform::Said("it\nfailed."));
    std::rewind(stream);
    char buffer[64] = {};
    const std::size_t length = std::fread(buffer, 1, sizeof buffer, stream);
    std::fclose(stream);
    EXPECT_EQ(std::string(buffer, length), "Skipped a\\x1b\\\\n: it\\nfailed.\n");
}

// A file system error's text ends with its paths raw; carried in a sentence, they are names,
// escaped once, and the error's own words stay as they are. Other errors' texts are sentences.
TEST(SentenceTest, AFileSystemErrorCarriesItsPathsAsNames)
{
    const std::error_code code = std::make_error_code(std::errc::is_a_directory);
    const std::filesystem::filesystem_error one("cannot open", "/a\\nb/c\nd", code);
    EXPECT_EQ(platform::Sentence("Failed: %s.", platform::ErrorSaid(one)),
              "Failed: filesystem error: cannot open: Is a directory [/a\\\\nb/c\\nd].");
    const std::filesystem::filesystem_error two("rename", "/x\x1b", "/y\\z", code);
    EXPECT_EQ(platform::ErrorSaid(two).Text(), "filesystem error: rename: Is a directory [/x\\x1b] [/y\\\\z]");
    const std::filesystem::filesystem_error none("list", code);
    EXPECT_EQ(platform::ErrorSaid(none).Text(), "filesystem error: list: Is a directory");
    EXPECT_EQ(platform::ErrorSaid(std::runtime_error("Could not read a\\\\nb.")).Text(), "Could not read a\\\\nb.");
}

}  // namespace
