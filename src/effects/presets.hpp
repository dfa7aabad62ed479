#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "effects/preset_document.hpp"
#include "effects/technique.hpp"

namespace fx {

// A value an add-on set in the preset; applied again on every write.
struct AddonValue {
    std::string section;
    std::string key;
    std::string value;
};

// Orders by the ASCII-lower-cased bytes.
inline bool LessIgnoreCase(std::string_view a, std::string_view b)
{
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
        return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
    });
}

struct IgnoreCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return LessIgnoreCase(a, b); }
};

// An entry of the preset's "Techniques" whose effect does not run: its file is not installed,
// or it is there and did not compile.
struct PresetEffectProblem {
    std::string entry;    // as the preset writes it
    bool failed = false;  // the effect file is there but did not compile
    std::string file;     // then the file's name, as found on disk,
    std::string error;    // and its first error
    // The warning of the Messages page.
    std::string Sentence() const;
};

// Key code, ctrl, shift and alt as unsigned decimals joined with ",".
std::string FormatToggleKey(const ToggleKey& key);
// The effect files that the document's "Techniques" names, each once.
std::vector<std::string> ListedEffectFiles(const PresetIni& document);

}  // namespace fx
