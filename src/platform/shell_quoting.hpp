#pragma once

#include <string>
#include <string_view>

namespace platform {

// A name as one word of a command that the user may paste into a shell: left as it is when it
// holds only plain characters, else in single quotes. A name that EscapedText has to escape is
// written as $'...' with those same escapes, which bash and zsh read back as the name; whatever
// the shell, nothing in it runs.
std::string ShellQuoted(std::string_view name);

}  // namespace platform
