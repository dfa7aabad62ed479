// fuzz-links: corvanta_app
// Any text, read as sh or as bash, splits into words and gives the commands it ends in or none,
// made of words that the split gives as they are.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "app/launcher_script.hpp"
#include "app/shell_words.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool bash : {false, true}) {
        const ShellWords split = SplitShellWords(text, bash);
        for (const ScriptCommand& command : ReadScriptEnd(text, bash).commands) {
            for (const std::string& argument : command.command) {
                const bool given = std::any_of(split.words.begin(), split.words.end(), [&](const ShellWord& word) {
                    return word.plain && word.kind == ShellWord::Kind::Word && word.text == argument;
                });
                if (!given) std::abort();
            }
        }
    }
    return 0;
}
