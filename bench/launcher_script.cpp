// bench-links: corvanta_app
// How long reading a start script's text takes: the fuzz corpus's crafted scripts (3,000
// functions and one dispatch by a variable; functions calling each other 60 times 6 deep), the
// same shapes at other sizes (the time should grow with the text, not faster), and a script whose
// calls change what the walk reads on every call, which the reader gives up on as too deep, also
// near the largest text it reads, where its budget is the largest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/launcher_script.hpp"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Work>
double MedianSeconds(int runs, Work work)
{
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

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

// Each level calls the next one calls times; the deepest runs `step`.
std::string Calling(int calls, int depth, const std::string& step)
{
    std::string text = "#!/bin/sh\nlevel" + std::to_string(depth) + "() {\n  " + step + "\n}\n";
    for (int level = depth - 1; level >= 1; --level) {
        text += "level" + std::to_string(level) + "() {\n";
        for (int call = 0; call < calls; ++call) text += "  level" + std::to_string(level + 1) + "\n";
        text += "}\n";
    }
    return text + "cd \"$(dirname \"$0\")\"\nlevel1\nexec /opt/game/game \"$@\"\n";
}

std::string Corpus(const char* name)
{
    std::ifstream file(std::string(CORVANTA_SOURCE_DIR) + "/fuzz/corpus/launcher_script_fuzz/" + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Time(const char* what, const std::string& text)
{
    ScriptEnd end;
    const double seconds = MedianSeconds(5, [&] { end = ReadScriptEnd(text, false); });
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
