#pragma once

// The font files the interface draws with: its own face, and the faces it falls back to for
// symbols and for scripts it lacks, found through fontconfig.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FontFileEntry {
    std::string path;   // UTF-8
    int faceIndex = 0;  // within a font collection
};

// The interface's sans-serif face (semibold when bold); empty when fontconfig finds none that the
// interface's rasteriser can read.
std::string UiFontFile(bool bold);
// The fallback faces that are installed, in order (see FallbackFaceOrder), without repeats.
std::vector<FontFileEntry> FallbackFontFiles(bool bold);
bool FileExists(const std::string& path);

// One fallback face, named by what it must cover: a fontconfig language, or one character.
struct FallbackFace {
    const char* name;
    const char* language;  // nullptr: the character decides
    char32_t character;
};

// Symbols; the four East Asian faces, Simplified Chinese, Japanese, Korean, Traditional Chinese,
// turned so that the one of the interface language comes first; then Thai, Indic scripts and emoji.
std::vector<FallbackFace> FallbackFaceOrder(std::string_view interfaceLanguage);
// The locale name of the interface language ("ja-JP", "zh-TW"...) from LC_ALL, LC_MESSAGES or
// LANG, the first one set.
std::string InterfaceLanguage();
// "zh_TW.UTF-8@variant" as "zh-TW".
std::string LanguageFromLocale(std::string_view locale);

}  // namespace platform
