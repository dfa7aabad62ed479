// fuzz-links: corvanta_effects
// Archives with arbitrary entry names never place a file outside the destination, and damaged
// archives are refused without reading outside their bytes. An input with an even first byte is
// split into entry names and contents of a ZIP archive built on the spot; one with an odd first
// byte overwrites bytes of a sound archive: two bytes of position, one of value.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/support/zip_builder.hpp"
#include "effects/package_unpacking.hpp"

namespace fs = std::filesystem;

namespace {

// Entries are separated by NUL bytes; within one, a '|' separates the name from the content.
std::string ArchiveOfEntries(const uint8_t* data, size_t size)
{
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
    return testing_support::BuildZip(entries);
}

// A sound archive of three entries with a few of its bytes overwritten: headers, sizes, offsets
// and the directory's end record all get damaged this way.
std::string DamagedArchive(uint8_t count, const uint8_t* data, size_t size)
{
    static const std::string sound = testing_support::BuildZip(
        {{"Shaders/a.fx", "technique A {}"}, {"Textures/b.png", std::string(40, 'b')}, {"c.txt", "c"}});
    std::string zip = sound;
    size_t i = 0;
    for (; i + 2 < size && i < 3 * (count % 16u); i += 3)
        zip[(size_t{data[i]} << 8 | data[i + 1]) % zip.size()] = static_cast<char>(data[i + 2]);
    // An odd byte after the edits cuts up to 127 bytes off the end, into the directory.
    if (i < size && (data[i] & 1) != 0) zip.resize(zip.size() - std::min<size_t>(data[i] >> 1, zip.size()));
    return zip;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path root = fs::temp_directory_path() / ("corvanta-unpack-fuzz-" + std::to_string(getpid()));
    static const fs::path destination = root / "a" / "package";
    fs::remove_all(root);
    fs::create_directories(destination);

    std::string zip = size > 0 && (data[0] & 1) != 0 ? DamagedArchive(data[0] >> 1, data + 1, size - 1)
                                                     : ArchiveOfEntries(data, size);
    try {
        ExtractPackage(zip.data(), zip.size(), destination, "Fuzz");
    } catch (const std::exception&) {
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory() && !IsInsideFolder(entry.path(), destination)) std::abort();
    }
    fs::remove_all(root);
    return 0;
}
