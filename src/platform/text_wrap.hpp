#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The width of a piece of text in pixels, as the face that draws it measures it; wide, since a
// long piece is wider than 16 or even 32 bits hold.
using TextMeasure = std::function<int64_t(std::u32string_view)>;

// What ends a line after which the text goes on unseen.
inline constexpr char32_t kEllipsis = U'\u2026';

// Breaks the text into lines no wider than the width: at its line ends, between words, and
// inside a word that is wider than a line on its own (after its last slash that fits, so that
// a long path breaks between folders). An empty line of the text stays an empty line. Each line
// holds one character at least, so a width of zero or less gives one character a line.
// When the text needs more than the most lines, only that many come back and the last ends in
// an ellipsis, shortened so that it still fits.
std::vector<std::u32string> WrapText(std::u32string_view text, int width, const TextMeasure& measure,
                                     size_t most = std::numeric_limits<size_t>::max());

// UTF-8 as code points; an ill-formed part becomes U+FFFD.
std::u32string CodePointsOf(std::string_view text);

}  // namespace platform
