/*
 * Checks byte for byte what goes out on Discord's socket: the frame header, the quoting of JSON
 * strings, the cutting of activity fields and the finished SET_ACTIVITY command. The tests pass
 * literal input and compare whole strings, so member order and commas count as well.
 */
#include <gtest/gtest.h>

#include "online/discord_frames.hpp"

namespace {

TEST(DiscordFrames, EncodesOpcodeAndLengthLittleEndian)
{
    const std::string frame = EncodeFrame(kDiscordPong, "{}");
    // The count of 10 (4 for the opcode, 4 for the length, 2 for the braces) keeps the zero bytes;
    // without it the string would end after \x04.
    EXPECT_EQ(frame, std::string("\x04\x00\x00\x00\x02\x00\x00\x00{}", 10));
    EXPECT_EQ(FrameWord(std::string("\x01\x02\x03\x04", 4), 0), 0x04030201u);
    EXPECT_EQ(HandshakeJson("123"), R"({"v":1,"client_id":"123"})");
}

TEST(DiscordFrames, QuotesJsonStringsByteForByte)
{
    EXPECT_EQ(QuoteJsonString("a\"b\\c\x01\x1f\x7f\xc3\xa9"), "\"a\\\"b\\\\c\\u0001\\u001f\x7f\xc3\xa9\"");
}

TEST(DiscordFrames, CutsActivityFieldsOnCharacterBoundaries)
{
    const std::string ascii(200, 'a');
    // 127 bytes plus a two-byte character make 129, so a cut at 128 would split that character. It
    // is dropped whole and 127 bytes stay.
    const std::string accents = std::string(127, 'a') + "\xc3\xa9" + "tail";
    const struct {
        std::string value;
        std::string kept;  // empty: no member
    } cases[] = {
        {"x", ""},
        {"", ""},
        {"ab", "ab"},
        {ascii, ascii.substr(0, 128)},
        {accents, std::string(127, 'a')},
        {std::string(128, 'b'), std::string(128, 'b')},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value);
        EXPECT_EQ(ActivityField("details", test.value),
                  test.kept.empty() ? "" : "\"details\":\"" + test.kept + "\",");
    }
}

TEST(DiscordFrames, WritesTheSetActivityCommand)
{
    PresenceActivity activity{"Some \"Game\"", "Bright", "/games/game", -5};
    EXPECT_EQ(ActivityJson(4242, activity, "https://icon", "https://logo", 7),
              R"({"cmd":"SET_ACTIVITY","args":{"pid":4242,"activity":{"details":"Some \"Game\"",)"
              R"("state":"Preset: Bright","timestamps":{"start":-5},"assets":{"large_image":"https://icon",)"
              R"("large_text":"Some \"Game\"","small_image":"https://logo","small_text":"Corvanta"}}},"nonce":"7"})");

    // Empty texts leave out their members, large_text included. Without an icon the logo takes the
    // large place; with one it moves to the small place.
    activity = {"G", "", "", 1700000000};
    EXPECT_EQ(ActivityJson(1, activity, "", "https://logo", 1),
              R"({"cmd":"SET_ACTIVITY","args":{"pid":1,"activity":{"timestamps":{"start":1700000000},)"
              R"("assets":{"large_image":"https://logo"}}},"nonce":"1"})");
    EXPECT_EQ(ActivityJson(1, activity, "https://icon", "https://logo", 2),
              R"({"cmd":"SET_ACTIVITY","args":{"pid":1,"activity":{"timestamps":{"start":1700000000},)"
              R"("assets":{"large_image":"https://icon","small_image":"https://logo","small_text":"Corvanta"}}},)"
              R"("nonce":"2"})");
}

}  // namespace
