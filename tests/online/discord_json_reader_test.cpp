/*
 * Tests the reader that decodes and skips JSON, and the search for a named string built for
 * Discord's messages. Each test walks a table of inputs; malformed text must be refused, while the
 * search still returns what it found before the damage.
 */
#include <gtest/gtest.h>

#include "online/discord_json_reader.hpp"

namespace {

// The decoded string, or "<refused>".
std::string Decode(const std::string& json)
{
    // The marker keeps a refusal apart from a string that is decoded as empty.
    std::string text;
    DiscordJsonReader reader(json);
    return reader.ReadString(&text) ? text : "<refused>";
}

TEST(DiscordJsonReader, DecodesStringEscapes)
{
    const struct {
        std::string json;
        std::string text;
    } cases[] = {
        {R"( "plain")", "plain"},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u00e9\u00E9")", "\xc3\xa9\xc3\xa9"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {R"("\ud83dx")", "\xef\xbf\xbdx"},
        {R"("\ude00")", "\xef\xbf\xbd"},
        {R"("\ud83d\u0041")", "\xef\xbf\xbd" "A"},
        {"\"raw\x01\xff\"", "raw\x01\xff"},
        {R"("\x")", "<refused>"},
        {R"("\u12")", "<refused>"},
        {R"("\u12g4")", "<refused>"},
        {R"("open)", "<refused>"},
        {R"("\)", "<refused>"},
        {"x", "<refused>"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        EXPECT_EQ(Decode(test.json), test.text);
    }
}

std::string Nested(int depth)
{
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

TEST(DiscordJsonReader, SkipsValuesUpToSixtyFourLevelsDeep)
{
    // 64 open brackets are read and 65 refused, which bounds how deep hostile or broken input can
    // take the reader.
    const struct {
        std::string json;
        bool read;
    } cases[] = {
        {R"({"a": [1, -2.5e+3, true, null, {"b": "c"}], "d": {}})", true},
        {Nested(64), true},
        {Nested(65), false},
        {"[1, 2,]", false},
        {R"({"a" 1})", false},
        {"]", false},
        {"", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        DiscordJsonReader reader(test.json);
        EXPECT_EQ(reader.SkipValue(), test.read);
    }
}

TEST(DiscordJsonReader, FindsTheFirstStringMemberOfAName)
{
    // The search follows the text into nested values and passes over null, numbers and empty
    // strings. In the second case it therefore finds the nested ERROR before LATER.
    const struct {
        std::string json;
        std::string found;
    } cases[] = {
        {R"({"cmd":"DISPATCH","evt":null,"data":{"evt":"READY"}})", "READY"},
        {R"({"evt":"","x":[{"evt":"ERROR"}],"evt":"LATER"})", "ERROR"},
        {R"({"data":{"message":"Bye"}, "broken": ])", ""},
        {R"({"evt":"READY", "broken": ])", "READY"},
        {R"({"cmd":"SET_ACTIVITY"})", ""},
        {R"(["evt", {"evt": 1}])", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        EXPECT_EQ(FindJsonString(test.json, "evt"), test.found);
    }
}

}  // namespace
