#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

// Text that came from outside the program: a file or folder name, a path, a window title, a name
// from a downloaded list, an add-on's id, an executable's path. Another user or a server chose
// it, so it reaches a sentence only through %s of Sentence (and of the log and the printers built
// on it), which writes it escaped once (see EscapedText); there is no other way out of it.
class Name {
public:
    explicit Name(std::string text) : text_(std::move(text)) {}
    explicit Name(std::string_view text) : text_(text) {}
    explicit Name(const char* text) : text_(text != nullptr ? text : "") {}
    explicit Name(const std::filesystem::path& path) : text_(path.string()) {}

    std::string Escaped() const;

private:
    std::string text_;
};

// Text the program made itself: its own words, a number's or an error code's text, or a sentence
// made elsewhere whose names were escaped where it was made (by Sentence or EscapedText; an
// exception's text too). It is written as a line is (see EscapedLine): its backslashes stay.
class Said {
public:
    explicit Said(std::string text) : text_(std::move(text)) {}
    explicit Said(std::string_view text) : text_(text) {}
    explicit Said(const char* text) : text_(text != nullptr ? text : "") {}

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// An exception's text, to be carried in a sentence: a file system error's text ends with its
// paths raw, which are names, so they are escaped once there; any other exception's text is a
// sentence already (names in it were escaped where it was made).
Said ErrorSaid(const std::exception& error);

namespace sentence_detail {

enum class Kind { Text, Signed, Unsigned, Floating, Pointer, PlainString, Other };

template <typename T>
constexpr bool IsPlainString =
    std::is_convertible_v<const T&, std::string_view> || std::is_same_v<T, std::filesystem::path>;

template <typename T>
constexpr Kind KindOf()
{
    if constexpr (std::is_same_v<T, Name> || std::is_same_v<T, Said>)
        return Kind::Text;
    else if constexpr (IsPlainString<T>)
        return Kind::PlainString;
    else if constexpr (std::is_enum_v<T>)
        return KindOf<std::underlying_type_t<T>>();
    else if constexpr (std::is_integral_v<T>)
        return std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned;
    else if constexpr (std::is_floating_point_v<T>)
        return Kind::Floating;
    else if constexpr (std::is_pointer_v<T>)
        return Kind::Pointer;
    else
        return Kind::Other;
}

// Reached only while a format is checked at compile time: the call in the compiler's error names
// the fault.
void TheFormatDoesNotFitItsArguments();
void APlainStringCannotBeFormattedCarryItAsANameOrAsSaid();
void TheFormatHasAConversionThatSentencesDoNotTake();

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool Fits(char conversion, Kind kind)
{
    switch (conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c': return kind == Kind::Signed || kind == Kind::Unsigned;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': return kind == Kind::Floating;
    case 'p': return kind == Kind::Pointer;
    case 's': return kind == Kind::Text;
    default: TheFormatHasAConversionThatSentencesDoNotTake(); return false;
    }
}

template <std::size_t Count>
consteval void CheckFormat(const char* format, const std::array<Kind, Count>& kinds)
{
    std::size_t used = 0;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') continue;
        ++c;
        if (*c == '%') continue;
        while (*c == '-' || *c == '+' || *c == ' ' || *c == '#' || *c == '0') ++c;
        while (IsDigit(*c)) ++c;
        if (*c == '.') {
            ++c;
            while (IsDigit(*c)) ++c;
        }
        while (*c == 'h' || *c == 'l' || *c == 'j' || *c == 'z' || *c == 't' || *c == 'L') ++c;
        if (used == Count) TheFormatDoesNotFitItsArguments();
        if (kinds[used] == Kind::PlainString) APlainStringCannotBeFormattedCarryItAsANameOrAsSaid();
        if (!Fits(*c, kinds[used])) TheFormatDoesNotFitItsArguments();
        ++used;
    }
    if (used != Count) TheFormatDoesNotFitItsArguments();
}

// One argument as the formatter takes it; texts arrive escaped already.
struct Argument {
    Kind kind = Kind::Other;
    long long signedValue = 0;
    unsigned long long bits = 0;  // the value as an unsigned number of its own width, for %x and %o
    double floating = 0.0;
    const void* pointer = nullptr;
    std::string text;
};

std::string EscapedSaid(const Said& said);

template <typename T>
Argument ArgumentOf(const T& value)
{
    Argument argument;
    argument.kind = KindOf<T>();
    if constexpr (std::is_same_v<T, Name>) {
        argument.text = value.Escaped();
    } else if constexpr (std::is_same_v<T, Said>) {
        argument.text = EscapedSaid(value);
    } else if constexpr (std::is_enum_v<T>) {
        return ArgumentOf(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        argument.signedValue = static_cast<long long>(value);
        argument.bits = static_cast<std::make_unsigned_t<T>>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        argument.floating = static_cast<double>(value);
    } else if constexpr (std::is_pointer_v<T>) {
        argument.pointer = static_cast<const void*>(value);
    }
    return argument;
}

std::string Format(const char* format, const Argument* arguments, std::size_t count);
void Print(std::FILE* stream, const std::string& sentence);

}  // namespace sentence_detail

// A printf-like format checked at compile time against the arguments' types: it must be a
// literal; %s takes a Name or a Said and nothing else, so a plain string cannot be formatted; %d,
// %u, %x, %o and %c take integers (whatever their width: the argument's own type decides, and the
// length letters are only read over), %f, %e and %g floating-point numbers, %p a pointer.
template <typename... Args>
class SentenceFormat {
public:
    template <std::size_t N>
    consteval SentenceFormat(const char (&text)[N]) : text_(text)
    {
        sentence_detail::CheckFormat(text, std::array<sentence_detail::Kind, sizeof...(Args)>{
                                               sentence_detail::KindOf<std::remove_cvref_t<Args>>()...});
    }
    const char* Text() const { return text_; }

private:
    const char* text_;
};

// The sentence as one line: each Name escaped once (see EscapedText), the format's own words and
// each Said escaped as a line is (see EscapedLine). What every log line, terminal line and message
// of the program is made of.
template <typename... Args>
std::string Sentence(SentenceFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    const std::array<sentence_detail::Argument, sizeof...(Args)> arguments{sentence_detail::ArgumentOf(args)...};
    return sentence_detail::Format(format.Text(), arguments.data(), arguments.size());
}

// Writes the sentence and a line end to a terminal's stream (standard output or error), escaped
// exactly as a log line is.
template <typename... Args>
void PrintLine(std::FILE* stream, SentenceFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    sentence_detail::Print(stream, Sentence(format, args...));
}

}  // namespace platform
