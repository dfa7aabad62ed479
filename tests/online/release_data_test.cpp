/*
 * Exercises the text searches that turn a code host's answers into an update decision. The lower
 * steps come first: finding a JSON key, reading the string at its position, and finding a file's
 * digest in a checksum list. PickNewestRelease is then given whole release lists built by Release,
 * together with the running version, and returns the chosen tag or an empty string.
 */
#include <gtest/gtest.h>

#include "online/release_data.hpp"

namespace {

TEST(ReleaseData, FindsTheKeyFollowedByAColon)
{
    // The first "page" is a value followed by a comma, so the search must go on to the second,
    // which has a colon after it. The position returned is that of the value's opening quote,
    // ready for JsonStringAt.
    const std::string text = R"({"name": "page", "page" : "https://x/"})";
    size_t pos = FindJsonKey(text, "page");
    ASSERT_NE(pos, std::string::npos);
    EXPECT_EQ(text[pos], '"');
    EXPECT_EQ(JsonStringAt(text, pos), "https://x/");

    EXPECT_EQ(FindJsonKey(R"({"a":{"page"}})", "page"), std::string::npos);
    EXPECT_EQ(FindJsonKey(R"({"page":   )", "page"), std::string::npos);
    EXPECT_EQ(FindJsonKey(R"("page")", "page"), std::string::npos);
    EXPECT_EQ(FindJsonKey("", "page"), std::string::npos);
    const std::string later = R"({"a":"x","b":"x"})";
    EXPECT_EQ(FindJsonKey(later, "x"), std::string::npos);
    // Position 5 is the opening quote of the first "x", so this search starts behind the key "a"
    // and still finds "b".
    EXPECT_EQ(JsonStringAt(later, FindJsonKey(later, "b", 5)), "x");
}

TEST(ReleaseData, ReadsStringsWithoutEscapes)
{
    // The string ends at the first quote, even one behind a backslash, so a\"b is read as a and
    // the backslash. Callers can rely on this only for values without escapes.
    EXPECT_EQ(JsonStringAt(R"("a\"b")", 0), "a\\");
    EXPECT_EQ(JsonStringAt(R"("unterminated)", 0), "");
    EXPECT_EQ(JsonStringAt(R"(x")", 1), "");
    EXPECT_EQ(JsonStringAt(R"(123)", 0), "");
    EXPECT_EQ(JsonStringAt(R"("")", 0), "");
    // FindJsonKey's result for a missing key can be passed straight on: npos gives an empty
    // string.
    EXPECT_EQ(JsonStringAt(R"("a")", std::string::npos), "");
}

TEST(ReleaseData, ReadsTheDigestOfTheNamedFileFromAChecksumList)
{
    const std::string upper(64, 'A');
    const std::string lower(64, 'a');
    const std::string valid(64, '1');
    // The digest comes back in lower case, and exactly two characters, two spaces or a space and a
    // star, stand between it and the name. In the row with 63 a's and a g, a good line for the
    // same file follows, yet the result is empty: the first line that names the file decides.
    struct Case {
        std::string sums;
        std::string expected;
    } cases[] = {
        {upper + "  Corvanta-Setup-1.0.0\r\n", lower},
        {upper + " *Corvanta-Setup-1.0.0", lower},
        {valid + "  other\n" + upper + "  Corvanta-Setup-1.0.0\n", lower},
        {upper + "  corvanta-setup-1.0.0\n", ""},
        {std::string(63, 'a') + "g  Corvanta-Setup-1.0.0\n" + valid + "  Corvanta-Setup-1.0.0\n", ""},
        {upper + "   Corvanta-Setup-1.0.0\n", ""},
        {upper + "\tCorvanta-Setup-1.0.0\n", ""},
        {"", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.sums);
        EXPECT_EQ(FindSha256InSums(test.sums, "Corvanta-Setup-1.0.0"), test.expected);
    }
}

// An empty prerelease text leaves the key out altogether, which differs from "false" in the tests
// below. The setup asset comes second, so a search that looks only at the first asset name would
// miss it.
std::string Release(const std::string& tag, const std::string& prerelease, const std::string& asset,
                    bool draft = false)
{
    std::string text = R"({"tag_name": ")" + tag + R"(", "draft": )" + (draft ? "true" : "false");
    if (!prerelease.empty())
        text += R"(, "prerelease": )" + prerelease;
    return text + R"(, "assets": [{"name": "SHA256SUMS.txt"}, {"name": ")" + asset + R"("}]})";
}

TEST(ReleaseData, PicksTheNewestInstallableRelease)
{
    const ProgramVersion beta = *ParseVersion("0.7.1-beta.6");
    const ProgramVersion release = *ParseVersion("0.7.1");
    const std::string older = Release("v0.7.2", "false", "Corvanta-Setup-0.7.2");
    // A plain version must be marked "prerelease": false, while a beta is recognised by its tag
    // and offered only to a running beta. The asset name must match the tag. "v00.8.0" parses to
    // the same version as "v0.8.0", and an equal version does not replace the one already found.
    struct Case {
        const char* name;
        std::string list;
        ProgramVersion current;
        std::string expected;
    } cases[] = {
        {"newest release", "[" + Release("v0.8.0", "false", "Corvanta-Setup-0.8.0") + "," + older + "]", beta, "v0.8.0"},
        {"order does not matter", "[" + older + "," + Release("v0.8.0", "false", "Corvanta-Setup-0.8.0") + "]", beta,
         "v0.8.0"},
        {"marked prerelease", "[" + Release("v0.8.0", "true", "Corvanta-Setup-0.8.0") + "," + older + "]", beta,
         "v0.7.2"},
        {"no prerelease key", "[" + Release("v0.8.0", "", "Corvanta-Setup-0.8.0") + "," + older + "]", beta, "v0.7.2"},
        {"without the setup asset", "[" + Release("v0.8.0", "false", "Corvanta-Setup-0.8.1") + "]", beta, ""},
        {"draft", "[" + Release("v0.8.0", "false", "Corvanta-Setup-0.8.0", true) + "]", beta, ""},
        {"beta over a beta", "[" + Release("v0.8.0-beta.1", "true", "Corvanta-Setup-0.8.0-beta.1") + "]", beta,
         "v0.8.0-beta.1"},
        {"beta whatever prerelease says", "[" + Release("v0.8.0-beta.1", "false", "Corvanta-Setup-0.8.0-beta.1") + "]",
         beta, "v0.8.0-beta.1"},
        {"never a beta over a release", "[" + Release("v0.8.0-beta.1", "true", "Corvanta-Setup-0.8.0-beta.1") + "]",
         release, ""},
        {"not newer", "[" + Release("v0.7.1-beta.6", "true", "Corvanta-Setup-0.7.1-beta.6") + "]", beta, ""},
        {"tag without v", "[" + Release("0.8.0", "false", "Corvanta-Setup-0.8.0") + "]", beta, ""},
        {"first of equals wins",
         "[" + Release("v0.8.0", "false", "Corvanta-Setup-0.8.0") + "," + Release("v00.8.0", "false", "Corvanta-Setup-00.8.0") + "]",
         beta, "v0.8.0"},
        {"no tag_name", R"([{"name": "v0.8.0"}])", beta, ""},
        {"short text", "[]", beta, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(PickNewestRelease(test.list, test.current), test.expected);
    }
}

TEST(ReleaseData, NamesTheSetupAssetAfterTheTag)
{
    EXPECT_EQ(SetupAssetName("v1.4.0-beta.3"), "Corvanta-Setup-1.4.0-beta.3");
}

}  // namespace
