/*
 * Checks two ways of handling a name that cannot be used as it stands: SanitizeName and
 * GameFolderName repair it, while CheckPresetName returns the sentence that says what is wrong,
 * empty when the name will do.
 */
#include "app/names.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Names, SanitizeName)
{
    // Each forbidden character becomes one space before the ends are trimmed: "a=b;[c]" keeps two
    // spaces for ";[" and loses the one for "]". A name left with nothing becomes "Game".
    const struct {
        const char* name;
        const char* sanitized;
    } cases[] = {
        {"con", "con game"},
        {"Lpt1", "Lpt1 game"},
        {"COM10", "COM10"},
        {"COM", "COM"},
        {"COM\xC2\xB2", "COM\xC2\xB2 game"},
        {" My:Game? ", "My Game"},
        {"...", "Game"},
        {"   ", "Game"},
        {"\\/:*", "Game"},
        {".hidden.", ".hidden"},
        {"a=b;[c]", "a b  c"},
        {"Caf\xC3\xA9 \xE6\x97\xA5", "Caf\xC3\xA9 \xE6\x97\xA5"},
        {"Tab\there", "Tab here"},
        {"aux.txt", "aux.txt game"},
    };
    for (const auto& c : cases) EXPECT_EQ(SanitizeName(c.name), c.sanitized) << c.name;
    EXPECT_EQ(GameFolderName(" Half:Life "), "Half Life");
}

TEST(Names, ReservedDeviceNamesAndStems)
{
    // Only the part before the dot counts, without the spaces that end it.
    EXPECT_TRUE(IsReservedDeviceName("nul.anything"));
    EXPECT_TRUE(IsReservedDeviceName("CONOUT$ .log"));
    EXPECT_TRUE(IsReservedDeviceName("com0"));
    EXPECT_FALSE(IsReservedDeviceName(" con"));
    // These bytes are an acute accent; the superscript two above does make a device name.
    EXPECT_FALSE(IsReservedDeviceName("COM\xC2\xB4"));
    EXPECT_FALSE(IsReservedDeviceName("lpt"));
    EXPECT_EQ(NameBeforeExtension("aux  .txt"), "aux");
    EXPECT_EQ(NameBeforeExtension(""), "");
    EXPECT_EQ(NameBeforeExtension("  a b  "), "  a b");
    EXPECT_TRUE(IsForbiddenNameChar('='));
    EXPECT_TRUE(IsForbiddenNameChar(0x1F));
    EXPECT_FALSE(IsForbiddenNameChar(0x7F));
    EXPECT_FALSE(IsForbiddenNameChar(0xC3));
}

TEST(Names, CheckPresetName)
{
    // ".a:b" breaks two rules and gets the message about the dot. "a=b;[c]" passes here, though
    // SanitizeName changes it.
    const std::string noControl = "Names cannot contain \\ / : * ? \" < > | or control characters.";
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {".", "Names cannot start with a dot."},
        {".a:b", "Names cannot start with a dot."},
        {"", "Type a name."},
        {"a/b", noControl},
        {"a\x01", noControl},
        {"name.", "Names cannot end in a dot or a space."},
        {"name ", "Names cannot end in a dot or a space."},
        {"prn", "prn is kept for devices on Windows, where presets can go too."},
        {"my preset", ""},
        {"a=b;[c]", ""},
        {"\xE6\x97\xA5\xE6\x9C\xAC", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckPresetName(c.name), c.message) << c.name;
}

}  // namespace
