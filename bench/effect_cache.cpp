// bench-links: corvanta_effects
// Loads the large benchmark effect through the compiled-effect cache and compares a cache hit
// with a full compile, so that the cache's worth can be followed. Both include the validation
// of the effect's modules, which is timed on its own as well.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "effects/effect_cache.hpp"
#include "effects/effect_compile.hpp"

namespace {

namespace fs = std::filesystem;

struct Timing {
    std::vector<double> times;

    void Print(const char* label)
    {
        std::sort(times.begin(), times.end());
        double total = 0;
        for (double time : times) total += time;
        std::printf("  %-10s %zu runs: min %.2f ms, median %.2f ms, mean %.2f ms\n", label, times.size(), times.front(),
                    times[times.size() / 2], total / static_cast<double>(times.size()));
    }
};

// One load of the effect; exits when it does not compile or does not come from where expected.
double Load(const fs::path& path, const fx::CompileOptions& options, bool expectCached)
{
    const auto start = std::chrono::steady_clock::now();
    fx::Effect effect;
    const bool ok = fx::CompileEffect(effect, path, {}, options, [] { return false; });
    const auto end = std::chrono::steady_clock::now();
    if (!ok || effect.from_cache != expectCached) {
        std::fprintf(stderr, "The effect did not %s:\n%s", expectCached ? "load from the cache" : "compile",
                     effect.messages.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path path = argc > 1 ? fs::path(argv[1]) : fs::path(CORVANTA_SOURCE_DIR) / "bench/data/large_effect.fx";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const fs::path folder = fs::temp_directory_path() / ("corvanta-cache-bench-" + std::to_string(::getpid()));

    fx::CompileOptions options;
    options.width = 1920;
    options.height = 1080;
    Timing compile;
    for (int run = 0; run < runs; ++run) compile.times.push_back(Load(path, options, false));

    options.cache_folder = folder;
    Load(path, options, false);  // fills the cache
    Timing hit;
    for (int run = 0; run < runs; ++run) hit.times.push_back(Load(path, options, true));

    fx::Effect effect;
    fx::CompileEffect(effect, path, {}, options, [] { return false; });
    Timing validation;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        fx::RefuseInvalidModules(effect);
        validation.times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

    uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
    fs::remove_all(folder);

    std::printf("effect_cache: %s\n", path.string().c_str());
    std::printf("  cache file: %ju bytes\n", bytes);
    compile.Print("compile");
    hit.Print("cache hit");
    validation.Print("validation");
    return 0;
}
