#include "platform/shell_quoting.hpp"

#include <cstdio>

#include "platform/escaped_text.hpp"

namespace platform {

namespace {

// The length of the character that starts at the byte: a well-formed UTF-8 sequence, or the byte
// alone. EscapedText decides whether it is shown as it is.
size_t CharacterLength(std::string_view text, size_t at)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    const size_t length = byte < 0x80             ? 1
                          : (byte & 0xe0) == 0xc0 ? 2
                          : (byte & 0xf0) == 0xe0 ? 3
                          : (byte & 0xf8) == 0xf0 ? 4
                                                  : 1;
    if (at + length > text.size()) return 1;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return 1;
    return length;
}

// Whether the character must reach the terminal as an escape: a backslash needs none within
// single quotes.
bool NeedsEscape(std::string_view character)
{
    return character != "\\" && EscapedText(character) != character;
}

std::string SingleQuoted(std::string_view text)
{
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Bytes that printf's format gives back, as octal escapes: the one form every shell's printf
// reads alike, in any locale.
std::string PrintedBytes(std::string_view bytes)
{
    std::string format;
    for (const char c : bytes) {
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(static_cast<unsigned char>(c)));
        format += escape;
    }
    return "\"$(printf '" + format + "')\"";
}

// bash's $'...' with byte escapes only, which it reads alike in any locale.
std::string AnsiQuoted(std::string_view name)
{
    std::string quoted = "$'";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '\'' || c == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

std::string ShellQuoted(std::string_view name)
{
    constexpr std::string_view plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@";
    if (!name.empty() && name.find_first_not_of(plain) == std::string_view::npos) return std::string(name);
    // Pieces that are one word together: what shows as it is stands in single quotes, and every
    // run of characters that must not reach the terminal comes from printf, as escapes.
    std::string quoted;
    size_t at = 0;
    while (at < name.size()) {
        const size_t start = at;
        const bool escaped = NeedsEscape(name.substr(at, CharacterLength(name, at)));
        while (at < name.size() && NeedsEscape(name.substr(at, CharacterLength(name, at))) == escaped)
            at += CharacterLength(name, at);
        // A command's output loses its last line feeds: one that ends a run takes the next
        // character along into printf, so that none is last.
        if (escaped && name[at - 1] == '\n' && at < name.size()) at += CharacterLength(name, at);
        quoted += escaped ? PrintedBytes(name.substr(start, at - start)) : SingleQuoted(name.substr(start, at - start));
    }
    if (name.empty()) return "''";
    // Nothing but a literal line feed, which no line shows, ends a word with one in a shell
    // without $'...'; bash reads it so, and dash reads a name that is not there.
    if (name.back() == '\n') return AnsiQuoted(name);
    return quoted;
}

}  // namespace platform
