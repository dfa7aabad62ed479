/*
 * Checks how IniDocument reads text into lines, looks up and changes keys, and writes the text
 * back. Most tests are tables of small documents that go through Parse, then Get, Set or
 * Serialize, and are compared with exact text. Together they fix the rules that keep a user's file
 * recognisable: its byte order mark, its line ending, its spacing and the place of lines that were
 * not edited.
 */
#include "core/ini_document.hpp"

#include <gtest/gtest.h>

namespace {

// Mixed line endings become the first one found, so \r\n followed by \n is written as \r\n
// throughout, and a missing final line break is added. Only the \r directly before \n belongs to
// the break; an extra one stays in the line. An empty document stays empty.
TEST(IniDocumentTest, SerializeKeepsMarkAndUsesOneLineEnding) {
    const struct {
        const char* text;
        const char* serialized;
    } cases[] = {
        {"a\nb", "a\nb\n"},
        {"a\r\nb\nc", "a\r\nb\r\nc\r\n"},
        {"", ""},
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF"},
        {"\xEF\xBB\xBF[S]\nA=1\n", "\xEF\xBB\xBF[S]\nA=1\n"},
        {"x\r\r\ny", "x\r\r\ny\r\n"},
        {"\n\n", "\n\n"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(IniDocument::Parse(test.text).Serialize(), test.serialized) << test.text;
    }
    // With no line break to copy, \r\n is used, which is why Set on an empty text below writes
    // \r\n.
    EXPECT_EQ(IniDocument::Parse("").newline, "\r\n");
    EXPECT_TRUE(IniDocument::Parse("\xEF\xBB\xBF").lines.empty());
}

// Compares the parsed parts and not the text, since saving may add a final line break. The cases
// put stray \r characters and a doubled mark where a second reading could take them differently.
TEST(IniDocumentTest, SavingAndReadingAgainKeepsTheDocument) {
    const char* const cases[] = {
        "a\r\r", "\xEF\xBB\xBF\xEF\xBB\xBF[a]\nk=v\n", "x\r\r\ny", "a\nb\r", "\r", "", "[s]\r\nk = v \r",
    };
    for (const char* text : cases) {
        const IniDocument read = IniDocument::Parse(text);
        const IniDocument again = IniDocument::Parse(read.Serialize());
        EXPECT_EQ(again.lines, read.lines) << text;
        EXPECT_EQ(again.byteOrderMark, read.byteOrderMark) << text;
        EXPECT_EQ(again.newline, read.newline) << text;
    }
}

// Sections of the same name count as one, so Later is found under the second [INPUT], and of two
// equal keys the first wins. The unclosed [Broken line ends the section before it without opening
// one, so After is found under neither name.
TEST(IniDocumentTest, GetFindsKeysBySectionIgnoringCaseAndSpacing) {
    const IniDocument document = IniDocument::Parse(
        "Top=0\n"
        "[ input ] ; keys\n"
        "  toggleKey =  Home  \n"
        "Empty=\n"
        ";Comment=1\n"
        "A=1\n"
        "A=2\n"
        "[Broken\n"
        "After=1\n"
        "[Other]\n"
        "B=\xC3\x84\n"
        "[INPUT]\n"
        "Later=yes\n");
    const struct {
        const char* section;
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"INPUT", "ToggleKey", true, "Home"},
        {"input", "empty", true, ""},
        {"INPUT", "A", true, "1"},
        {"INPUT", "Later", true, "yes"},
        {"INPUT", "Comment", false, "kept"},
        {"INPUT", "Top", false, "kept"},
        {"", "Top", false, "kept"},
        {"INPUT", "After", false, "kept"},
        {"Broken", "After", false, "kept"},
        {"Other", "B", true, "\xC3\x84"},
        {"other", "b", true, "\xC3\x84"},
        {"Missing", "A", false, "kept"},
    };
    for (const auto& test : cases) {
        // A failed lookup must leave the caller's value alone, so a default set beforehand
        // survives; an empty value counts as found and replaces it.
        std::string value = "kept";
        EXPECT_EQ(document.Get(test.section, test.key, value), test.found)
            << test.section << "/" << test.key;
        EXPECT_EQ(value, test.value) << test.section << "/" << test.key;
    }
}

// Only the first of two equal keys changes, and the spacing after the equals sign stays, while a
// note behind the old value goes with it. A new key goes before the first blank line of its
// section, and a new section gets one blank line before it unless one is there. Line breaks in a
// key or value become one space per character, so \r\n gives two and cannot start a new line.
TEST(IniDocumentTest, SetEditsInPlaceOrAddsKeysAtTheEndOfTheFirstParagraph) {
    const struct {
        const char* text;
        const char* section;
        const char* key;
        const char* value;
        const char* result;
    } cases[] = {
        {"[S]\nKey =\told ; note\n", "S", "key", "new", "[S]\nKey =\tnew\n"},
        {"[S]\nKey =  \n", "S", "Key", "new", "[S]\nKey =  new\n"},
        {"[S]\nKey=\n", "S", "Key", "new", "[S]\nKey=new\n"},
        {"[S]\nA=1\nA=2\n", "S", "A", "3", "[S]\nA=3\nA=2\n"},
        {"X=1\n", "S", "A", "1", "X=1\n\n[S]\nA=1\n"},
        {"X=1\n\n", "S", "A", "1", "X=1\n\n[S]\nA=1\n"},
        {"", "S", "A", "1", "[S]\r\nA=1\r\n"},
        {"[S]\nA=1\n\nB=2\n", "S", "C", "3", "[S]\nA=1\nC=3\n\nB=2\n"},
        {"[S]\n\nA=1\n", "S", "C", "3", "[S]\nC=3\n\nA=1\n"},
        {"[S]\nA=1\n[T]\nB=2\n", "s", "C", "3", "[S]\nA=1\nC=3\n[T]\nB=2\n"},
        {"K=top\n[S]\n", "S", "K", "v", "K=top\n[S]\nK=v\n"},
        {"\xEF\xBB\xBF; note\r\n[S]\r\nA=1\r\n", "S", "A", "2",
         "\xEF\xBB\xBF; note\r\n[S]\r\nA=2\r\n"},
        {"[S]\n", "S", "Two\nLines", "a\r\nb", "[S]\nTwo Lines=a  b\n"},
    };
    for (const auto& test : cases) {
        IniDocument document = IniDocument::Parse(test.text);
        document.Set(test.section, test.key, test.value);
        EXPECT_EQ(document.Serialize(), test.result) << test.text;
        EXPECT_TRUE(document.dirty);
    }
}

// The flag records that Set was called, not that the text differs; reading alone leaves it clear.
TEST(IniDocumentTest, SettingTheSameValueStillMarksTheDocumentDirty) {
    IniDocument document = IniDocument::Parse("[S]\nA=1\n");
    EXPECT_FALSE(document.dirty);
    document.Set("S", "A", "1");
    EXPECT_TRUE(document.dirty);
    EXPECT_EQ(document.Serialize(), "[S]\nA=1\n");
}

TEST(IniDocumentTest, FindGivesTheLineIndex) {
    const IniDocument document = IniDocument::Parse("[S]\n\nA=1\n");
    EXPECT_EQ(document.Find("S", "A"), 2u);
    EXPECT_EQ(document.Find("S", "B"), IniDocument::NotFound);
}

}  // namespace
