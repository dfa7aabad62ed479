#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The width of a piece of text in pixels, as the face that draws it measures it.
using TextMeasure = std::function<int(std::u32string_view)>;

// Breaks the text into lines no wider than the width: at its line ends, between words, and
// inside a word that is wider than a line on its own (after its last slash that fits, so that
// a long path breaks between folders). An empty line of the text stays an empty line.
std::vector<std::u32string> WrapText(std::u32string_view text, int width, const TextMeasure& measure);

// UTF-8 as code points; an ill-formed part becomes U+FFFD.
std::u32string CodePointsOf(std::string_view text);

}  // namespace platform
