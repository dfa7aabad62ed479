// fuzz-links: corvanta_effects
// Any text is a preset document, and writing it is a fixed point: what was written once reads
// back into the same document.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/preset_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string once = fx::PresetIni::Parse(input).Serialize();
    const fx::PresetIni again = fx::PresetIni::Parse(once);
    if (again.Serialize() != once)
        std::abort();
    for (const std::string& name : again.SectionNames()) {
        if (!again.FindSection(name))
            std::abort();
    }
    return 0;
}
