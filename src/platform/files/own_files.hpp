#pragma once

// The program's own files (its settings, its game list, its caches, the presets it keeps) are
// read back only when nobody else could have changed them since the program wrote them closed to
// others (see FileFor): a file that another user owns, or that others can write to through its
// permission bits or its access list (see WhyOthersCanChange), could hold their settings or their
// compiled code.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/held_folder.hpp"

namespace platform {

// Reads one of the program's own files, opened as ReadRegularFile opens it without following a
// link at its name, when nobody else can change it. False otherwise: the error as for
// ReadRegularFile, or operation_not_permitted with the problem naming the file and why.
bool ReadOwnFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes, std::error_code& error,
                 FolderProblem& problem);
// The same for a file below a held folder, reached without following any link.
bool ReadOwnFile(const HeldFolder& folder, const std::filesystem::path& relative, uint64_t limit, std::string& bytes,
                 FolderProblem& problem);

}  // namespace platform
