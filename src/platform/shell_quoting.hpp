#pragma once

#include <string>
#include <string_view>

namespace platform {

// A name as one word of a command that the user may paste into a shell: left as it is when it
// holds only plain characters, else in single quotes. A character that EscapedText has to escape
// (a control character, a byte of no character, a character that turns the text around) is never
// written as it is: each run of them is printed by printf from octal escapes, "$(printf '\342...')",
// between the single-quoted parts, which bash and dash read back as the name in any locale, and in
// which nothing runs. Only a name that ends in a line feed, which a command's output cannot end
// with, is written as $'...' with byte escapes: bash reads it back, and dash reads another name.
std::string ShellQuoted(std::string_view name);

}  // namespace platform
