// fuzz-links: corvanta_app
// Any text, read as sh or as bash, splits into words and gives the commands it ends in or none,
// made of words that the split gives as they are; its corpus holds scripts whose reading had no
// bound.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "app/launcher_script.hpp"
#include "app/shell_words.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool bash : {false, true}) {
        std::unordered_set<std::string> given;
        for (const ShellWord& word : SplitShellWords(text, bash).words)
            if (word.plain && word.kind == ShellWord::Kind::Word) given.insert(word.text);
        const ScriptEnd end = ReadScriptEnd(text, bash);
        if (end.tooLarge && !end.commands.empty()) std::abort();
        for (const ScriptCommand& command : end.commands)
            for (const std::string& argument : command.command)
                if (given.count(argument) == 0) std::abort();
    }
    return 0;
}
