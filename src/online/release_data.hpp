#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "online/program_version.hpp"

// Plain text readers for the update channel, the code host's release list and checksum lists.
// They find a quoted key anywhere in the text and read string values without escapes; they are
// not a JSON parser.

// The position of the key's value (after the colon and any blanks), or npos.
size_t FindJsonKey(std::string_view text, std::string_view key, size_t from = 0);
// The string value starting at pos, without its quotes; empty when there is none.
std::string_view JsonStringAt(std::string_view text, size_t pos);

// The file's digest in 64 lower-case hexadecimal digits from a "SHA256SUMS.txt" text; empty
// when no line names it or the first line that does holds no valid digest.
std::string FindSha256InSums(std::string_view sums, std::string_view fileName);

// The tag of the newest release in the list that may be installed over the current version;
// empty when there is none.
std::string PickNewestRelease(std::string_view releases, const ProgramVersion& current);

// "Corvanta-Setup-" + the tag without its leading "v".
std::string SetupAssetName(std::string_view tag);
