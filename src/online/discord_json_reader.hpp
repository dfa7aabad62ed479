#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// One pass over one JSON text without a document tree: the caller's member and element
// readers receive what is found. Nesting deeper than 64 arrays and objects fails.
class DiscordJsonReader {
public:
    using ElementReader = std::function<bool(DiscordJsonReader&)>;
    using MemberReader = std::function<bool(DiscordJsonReader&, const std::string& name)>;

    explicit DiscordJsonReader(std::string_view text) : text_(text) {}

    // Takes the byte after whitespace when it is the expected one.
    bool Consume(char expected);
    // Reads a string, appending its decoded bytes to the text when one is given.
    bool ReadString(std::string* text);
    bool SkipValue();
    bool ReadArray(const ElementReader& element);
    bool ReadObject(const MemberReader& member);
    // The next byte after whitespace, or NUL at the end; takes nothing.
    char Peek();

private:
    void SkipWhitespace();
    bool ReadEscape(std::string* text);
    bool ReadHex4(unsigned& value);

    std::string_view text_;
    size_t position_ = 0;
    int depth_ = 0;
};

// The first string value of a member of this name anywhere in the text, in document order;
// empty when there is none. What was found before a reading failure counts.
std::string FindJsonString(std::string_view text, std::string_view name);
