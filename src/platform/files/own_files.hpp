#pragma once

// The program's own files (its settings, its game list, its caches, the presets it keeps) and
// the others it reads from the user's folders (add-on descriptions, a game's remembered files)
// are read only when nobody else could have changed them: a file that another user owns, or that
// others can write to through its permission bits or its access list, or that lies in a folder
// others can change (see WhyOthersCanChange), could hold their settings or their compiled code.
// They are opened as the files of effects are (see OpenJudgedFile): the user's own link is
// followed and judged where it leads, so a link of a dotfile manager keeps working.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/held_folder.hpp"

namespace platform {

// Reads one of the program's own files, opened as OpenJudgedFile opens it, when nobody else can
// change it nor any folder on the way to it. False otherwise: file_too_large past the limit,
// operation_not_permitted with the problem naming the file and why (and where a link led), else
// the system's error with the problem left empty.
bool ReadOwnFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes, std::error_code& error,
                 FolderProblem& problem);
// The same for a file below a held folder.
bool ReadOwnFile(const HeldFolder& folder, const std::filesystem::path& relative, uint64_t limit, std::string& bytes,
                 FolderProblem& problem);

}  // namespace platform
