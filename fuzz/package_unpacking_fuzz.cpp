// fuzz-links: corvanta_effects
// Archives with arbitrary entry names never place a file outside the destination: the input is
// split into entry names and contents of a ZIP archive built on the spot.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/support/zip_builder.hpp"
#include "effects/package_unpacking.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path root = fs::temp_directory_path() / ("corvanta-unpack-fuzz-" + std::to_string(getpid()));
    static const fs::path destination = root / "a" / "package";
    fs::remove_all(root);
    fs::create_directories(destination);

    // Entries are separated by NUL bytes; within one, a '|' separates the name from the content.
    std::vector<testing_support::ZipEntry> entries;
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size() && entries.size() < 64) {
        size_t end = std::min(text.find('\0', start), text.size());
        std::string piece = text.substr(start, end - start);
        size_t bar = piece.find('|');
        entries.emplace_back(piece.substr(0, bar), bar == std::string::npos ? "" : piece.substr(bar + 1));
        start = end + 1;
    }
    std::string zip = testing_support::BuildZip(entries);
    try {
        ExtractPackage(zip.data(), zip.size(), destination, "Fuzz");
    } catch (const std::exception&) {
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory() && !IsInsideFolder(entry.path(), destination))
            std::abort();
    }
    fs::remove_all(root);
    return 0;
}
