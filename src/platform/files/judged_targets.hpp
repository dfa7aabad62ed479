#pragma once

// A file that the user reaches through a link of their own (as dotfile managers make) is written
// where the link leads, as it is read there: the link stays, and the file it leads to is replaced
// in its own folder, which is judged along its whole path as every folder written to is.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/held_folder.hpp"

namespace platform {

// The held folder of the file at the path (made absolute), and the file's name in it. When that
// name is a link in the folder, the folder and name it leads to instead, link after link (as
// the kernel counts them); a link to a missing file gives that file's folder and name. With
// make, the missing folders of the path itself are made with the mode, as HeldFolder::Make makes
// them, but never those a link leads to. Holds nothing otherwise, with the problem set and told
// from the path asked for when a link led elsewhere (see AsLedTo): operation_not_permitted when a
// folder is refused, too_many_symbolic_link_levels for a loop of links, is_a_directory for a link
// to a folder, else the system's error. The folders are held for the use given; in a shared folder
// held for new files only, a link that another user could have put there is refused (see
// WhyLeftOut). The one follower of a chain of links: the writer and the processes' files use it.
HeldFolder HoldFolderOfTarget(const std::filesystem::path& file, std::optional<mode_t> make, std::string& name,
                              FolderProblem& problem, FolderUse use = FolderUse::Keep);

}  // namespace platform
