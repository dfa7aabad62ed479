// bench-links: corvanta_app
// How long reading a start script's text takes: the fuzz corpus's crafted scripts (3,000
// functions and one dispatch by a variable; functions calling each other 60 times 6 deep), the
// same shapes at other sizes (the time should grow with the text, not faster), and a script whose
// calls change what the walk reads on every call, which the reader gives up on as too deep, also
// near the largest text it reads, where its budget is the largest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/launcher_script.hpp"
#include "median_seconds.hpp"
#include "support/calling_script.hpp"
#include "support/test_files.hpp"

namespace {

// Functions picked at run time by a "$cmd" line, each ending in the game with its own level.
std::string Dispatching(int functions)
{
    std::string text = "#!/bin/sh\ncd \"$(dirname \"$0\")\" || exit 1\n";
    for (int i = 0; i < functions; ++i) {
        char function[96];
        std::snprintf(function, sizeof function, "action_%04d() {\n  exec ./game --level %04d \"$@\"\n}\n", i, i);
        text += function;
    }
    return text + "cmd=action_${1:-0000}\nshift\n\"$cmd\" \"$@\"\n";
}

// The functions of testing_support::CallingFunctions, called once before the game.
std::string Calling(int calls, int depth, const std::string& step)
{
    return testing_support::CallingFunctions(calls, depth, step) +
           "cd \"$(dirname \"$0\")\"\nlevel1\nexec /opt/game/game \"$@\"\n";
}

std::string Corpus(const char* name)
{
    return testing_support::ReadAll(std::string(CORVANTA_SOURCE_DIR) + "/fuzz/corpus/launcher_script_fuzz/" + name);
}

void Time(const char* what, const std::string& text)
{
    ScriptEnd end;
    const double seconds = bench::MedianSeconds(5, [&] { end = ReadScriptEnd(text, false); });
    std::printf("%-44s %7zu bytes: %9.2f ms, %5.2f us per KiB, %4zu commands%s\n", what, text.size(), seconds * 1e3,
                seconds * 1e6 / (static_cast<double>(text.size()) / 1024), end.commands.size(),
                end.tooLarge ? ", too large or too deep" : "");
}

}  // namespace

int main()
{
    Time("corpus: 3,000 functions, one dispatch", Corpus("dispatch_3000_functions.sh"));
    Time("corpus: calls 60 times 6 deep", Corpus("calls_60_times_6_deep.sh"));
    for (int functions : {300, 1000, 3000, 5000})
        Time(("dispatch to " + std::to_string(functions) + " functions").c_str(), Dispatching(functions));
    for (int calls : {10, 60, 600})
        Time(("calls " + std::to_string(calls) + " times 6 deep").c_str(), Calling(calls, 6, ":"));
    // A folder deeper on every call: no call is like one before, and the budget ends the walk.
    Time("calls 60 times 6 deep, each changing folder", Calling(60, 6, "cd sub"));
    // The same near the largest text read, of short words: the longest a reading can take.
    std::string words = Calling(60, 6, "cd sub");
    while (words.size() < 250 * 1024) words += ": a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a\n";
    Time("the same with 250 KiB of one-letter words", words);
    return 0;
}
