#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text as a terminal or one line of a log can show it: names read from the disk may hold
// anything but "/" and NUL. Tab, line feed and carriage return become \t, \n and \r, other
// control characters \xNN (the C1 controls, which some terminals obey, \u0080 to \u009f), and
// every byte that is no part of well-formed UTF-8 \xNN. A backslash stays as it is, so that a
// text escaped twice reads as escaped once and paths written with backslashes stay readable.
std::string EscapedText(std::string_view text);

}  // namespace platform
