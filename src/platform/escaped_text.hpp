#pragma once

#include <string>
#include <string_view>

namespace platform {

// A name as a terminal or one line of a log can show it. Names read from the disk may hold
// anything but "/" and NUL, chosen by another user, so every character that could give the
// terminal a command, end the line, or show the text around it in another order is written as an
// escape, and so is the backslash that begins every escape; an escaped name therefore reads back
// as exactly one name:
//   \\            a backslash
//   \t \n \r      tab, line feed and carriage return
//   \xNN          any other control character (below U+0020, and U+007F), and each byte that is
//                 no part of well-formed UTF-8, so that \xff is the byte 0xFF, never a character
//   \uNNNN        the C1 controls U+0080 to U+009F, which some terminals obey; the bidirectional
//                 controls U+061C, U+200E, U+200F, U+202A to U+202E and U+2066 to U+2069; the
//                 line and paragraph separators U+2028 and U+2029
// with lower-case hexadecimal digits. Every other character, in any script, stays as it is.
std::string EscapedText(std::string_view name);

// The same escapes for a whole line, such as a log message, whose names are escaped already and
// whose own words may hold backslashes, such as a Windows path: a backslash stays as it is, so
// that nothing is escaped twice, and the line still shows as one line in its own order.
std::string EscapedLine(std::string_view line);

}  // namespace platform
