#include "platform/shell_quoting.hpp"

#include "platform/escaped_text.hpp"

namespace platform {

std::string ShellQuoted(std::string_view name)
{
    constexpr std::string_view plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@";
    const std::string escaped = EscapedText(name);
    if (!escaped.empty() && escaped.find_first_not_of(plain) == std::string::npos) return escaped;
    // Within single quotes only the quote itself needs a word of its own. Within $'...' the
    // escapes keep their meaning, and the quote is one too, never a quote character: a shell
    // without $'...' reads the rest as one single-quoted word, where nothing can end it early.
    const bool escapes = escaped.find('\\') != std::string::npos;
    std::string quoted = escapes ? "$'" : "'";
    for (const char c : escaped) {
        if (c == '\'')
            quoted += escapes ? "\\x27" : "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace platform
