#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Without spaces, tabs and carriage returns at both ends.
std::string TrimBlanks(std::string text);
// Without spaces and tabs at both ends.
std::string_view TrimBlanksView(std::string_view text);
// A-Z mapped to a-z; every other byte stays.
std::string AsciiLower(std::string text);
// Equal length and equal bytes after mapping A-Z to a-z.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// UTF-16 LE with its byte-order mark or well-formed UTF-8 as UTF-8; anything else is read as
// UTF-8 with every invalid sequence replaced by U+FFFD.
std::string TextToUtf8(std::string_view bytes);
// At most limit bytes, cut back to the start of a UTF-8 character that the cut would split.
std::string CutUtf8(std::string_view text, size_t limit);
// The text followed by the ending in at most limit bytes: when it is too long, the text is cut
// as CutUtf8 does and the ending is kept whole.
std::string CutUtf8KeepingEnding(std::string_view text, std::string_view ending, size_t limit);
// The count and the noun that agrees with it: "1 effect", "2 effects", "0 effects".
std::string CountOf(size_t count, std::string_view noun);
