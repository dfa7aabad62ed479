#pragma once

// The files that effects are made of (an effect, its includes, its textures) may lie anywhere a
// folder of the user's, or a link of the user's, leads: they are read only when nobody but this
// user and the administrator can change them, nor any folder on the way to them, wherever a link
// leads.

#include <filesystem>

#include "platform/files/held_folder.hpp"

namespace platform {

// Opens the regular file at the relative path below the held folder for reading, once and
// without waiting on a pipe, when nobody but this user and the administrator can change it nor
// any folder on the way to it (see WhyOthersCanChange). The way is the reader's (path_walk.hpp),
// from the open folder: every folder it enters is judged as a held folder is, a link on the way or
// at the file's own name is followed and judged where it leads (from "/" again for an absolute
// one), ".." is taken as the kernel takes it, and in a shared folder only this user's and the
// administrator's entries count. A path that stands alone is walked from "/".
//
// -1 otherwise, with the problem set. Its error is no_such_file_or_directory, not_a_directory or
// too_many_symbolic_link_levels when no file is there, not_supported for a folder, pipe or device,
// and operation_not_permitted when the judgement refuses the file or a folder on the way. A
// problem that a link led to names the path asked for and where the link led, as in
// "/home/me/fx/h.fxh leads to /home/mallory/h.fxh, which belongs to another user".
int OpenJudgedFile(const HeldFolder& folder, const std::filesystem::path& relative, FolderProblem& problem);
// The same for a path from "/", made absolute.
int OpenJudgedFile(const std::filesystem::path& path, FolderProblem& problem);

// The problem met on the way to the path asked for, told from that path when a link led the way
// elsewhere: "<asked> leads to <element>, which <why>".
FolderProblem AsLedTo(const std::filesystem::path& asked, FolderProblem problem);

// Whether the problem of an open says that something is there that could not be opened or looked
// at (this user may not read it, the system ran out of descriptors, a loop of links): not that
// nothing is there, nor that the judgement refused it, nor a folder, pipe or device. A search for
// the name ends at such a file, with the problem, never taking a same-named file further on.
bool ThereButUnreadable(const FolderProblem& problem);

}  // namespace platform
