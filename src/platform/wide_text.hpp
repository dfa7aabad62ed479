#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Wide text in UTF-8. Each element is a UTF-16 code unit (surrogate pairs are joined) or, where
// wchar_t is wider, a whole code point; anything that is no character becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// UTF-8 as wide text of the same form (surrogate pairs where wchar_t has 16 bits). The length is
// the view's, so NUL bytes stay; each ill-formed part becomes one U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

// The length of the well-formed UTF-8 sequence at the start of a text that is not empty, or the
// length of the ill-formed part that one U+FFFD replaces (at least 1); valid tells which.
std::size_t Utf8SequenceAt(std::string_view text, bool& valid);

// Plain UTF-16 code-unit order of two UTF-8 texts (so U+10000 and above sort before
// U+E000..U+FFFF), as Windows sorts names; texts that read alike (ill-formed UTF-8) fall back to
// byte order, so no two texts are taken for one.
bool Utf16Less(std::string_view a, std::string_view b);

}  // namespace platform
