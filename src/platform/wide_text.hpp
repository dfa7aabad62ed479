#pragma once

#include <string>
#include <string_view>

namespace platform {

// Wide text in UTF-8. Each element is a UTF-16 code unit (surrogate pairs are joined) or, where
// wchar_t is wider, a whole code point; anything that is no character becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

}  // namespace platform
