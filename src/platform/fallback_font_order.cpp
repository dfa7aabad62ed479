/*
 * Builds the list of fallback faces for an interface language: symbols, then the East Asian faces
 * starting with the language's own, then the others. The language can be taken from the locale
 * environment variables, whose zh_TW.UTF-8 becomes zh-TW, the form the prefix tests match.
 */
#include <cstdlib>

#include "platform/font_files.hpp"

namespace platform {

namespace {

constexpr FallbackFace kSymbols = {"Symbols", nullptr, U'\u2713'};
// EastAsianFirst returns positions in this array, so its numbers must follow any change of order
// here.
constexpr FallbackFace kEastAsian[] = {
    {"Simplified Chinese", "zh-cn", 0},
    {"Japanese", "ja", 0},
    {"Korean", "ko", 0},
    {"Traditional Chinese", "zh-tw", 0},
};
constexpr FallbackFace kOthers[] = {
    {"Thai", "th", 0},
    {"Indic", "hi", 0},
    {"Emoji", "und-zsye", 0},
};

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Index into kEastAsian of the face the language reads in; Simplified Chinese for any other.
size_t EastAsianFirst(std::string_view language)
{
    if (StartsWith(language, "ja")) return 1;
    if (StartsWith(language, "ko")) return 2;
    for (std::string_view traditional : {"zh-TW", "zh-HK", "zh-MO", "zh-Hant"})
        if (StartsWith(language, traditional)) return 3;
    return 0;
}

}  // namespace

std::vector<FallbackFace> FallbackFaceOrder(std::string_view interfaceLanguage)
{
    std::vector<FallbackFace> order = {kSymbols};
    // Rotated, not reordered: the faces after the language's own keep their cyclic order.
    const size_t first = EastAsianFirst(interfaceLanguage);
    // For "ko" first is 2: Korean, Traditional Chinese, Simplified Chinese, Japanese.
    for (size_t i = 0; i < std::size(kEastAsian); ++i) order.push_back(kEastAsian[(first + i) % std::size(kEastAsian)]);
    order.insert(order.end(), std::begin(kOthers), std::end(kOthers));
    return order;
}

std::string LanguageFromLocale(std::string_view locale)
{
    // With neither mark present, find_first_of gives npos and the whole text is kept.
    std::string language(locale.substr(0, locale.find_first_of(".@")));
    for (char& c : language)
        if (c == '_') c = '-';
    return language;
}

std::string InterfaceLanguage()
{
    // The first variable set to a non-empty value wins.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') return LanguageFromLocale(value);
    }
    return {};
}

}  // namespace platform
