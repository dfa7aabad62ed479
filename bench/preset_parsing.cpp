// bench-links: corvanta_effects corvanta_core
// Preset parsing time per section at 1,000 to 100,000 sections (it should stay flat), and how
// fast the capped read of INI and preset files refuses a file far past its limit.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/atomic_file.hpp"
#include "median_seconds.hpp"
#include "effects/preset_document.hpp"

namespace {

// Sections as a preset has them, one per effect, each with a few settings.
std::string GeneratedPreset(int sections)
{
    std::string text = "Techniques=Effect0@Effect0.fx\n";
    for (int i = 0; i < sections; ++i) {
        const std::string n = std::to_string(i);
        text += "[Effect" + n + ".fx]\nStrength=0.5\nRadius=" + n + "\nTint=1.0,0.5,0.25\n";
    }
    return text;
}

void TimeParsing()
{
    for (int sections : {1000, 10000, 100000}) {
        const std::string text = GeneratedPreset(sections);
        size_t found = 0;
        const double seconds = bench::MedianSeconds(5, [&] {
            const fx::PresetIni document = fx::PresetIni::Parse(text);
            // As loading a preset does: every section looked up again by its name.
            std::string value;
            for (const std::string& name : document.SectionNames()) found += document.Get(name, "radius", value);
        });
        std::printf("%6d sections (%5.2f MiB): %8.2f ms, %6.3f us per section, %zu found\n", sections,
                    static_cast<double>(text.size()) / (1 << 20), seconds * 1e3, seconds * 1e6 / sections, found);
    }
}

void TimeCappedRead()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "corvanta-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("Could not make a folder for the files");
        return;
    }
    const std::filesystem::path folder = pattern;
    const std::filesystem::path atLimit = folder / "at-limit.ini", huge = folder / "huge.ini";
    // Sparse files: no disk blocks, but the sizes of real ones.
    for (const auto& [path, size] : {std::pair{atLimit, kLargestIniFile}, std::pair{huge, uint64_t{300} << 20}}) {
        std::FILE* file = std::fopen(path.c_str(), "wx");
        if (file != nullptr) std::fclose(file);
        std::filesystem::resize_file(path, size);
    }
    std::string text;
    const double read = bench::MedianSeconds(5, [&] { ReadIniFile(atLimit, text); });
    const double refused = bench::MedianSeconds(5, [&] { ReadIniFile(huge, text); });
    std::printf("capped read: %llu MiB file (the limit) read in %.2f ms; 300 MiB file refused in %.3f ms\n",
                static_cast<unsigned long long>(kLargestIniFile >> 20), read * 1e3, refused * 1e3);
    std::filesystem::remove_all(folder);
}

}  // namespace

int main()
{
    TimeParsing();
    TimeCappedRead();
    return 0;
}
