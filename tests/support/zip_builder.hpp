/*
 * BuildZip walks the entries once and grows two strings side by side: the archive, with a header,
 * name and data for each entry, and the central directory, which repeats the header's fields and
 * adds the mode and offset. The directory and an end record then follow the last entry's data.
 * PutLe writes each numeric field, and the result is raw bytes that contain zeros.
 */
#pragma once

// Writes ZIP archives by hand for tests, with stored entries whose recorded sizes and file
// modes can be set to anything, as a crafted download would.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ZipEntry {
    ZipEntry(std::string entryName, std::string entryData, std::optional<uint32_t> size = std::nullopt,
             uint32_t mode = 0100644)
        : name(std::move(entryName)), data(std::move(entryData)), recordedSize(size), unixMode(mode)
    {
    }

    std::string name;
    std::string data;
    // Left unset, it falls back to the data's real length. The compressed size and the CRC stay
    // true whatever is set here.
    std::optional<uint32_t> recordedSize;  // the uncompressed size written in the records
    uint32_t unixMode = 0100644;           // 0120777 makes a symbolic link
};

// Lowest byte first: 0x04034b50 in 4 bytes gives 50 4B 03 04. Bits above the given width are
// dropped; the width must not exceed 4.
inline void PutLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string BuildZip(const std::vector<ZipEntry>& entries)
{
    std::string archive, directory;
    for (const ZipEntry& entry : entries) {
        auto crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
        auto size = static_cast<uint32_t>(entry.data.size());
        uint32_t recorded = entry.recordedSize.value_or(size);
        // Taken before the header is added, as the directory must point at its first byte: 0 for
        // the first entry, then 34 after a one-letter name with three bytes of data (30 + 1 + 3).
        auto offset = static_cast<uint32_t>(archive.size());
        auto nameLength = static_cast<uint32_t>(entry.name.size());

        PutLe(archive, 0x04034b50, 4);
        PutLe(archive, 20, 2);      // version needed
        PutLe(archive, 0, 2);       // flags
        PutLe(archive, 0, 2);       // stored
        PutLe(archive, 0, 2);       // time
        PutLe(archive, 0x21, 2);    // date: 1980-01-01
        PutLe(archive, crc, 4);
        PutLe(archive, size, 4);
        PutLe(archive, recorded, 4);
        PutLe(archive, nameLength, 2);
        PutLe(archive, 0, 2);
        archive += entry.name;
        archive += entry.data;

        PutLe(directory, 0x02014b50, 4);
        PutLe(directory, (3u << 8) | 20u, 2);  // made on Unix
        PutLe(directory, 20, 2);
        PutLe(directory, 0, 2);
        PutLe(directory, 0, 2);
        PutLe(directory, 0, 2);
        PutLe(directory, 0x21, 2);
        PutLe(directory, crc, 4);
        PutLe(directory, size, 4);
        PutLe(directory, recorded, 4);
        PutLe(directory, nameLength, 2);
        PutLe(directory, 0, 2);  // extra
        PutLe(directory, 0, 2);  // comment
        PutLe(directory, 0, 2);  // disk
        PutLe(directory, 0, 2);  // internal attributes
        // The mode fills the upper half, so 0100644 becomes 0x81A40000; the local header has no
        // field for it.
        PutLe(directory, entry.unixMode << 16, 4);
        PutLe(directory, offset, 4);
        directory += entry.name;
    }
    auto directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    // The end record; an empty list gives just these 22 bytes.
    PutLe(archive, 0x06054b50, 4);
    PutLe(archive, 0, 2);
    PutLe(archive, 0, 2);
    PutLe(archive, static_cast<uint32_t>(entries.size()), 2);
    PutLe(archive, static_cast<uint32_t>(entries.size()), 2);
    PutLe(archive, static_cast<uint32_t>(directory.size()), 4);
    PutLe(archive, directoryOffset, 4);
    PutLe(archive, 0, 2);
    return archive;
}

}  // namespace testing_support
