/*
 * Turns a printf-like format and its typed arguments into one escaped line. Sentence packs the
 * arguments, escaping their texts at that point; Format then walks the format, escapes the literal
 * words between conversions and has Converted print the values. Since texts arrive escaped, Format
 * must not escape them a second time. ErrorSaid prepares exception texts for the same path.
 */
#include "platform/sentence.hpp"

#include "platform/escaped_text.hpp"

namespace platform {

std::string Name::Escaped() const
{
    return EscapedText(text_);
}

Said ErrorSaid(const std::exception& error)
{
    std::string text = error.what();
    const auto* files = dynamic_cast<const std::filesystem::filesystem_error*>(&error);
    if (files == nullptr) return Said(std::move(text));
    std::string raw;
    std::string named;
    for (const std::filesystem::path* path : {&files->path1(), &files->path2()}) {
        if (path->empty()) continue;
        raw += " [" + path->string() + "]";
        named += " [" + Name(*path).Escaped() + "]";
    }
    // For paths a and b, raw is " [a] [b]"; a text that ends so has that tail replaced by the
    // escaped one. Without paths both tails are empty and the text passes unchanged.
    if (text.size() >= raw.size() && text.compare(text.size() - raw.size(), raw.size(), raw) == 0)
        return Said(text.substr(0, text.size() - raw.size()) + named);
    // Laid out otherwise, the whole text is taken as a name: nothing in it is left raw.
    return Said(EscapedText(text));
}

namespace sentence_detail {

namespace {

// The format is the caller's literal, checked against the arguments when it was compiled; only
// its flags, width and precision reach snprintf, with a conversion chosen by the argument's type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
std::string Printed(const std::string& spec, T value)
{
    char buffer[128];
    const int length = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (length < 0) return {};
    // snprintf returns the length without the closing zero: 127 characters fit the buffer, 128
    // need the second call, whose extra byte for the zero is dropped afterwards.
    if (static_cast<std::size_t>(length) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(length));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), spec.c_str(), value);
    text.pop_back();
    return text;
}
#pragma GCC diagnostic pop

std::string Converted(std::string spec, char conversion, const Argument& argument)
{
    switch (conversion) {
    case 's': return spec == "%" ? argument.text : Printed(spec + "s", argument.text.c_str());
    case 'c': return Printed(spec + "c", static_cast<int>(argument.signedValue));
    case 'd':
    case 'i':
    case 'u':
        // The argument's own type decides the sign, not the letter: an int of -1 under %u prints
        // as -1.
        if (argument.kind == Kind::Signed) return Printed(spec + "lld", argument.signedValue);
        return Printed(spec + "llu", argument.bits);
    case 'x':
    case 'X':
    // The bits keep the argument's own width, so a signed char of -1 under %x prints as ff.
    case 'o': return Printed(spec + "ll" + conversion, argument.bits);
    case 'p': return Printed(spec + "p", argument.pointer);
    default: return Printed(spec + conversion, argument.floating);
    }
}

// Flags and length letters must stay the same sets that CheckFormat reads over, or a format that
// compiled would be split differently here.
bool IsFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool IsLength(char c)
{
    return c == 'h' || c == 'l' || c == 'j' || c == 'z' || c == 't' || c == 'L';
}

}  // namespace

std::string EscapedSaid(const Said& said)
{
    return EscapedLine(said.Text());
}

std::string Format(const char* format, const Argument* arguments, std::size_t count)
{
    std::string sentence;
    std::string words;
    std::size_t next = 0;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') {
            words += *c;
            continue;
        }
        ++c;
        if (*c == '%') {
            words += '%';
            continue;
        }
        // For "%-4zu|" and 7, spec becomes "%-4", the z is skipped, and Converted prints with
        // "%-4llu": 7 and three spaces. The bar collects in words until the next conversion or the
        // end.
        std::string spec = "%";
        while (IsFlag(*c)) spec += *c++;
        while (IsDigit(*c)) spec += *c++;
        if (*c == '.') {
            spec += *c++;
            while (IsDigit(*c)) spec += *c++;
        }
        while (IsLength(*c)) ++c;
        if (*c == '\0' || next == count) break;
        sentence += EscapedLine(words);
        words.clear();
        sentence += Converted(spec, *c, arguments[next++]);
    }
    return sentence + EscapedLine(words);
}

void Print(std::FILE* stream, const std::string& sentence)
{
    // Sentence and line feed go out in one call, as plain bytes, so a percent sign in the text is
    // not read as a format.
    const std::string line = sentence + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
}

}  // namespace sentence_detail

}  // namespace platform
