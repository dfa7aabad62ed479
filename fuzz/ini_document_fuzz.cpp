// fuzz-links: corvanta_core
// Any text is a document: it reads back unchanged after a save, and after setting a key,
// reading it gives the value back as one line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ini_document.hpp"
#include "core/text_helpers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size / 2;
    IniDocument document = IniDocument::Parse(input.substr(0, split));
    const IniDocument saved = IniDocument::Parse(document.Serialize());
    if (saved.lines != document.lines || saved.byteOrderMark != document.byteOrderMark ||
        saved.newline != document.newline)
        std::abort();

    std::string value = input.substr(split);
    document.Set("Section", "Key", value);
    for (char& c : value) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    std::string read;
    if (!document.Get("section", "key", read) || read != TrimBlanksView(value)) std::abort();
    const std::string text = document.Serialize();
    if (IniDocument::Parse(text).Find("SECTION", "KEY") == IniDocument::NotFound) std::abort();
    return 0;
}
