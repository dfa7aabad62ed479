/*
 * Parses preset texts into a document, edits it and compares what it writes back, comments and
 * order included. Parsing and writing must be stable: what is saved reads back as the same
 * document, in which lookups ignore ASCII letter case but the first spelling is kept. The last two
 * tests cover the comma lists stored as values, one joined plainly and one with quotes around
 * entries that need them.
 */
#include "effects/preset_document.hpp"

#include <gtest/gtest.h>

#include <functional>

using fx::PresetIni;

namespace {

TEST(PresetIni, ReadsAndRewritesText)
{
    struct Case {
        const char* what;
        std::string text;
        std::string written;
    };
    // Each text is parsed and written back unedited. The written form drops a leading byte-order
    // mark, ends each line with a single line feed and trims the blanks around key and value,
    // while comments and lines without "=" stay as they were. In the merge case z=3 under [a.FX]
    // moves up into [A.fx], ahead of [b.fx].
    const Case cases[] = {
        {"empty", "", ""},
        {"only a byte-order mark", "\xEF\xBB\xBF", ""},
        {"mark, CR LF and blanks around =", "\xEF\xBB\xBFKey = Value  \r\n", "Key=Value\n"},
        {"split at the first =", "a=b=c\n=empty key\n", "a=b=c\n=empty key\n"},
        {"indented comment kept", "  ; note\nk=v", "  ; note\nk=v\n"},
        {"header followed by a comment is a kept line", "[a.fx] ; x\n", "[a.fx] ; x\n"},
        {"lines without = kept in place", "[s]\nfree text\nk=v\n\n# end\n", "[s]\nfree text\nk=v\n\n# end\n"},
        {"repeated header merges, first case wins", "[A.fx]\nx=1\n[b.fx]\ny=2\n[a.FX]\nz=3\n",
         "[A.fx]\nx=1\nz=3\n[b.fx]\ny=2\n"},
        {"repeated key keeps first case, last value", "[s]\nKey=1\nKEY=2\n", "[s]\nKey=2\n"},
        {"empty header returns to the leading section", "[s]\na=1\n[]\nb=2\n", "b=2\n[s]\na=1\n"},
        {"blanks inside brackets belong to the name", "[ s ]\na=1\n", "[ s ]\na=1\n"},
        {"header without entries stays", "[s]\n", "[s]\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresetIni::Parse(c.text).Serialize(), c.written) << c.what;
}

// What a document holds, in a form that tells two documents apart.
std::string Contents(const PresetIni& document)
{
    std::string contents;
    for (const PresetIni::Section& section : document.Sections()) {
        contents += "[" + section.name + "]";
        for (const PresetIni::Entry& entry : section.entries) contents += "{" + entry.key + "=" + entry.value + "}";
        // The position is part of the text, so the same comment at another place in its section
        // gives a different result.
        for (const PresetIni::KeptLine& line : section.kept_lines)
            contents += "<" + std::to_string(line.position) + ":" + line.text + ">";
    }
    return contents;
}

TEST(PresetIni, SavingAndReadingAgainKeepsTheDocument)
{
    const std::string mark = "\xEF\xBB\xBF";
    // Parse drops a mark at the start, so the hard case is a document whose first line itself
    // begins with one. Written bare, that mark would be dropped by the next read, and the line
    // after it could turn from a kept line into a header.
    const std::string cases[] = {
        mark + mark + "[a]\nk=v\n",
        mark + "[a]\nk=v\n",
        "  " + mark + "k=v\n[a]\n",
        mark + mark + ";c\n",
        mark + mark,
    };
    for (const std::string& text : cases) {
        const PresetIni read = PresetIni::Parse(text);
        const std::string saved = read.Serialize();
        const PresetIni again = PresetIni::Parse(saved);
        EXPECT_EQ(Contents(again), Contents(read)) << text;
        // Comparing the bytes as well shows that repeated saves do not let the file grow or
        // shrink.
        EXPECT_EQ(again.Serialize(), saved) << text;
    }
    // Saved twice and read again, a text that began with two marks is still what was first read.
    const PresetIni first = PresetIni::Parse(mark + mark + "[a]\nk=v\n");
    const PresetIni twice = PresetIni::Parse(PresetIni::Parse(first.Serialize()).Serialize());
    EXPECT_EQ(Contents(twice), Contents(first));
}

TEST(PresetIni, GetsIgnoringAsciiCaseOnly)
{
    PresetIni document = PresetIni::Parse("Techniques=A@a.fx\n[Effect.fx]\nStrength=0.5\n[\xC3\x84.fx]\nk=v\n");
    std::string value = "untouched";
    EXPECT_TRUE(document.Get("", "techniques", value));
    EXPECT_EQ(value, "A@a.fx");
    EXPECT_TRUE(document.Get("EFFECT.FX", "strength", value));
    EXPECT_EQ(value, "0.5");
    // Reset so that the three failing lookups can show that Get leaves the value alone when it
    // finds nothing. Callers rely on this to pass in a default.
    value = "untouched";
    EXPECT_FALSE(document.Get("effect.fx", "missing", value));
    EXPECT_FALSE(document.Get("missing.fx", "Strength", value));
    EXPECT_FALSE(document.Get("\xC3\xA4.fx", "k", value));  // non-ASCII letters do not fold
    EXPECT_EQ(value, "untouched");
    // The leading section without a header is not among the names, although it holds an entry.
    EXPECT_EQ(document.SectionNames(), (std::vector<std::string>{"Effect.fx", "\xC3\x84.fx"}));
}

TEST(PresetIni, EditsKeepCommentsInPlace)
{
    struct Case {
        const char* what;
        std::string text;
        std::function<void(PresetIni&)> edit;
        std::string written;
    };
    // A new section is set off by one blank line, unless one is already there or the document is
    // empty. A new key follows the last entry, ahead of trailing comments. A section that exists
    // only through Set disappears with its last key, but one read from text leaves its header
    // behind.
    const Case cases[] = {
        {"new section after an entry line gets a blank line", "a=1\n",
         [](PresetIni& d) { d.Set("new.fx", "k", "v"); }, "a=1\n\n[new.fx]\nk=v\n"},
        {"new section after a blank line gets no second one", "a=1\n\n",
         [](PresetIni& d) { d.Set("new.fx", "k", "v"); }, "a=1\n\n[new.fx]\nk=v\n"},
        {"new section in an empty document", "", [](PresetIni& d) { d.Set("new.fx", "k", "v"); }, "[new.fx]\nk=v\n"},
        {"new key goes before trailing comment and blank line", "[s]\na=1\n; tail\n\n[t]\n",
         [](PresetIni& d) { d.Set("S", "b", "2"); }, "[s]\na=1\nb=2\n; tail\n\n[t]\n"},
        {"existing key keeps its case and place", "[s]\nKey=1\nother=2\n",
         [](PresetIni& d) { d.Set("s", "KEY", "9"); }, "[s]\nKey=9\nother=2\n"},
        {"remove keeps lines next to the remaining entries", "[s]\na=1\n; about b\nb=2\n; after b\nc=3\n",
         [](PresetIni& d) { d.Remove("s", "B"); }, "[s]\na=1\n; about b\n; after b\nc=3\n"},
        {"section made by Set vanishes when emptied", "a=1\n",
         [](PresetIni& d) { d.Set("x", "k", "v"); d.Remove("x", "k"); }, "a=1\n"},
        {"section read from text stays as its header", "[x]\nk=v\n", [](PresetIni& d) { d.Remove("x", "k"); }, "[x]\n"},
        {"repeated headers and later edits find their section in any case", "[a]\nk=1\n[B]\nk=2\n[A]\nK=3\n",
         [](PresetIni& d) {
             // The third header has merged into [a], so [B] must still be found as its own
             // section, and the [c] added next must be found again as "C".
             d.Set("b", "K", "9");
             d.Set("c", "x", "1");
             d.Set("C", "y", "2");
         },
         "[a]\nk=3\n[B]\nk=9\n\n[c]\nx=1\ny=2\n"},
        {"removing what is missing changes nothing", "[x]\nk=v\n",
         [](PresetIni& d) { d.Remove("y", "k"); d.Remove("x", "other"); }, "[x]\nk=v\n"},
    };
    for (const Case& c : cases) {
        PresetIni document = PresetIni::Parse(c.text);
        c.edit(document);
        EXPECT_EQ(document.Serialize(), c.written) << c.what;
    }
}

TEST(PresetIni, CopiesAreIndependent)
{
    PresetIni original = PresetIni::Parse("[s]\nk=1\n");
    PresetIni copy = original;
    // The edit must not reach the original through anything the two share.
    copy.Set("s", "k", "2");
    EXPECT_EQ(original.Serialize(), "[s]\nk=1\n");
    EXPECT_EQ(copy.Serialize(), "[s]\nk=2\n");
}

TEST(JoinList, PutsSeparatorsOnlyAfterText)
{
    struct Case {
        std::vector<std::string> items;
        std::string joined;
    };
    // A comma is added only once the result holds text, so an empty first item leaves no trace,
    // while an empty one in the middle gives two commas.
    const Case cases[] = {
        {{"a", "b"}, "a,b"},
        {{}, ""},
        {{"", "b"}, "b"},
        {{"a", "", "b"}, "a,,b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fx::JoinList(c.items), c.joined);
}

// A file name may hold a comma or begin with a quote; the entry then travels in quotes and reads
// back whole, while every list without them reads as a plain comma list, as before.
TEST(TechniqueList, AnEntryWithACommaReadsBackWhole)
{
    struct Case {
        std::vector<std::string> items;
        std::string joined;
    };
    // An entry is quoted only if it holds a comma or begins with a quote, and quotes inside it are
    // then doubled. In the fourth case the first entry gets both, while Q@a"b.fx stays bare
    // because its quote is not at the start.
    const Case cases[] = {
        {{"Blur@Blur.fx", "Sharpen"}, "Blur@Blur.fx,Sharpen"},
        {{"Comma@Warm, v2.fx", "Blur@Blur.fx"}, "\"Comma@Warm, v2.fx\",Blur@Blur.fx"},
        {{"Blur@Blur.fx", "A@,.fx", "B@,"}, "Blur@Blur.fx,\"A@,.fx\",\"B@,\""},
        {{"\"Q@a\"b.fx", "Q@a\"b.fx"}, "\"\"\"Q@a\"\"b.fx\",Q@a\"b.fx"},
        {{"Q@\"x, y\".fx"}, "\"Q@\"\"x, y\"\".fx\""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fx::JoinTechniqueList(c.items), c.joined);
        EXPECT_EQ(fx::SplitTechniqueList(c.joined), c.items) << c.joined;
    }
    // Lists written without quotes, and what a hand may leave: empty entries, text after a
    // closing quote, a quote never closed.
    const std::pair<std::string, std::vector<std::string>> read[] = {
        {"a,,b,", {"a", "b"}},
        {"Comma@Warm, v2.fx", {"Comma@Warm", " v2.fx"}},
        {"\"a,b\"c,d", {"a,bc", "d"}},
        {"\"\",x", {"x"}},
        {"x,\"a,b", {"x", "a,b"}},
    };
    // Checked in one direction only, since these texts are not what a save would write: "a,,b,"
    // reads as a and b, which would be joined as "a,b".
    for (const auto& [text, items] : read) EXPECT_EQ(fx::SplitTechniqueList(text), items) << text;
}

}  // namespace
