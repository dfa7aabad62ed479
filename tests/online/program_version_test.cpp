/*
 * Checks version texts in three directions: parsing them, ordering the parsed values and writing
 * them back. The tests share one convention: a beta number of 0 means a release, so a release and
 * its betas differ only in that field.
 */
#include <gtest/gtest.h>

#include "online/program_version.hpp"

namespace {

struct ParseCase {
    const char* text;
    bool valid;
    ProgramVersion expected;
};

// Leading zeros are accepted, and a number may have nine digits but not ten. "-beta.0" is refused
// because 0 in the beta field already stands for a release.
const ParseCase kParseCases[] = {
    {"1.2.3", true, {1, 2, 3, 0}},
    {"1.2.3-beta.4", true, {1, 2, 3, 4}},
    {"01.2.3", true, {1, 2, 3, 0}},
    {"999999999.0.0", true, {999999999, 0, 0, 0}},
    {"0.7.1-beta.6", true, {0, 7, 1, 6}},
    {"v1.2.3", false, {}},
    {"1.2", false, {}},
    {"1.2.3.4", false, {}},
    {"1.2.3-beta.", false, {}},
    {"1.2.3-beta.0", false, {}},
    {"1.2.3-rc.1", false, {}},
    {"1.2.3 ", false, {}},
    {" 1.2.3", false, {}},
    {"1.2.3-beta.4x", false, {}},
    {"1.2.3-bet", false, {}},
    {"1234567890.0.0", false, {}},
    {"1.2.3-beta.1234567890", false, {}},
    {"1..3", false, {}},
    {"", false, {}},
};

TEST(ProgramVersion, ParsesOnlyTheExactTextForm)
{
    for (const ParseCase& test : kParseCases) {
        SCOPED_TRACE(test.text);
        std::optional<ProgramVersion> version = ParseVersion(test.text);
        ASSERT_EQ(version.has_value(), test.valid);
        if (!version)
            continue;
        EXPECT_EQ(version->major, test.expected.major);
        EXPECT_EQ(version->minor, test.expected.minor);
        EXPECT_EQ(version->patch, test.expected.patch);
        EXPECT_EQ(version->beta, test.expected.beta);
    }
}

TEST(ProgramVersion, BetasSortBeforeTheirReleaseAndByNumber)
{
    const char* ascending[] = {"0.7.1-beta.6", "0.7.1", "0.7.2-beta.1", "1.4.0-beta.2", "1.4.0-beta.10",
                               "1.4.0", "1.4.1-beta.1", "2.0.0"};
    for (size_t i = 0; i < std::size(ascending); ++i) {
        for (size_t j = 0; j < std::size(ascending); ++j) {
            SCOPED_TRACE(std::string(ascending[i]) + " against " + ascending[j]);
            // Comparing every pair both ways, and each version with itself, shows a strict order.
            // "1.4.0-beta.2" before "1.4.0-beta.10" fails if the numbers are compared as text.
            EXPECT_EQ(VersionLess(*ParseVersion(ascending[i]), *ParseVersion(ascending[j])), i < j);
        }
    }
}

TEST(ProgramVersion, WritesWithoutLeadingZeros)
{
    EXPECT_EQ(VersionText({1, 4, 0, 0}), "1.4.0");
    EXPECT_EQ(VersionText({1, 4, 0, 12}), "1.4.0-beta.12");
    EXPECT_EQ(VersionText(*ParseVersion("007.08.09-beta.010")), "7.8.9-beta.10");
    // This text has to change together with the program's own version.
    EXPECT_EQ(VersionText(CurrentProgramVersion()), "0.7.1-beta.6");
}

}  // namespace
