// bench-links: corvanta_compiler_spirv
// Compiles a large effect end to end (preprocessor, parser, SPIR-V for every entry point)
// several times and prints the times, so that compile speed can be followed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/codegen.hpp"
#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/preprocessor.hpp"

namespace {

// What one compile yields. A file that fails in the preprocessor keeps both counts at zero, and
// messages then holds the preprocessor's text instead of the parser's.
struct compile_result {
    bool ok = false;
    size_t entry_points = 0;
    size_t spirv_bytes = 0;
    std::string messages;
};

// Builds a new preprocessor, generator and parser on each call, so no run reuses these objects
// from the one before. ok reflects the preprocessor and parser only.
compile_result compile(const std::filesystem::path& path)
{
    compile_result result;
    fxlang::fx_preprocessor preprocessor;
    if (!preprocessor.process_file(path)) {
        result.messages = preprocessor.messages;
        return result;
    }
    std::unique_ptr<fxlang::codegen> generator = fxlang::new_spirv_generator(true, false, false, false, true);
    fxlang::fx_parser parser;
    result.ok = parser.parse_effect(preprocessor.output, generator.get());
    result.messages = parser.messages;
    std::string module;
    for (const fxlang::fx_entry_point& entry : generator->module.entry_points) {
        generator->entry_point_output(entry.name, module);
        result.spirv_bytes += module.size();
        ++result.entry_points;
    }
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path path = argc > 1
                                           ? std::filesystem::path(argv[1])
                                           : std::filesystem::path(CORVANTA_SOURCE_DIR) / "bench/data/large_effect.fx";
    // atoi gives 0 for text that is not a number, and max raises it to 1, so times has at least
    // one entry when front() and the median index are used below.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    std::vector<double> times;
    compile_result result;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // The timed span also covers reading the file and destroying compile's local objects.
        result = compile(path);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (!result.ok) {
            std::fprintf(stderr, "The effect did not compile:\n%s", result.messages.c_str());
            return 1;
        }
    }
    // Sorting puts the minimum first and lets the median be read by index: with 10 runs that is
    // index 5, the sixth smallest, not an average of the middle two.
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double time : times) total += time;
    std::printf("compile_large: %s\n", path.string().c_str());
    // Both counts come from the last run alone.
    std::printf("  %zu entry points, %zu bytes of SPIR-V per compile\n", result.entry_points, result.spirv_bytes);
    std::printf("  %d runs: min %.2f ms, median %.2f ms, mean %.2f ms\n", runs, times.front(), times[times.size() / 2],
                total / static_cast<double>(times.size()));
    return 0;
}
