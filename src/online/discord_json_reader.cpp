/*
 * Reads JSON in a single forward pass and pulls one named string out of it. FindJsonString starts
 * VisitValue on the root, which walks containers through ReadObject and ReadArray, hands members
 * to VisitMember and passes other values to SkipValue. The callbacks get the same reader and so
 * share its position and depth; each has to consume exactly one value before it returns true. A
 * false at one level ends the whole walk, while text already found stays in the result.
 */
#include "online/discord_json_reader.hpp"

namespace {

// Containers are read by recursion, so this limit bounds the stack: 64 open ones are accepted and
// the 65th makes its read fail.
constexpr int kMaxDepth = 64;

bool IsWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsPlainValueByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The size of the code picks the length, and continuation bytes carry six bits each: 0xE9 becomes
// C3 A9, from 0xC0 | 3 and 0x80 | 0x29.
void AppendUtf8(std::string& text, unsigned code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// NUL can mean an unknown letter because none of the accepted escapes decodes to it.
char SimpleEscape(char c)
{
    switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return '\0';
    }
}

bool VisitValue(DiscordJsonReader& reader, std::string_view name, std::string& result);

bool VisitMember(DiscordJsonReader& reader, const std::string& member, std::string_view name, std::string& result)
{
    // The empty test keeps the first non-empty match; later members of that name are walked like
    // any other value.
    if (member == name && result.empty() && reader.Peek() == '"') return reader.ReadString(&result);
    return VisitValue(reader, name, result);
}

bool VisitValue(DiscordJsonReader& reader, std::string_view name, std::string& result)
{
    switch (reader.Peek()) {
    case '{':
        return reader.ReadObject(
            [&](DiscordJsonReader& r, const std::string& member) { return VisitMember(r, member, name, result); });
    case '[': return reader.ReadArray([&](DiscordJsonReader& r) { return VisitValue(r, name, result); });
    default: return reader.SkipValue();
    }
}

}  // namespace

void DiscordJsonReader::SkipWhitespace()
{
    while (position_ < text_.size() && IsWhitespace(text_[position_])) ++position_;
}

char DiscordJsonReader::Peek()
{
    SkipWhitespace();
    return position_ < text_.size() ? text_[position_] : '\0';
}

bool DiscordJsonReader::Consume(char expected)
{
    SkipWhitespace();
    if (position_ >= text_.size() || text_[position_] != expected) return false;
    ++position_;
    return true;
}

bool DiscordJsonReader::ReadHex4(unsigned& value)
{
    // The position never passes the end of the text, so the subtraction cannot wrap.
    if (text_.size() - position_ < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = HexValue(text_[position_ + i]);
        if (digit < 0) return false;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    position_ += 4;
    return true;
}

// At the byte after a backslash.
bool DiscordJsonReader::ReadEscape(std::string* text)
{
    if (position_ >= text_.size()) return false;
    char letter = text_[position_++];
    if (letter != 'u') {
        char byte = SimpleEscape(letter);
        if (byte == '\0') return false;
        if (text) *text += byte;
        return true;
    }
    unsigned code = 0;
    if (!ReadHex4(code)) return false;
    // A code in this range is half of a UTF-16 pair and no character by itself; only a high half
    // directly followed by an escaped low half is joined.
    if (code >= 0xD800 && code <= 0xDFFF) {
        unsigned low = 0;
        size_t afterFirst = position_;
        bool paired = false;
        if (code <= 0xDBFF && text_.substr(position_, 2) == "\\u") {
            position_ += 2;
            paired = ReadHex4(low) && low >= 0xDC00 && low <= 0xDFFF;
        }
        if (paired) {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0x3D * 1024 + 0x200 =
            // 0x1F600.
            code = 0x10000 + (code - 0xD800) * 1024 + (low - 0xDC00);
        } else {
            // Goes back to just behind the first escape, so that a following one that did not pair
            // is decoded in its own right; the lone half becomes the replacement character.
            position_ = afterFirst;
            code = 0xFFFD;
        }
    }
    if (text) AppendUtf8(*text, code);
    return true;
}

// With a null text the string is still checked and passed over, escapes included, so an escaped
// quote does not end it. A missing closing quote fails, but the bytes appended by then remain.
bool DiscordJsonReader::ReadString(std::string* text)
{
    if (!Consume('"')) return false;
    while (position_ < text_.size()) {
        char c = text_[position_++];
        if (c == '"') return true;
        if (c == '\\') {
            if (!ReadEscape(text)) return false;
        } else if (text) {
            *text += c;
        }
    }
    return false;
}

bool DiscordJsonReader::SkipValue()
{
    switch (Peek()) {
    case '{': return ReadObject([](DiscordJsonReader& reader, const std::string&) { return reader.SkipValue(); });
    case '[': return ReadArray([](DiscordJsonReader& reader) { return reader.SkipValue(); });
    case '"': return ReadString(nullptr);
    default: {
        // Numbers, true, false and null are taken as a run of bytes without checking their form.
        // An empty run means no value, which also refuses a comma right before a closing bracket.
        size_t start = position_;
        while (position_ < text_.size() && IsPlainValueByte(text_[position_])) ++position_;
        return position_ > start;
    }
    }
}

bool DiscordJsonReader::ReadArray(const ElementReader& element)
{
    if (depth_ == kMaxDepth || !Consume('[')) return false;
    ++depth_;
    if (Consume(']')) {
        --depth_;
        return true;
    }
    for (;;) {
        if (!element(*this)) {
            --depth_;
            return false;
        }
        if (!Consume(',')) break;
    }
    --depth_;
    return Consume(']');
}

bool DiscordJsonReader::ReadObject(const MemberReader& member)
{
    if (depth_ == kMaxDepth || !Consume('{')) return false;
    ++depth_;
    if (Consume('}')) {
        --depth_;
        return true;
    }
    for (;;) {
        std::string name;
        if (!ReadString(&name) || !Consume(':') || !member(*this, name)) {
            --depth_;
            return false;
        }
        if (!Consume(',')) break;
    }
    --depth_;
    return Consume('}');
}

std::string FindJsonString(std::string_view text, std::string_view name)
{
    std::string result;
    DiscordJsonReader reader(text);
    VisitValue(reader, name, result);
    return result;
}
