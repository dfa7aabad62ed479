#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/text_helpers.hpp"

// The pieces between "," separators, in order; empty pieces are left out, nothing is trimmed.
std::vector<std::string> SplitCommaList(std::string_view text);

// Same length and equal bytes once A-Z are folded to a-z.
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return EqualsIgnoringAsciiCase(a, b);
}
