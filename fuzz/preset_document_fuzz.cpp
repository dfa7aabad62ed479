// fuzz-links: corvanta_effects
// Any text is a preset document, and saving it loses nothing: what was written reads back into
// the same document, which writes the same text again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/preset_document.hpp"

namespace {

// Everything a document holds except whether its leading section had a header, which writing
// never shows.
std::string Contents(const fx::PresetIni& document)
{
    std::string contents;
    for (const fx::PresetIni::Section& section : document.Sections()) {
        contents += "[" + section.name + "]\n";
        for (const fx::PresetIni::Entry& entry : section.entries)
            contents += "=" + entry.key + "\n" + entry.value + "\n";
        for (const fx::PresetIni::KeptLine& line : section.kept_lines)
            contents += ";" + std::to_string(line.position) + "\n" + line.text + "\n";
    }
    return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const fx::PresetIni read = fx::PresetIni::Parse(input);
    const std::string once = read.Serialize();
    const fx::PresetIni again = fx::PresetIni::Parse(once);
    if (Contents(again) != Contents(read) || again.Serialize() != once) std::abort();
    for (const std::string& name : again.SectionNames()) {
        if (!again.FindSection(name)) std::abort();
    }
    return 0;
}
