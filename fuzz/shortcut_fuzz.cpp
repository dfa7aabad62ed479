// fuzz-links: corvanta_core
// Every accepted shortcut text formats into a text that parses to the same shortcut.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/shortcut.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Shortcut shortcut;
    if (!ParseShortcut(text, shortcut)) return 0;
    Shortcut again{-1, -1};
    if (!IsShortcutKey(shortcut.key) || !ParseShortcut(FormatShortcut(shortcut), again) || !(again == shortcut)) {
        std::abort();
    }
    return 0;
}
