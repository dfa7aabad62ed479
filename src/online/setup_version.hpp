#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Reads up to size bytes of a file from the offset; 0 at its end.
using FileReader = std::function<size_t(uint64_t offset, char* buffer, size_t size)>;

// The text of the first well-formed version note in the file (its lines, without the marker and
// the NUL); empty when the file carries none.
std::string FindVersionNote(const FileReader& read);
// The value of the note's line "<name>=<value>"; empty when it has none.
std::string VersionNoteValue(std::string_view note, std::string_view name);
