/*
 * Checks which fallback face comes first for an interface language, how a locale name becomes such
 * a language, and that the font files chosen on this machine exist. The first two tests compare
 * fixed names, so their results do not depend on installed fonts. The last one asks the file
 * system and needs usable fonts where it runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/font_files.hpp"

namespace {

std::vector<std::string> Names(const std::vector<platform::FallbackFace>& faces)
{
    std::vector<std::string> names;
    for (const platform::FallbackFace& face : faces) names.push_back(face.name);
    return names;
}

TEST(FallbackFonts, PutTheInterfaceLanguagesEastAsianFaceFirst)
{
    // The order for a language that asks for no other East Asian face. It also gives the expected
    // length, and its entries from index 5 on are the tail that no language may change.
    const std::vector<std::string> simplifiedFirst = {"Symbols", "Simplified Chinese", "Japanese", "Korean",
                                                      "Traditional Chinese", "Thai", "Indic", "Emoji"};
    struct Case {
        const char* language;
        const char* first;  // the East Asian face after the symbols
    };
    // The script part counts as well as the region: zh-Hant-SG is Traditional though zh-SG is
    // Simplified. The one-letter and empty names check that input shorter than a language code
    // falls back to the usual order.
    const Case cases[] = {
        {"ja-JP", "Japanese"},        {"ja", "Japanese"},
        {"ko-KR", "Korean"},          {"zh-TW", "Traditional Chinese"},
        {"zh-HK", "Traditional Chinese"}, {"zh-MO", "Traditional Chinese"},
        {"zh-Hant-SG", "Traditional Chinese"}, {"zh-CN", "Simplified Chinese"},
        {"zh-SG", "Simplified Chinese"}, {"zh-tw", "Simplified Chinese"},  // the names are case-sensitive
        {"JA", "Simplified Chinese"}, {"en-US", "Simplified Chinese"},
        {"j", "Simplified Chinese"},  {"", "Simplified Chinese"},
    };
    const std::vector<std::string> eastAsian = {"Simplified Chinese", "Japanese", "Korean", "Traditional Chinese"};
    for (const Case& c : cases) {
        const std::vector<std::string> order = Names(platform::FallbackFaceOrder(c.language));
        // This has to stop the test on a mismatch, because the checks below index up to order[4]
        // and step to begin() + 5.
        ASSERT_EQ(order.size(), simplifiedFirst.size()) << c.language;
        EXPECT_EQ(order[1], c.first) << c.language;
        // The four East Asian faces are rotated: the cyclic order stays.
        const size_t first = std::find(eastAsian.begin(), eastAsian.end(), c.first) - eastAsian.begin();
        // Index 0 holds the symbols, so the block starts at 1. For zh-TW first is 3, and the
        // expected faces are eastAsian[3], [0], [1], [2]: Traditional Chinese, Simplified Chinese,
        // Japanese, Korean.
        for (size_t i = 0; i < eastAsian.size(); ++i)
            EXPECT_EQ(order[1 + i], eastAsian[(first + i) % eastAsian.size()]) << c.language;
        EXPECT_EQ(std::vector<std::string>(order.begin() + 5, order.end()),
                  std::vector<std::string>(simplifiedFirst.begin() + 5, simplifiedFirst.end()));
    }
    // A Korean reader: Korean, Traditional Chinese, Simplified Chinese, Japanese.
    EXPECT_EQ(Names(platform::FallbackFaceOrder("ko-KR")),
              (std::vector<std::string>{"Symbols", "Korean", "Traditional Chinese", "Simplified Chinese", "Japanese",
                                        "Thai", "Indic", "Emoji"}));
}

TEST(FallbackFonts, ReadTheLanguageFromLocaleNames)
{
    // The encoding after the dot and the variant after the at sign are dropped, and the underscore
    // becomes the hyphen that FallbackFaceOrder expects: zh_TW.Big5 gives zh-TW.
    const std::pair<const char*, const char*> cases[] = {
        {"ja_JP.UTF-8", "ja-JP"}, {"zh_TW.Big5", "zh-TW"}, {"sr_RS@latin", "sr-RS"},
        {"de", "de"},             {"C.UTF-8", "C"},        {"", ""},
    };
    for (const auto& [locale, language] : cases) EXPECT_EQ(platform::LanguageFromLocale(locale), language);
}

TEST(FontFiles, FindReadableFilesWithoutRepeats)
{
    for (bool bold : {false, true}) {
        const std::string ui = platform::UiFontFile(bold);
        EXPECT_TRUE(platform::FileExists(ui)) << "interface face " << ui;
        // Made anew for each weight, so regular and bold may share a file. The face index is part
        // of the key because one font collection can supply several faces from the same path.
        std::set<std::pair<std::string, int>> seen;
        for (const platform::FontFileEntry& entry : platform::FallbackFontFiles(bold)) {
            EXPECT_TRUE(platform::FileExists(entry.path)) << entry.path;
            EXPECT_TRUE(seen.insert({entry.path, entry.faceIndex}).second) << entry.path << " repeated";
        }
    }
    EXPECT_FALSE(platform::FileExists("/no/such/font.ttf"));
}

}  // namespace
