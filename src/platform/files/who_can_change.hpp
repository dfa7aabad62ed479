#pragma once

// The one judgement of whether users other than this one and the administrator can change an
// open folder or file: the folders the program keeps and reads things in, its own files, and the
// files its effects and textures are read from, also where a link leads, are all judged by it.

#include <sys/stat.h>

#include <string>

namespace platform {

// The phrases for a folder or file that others can change through its permission bits or its
// access list; its owner can take that away with chmod go-w, which also masks the list's entries.
inline constexpr const char* kOthersCanChangeWhy = "can be changed by other users";
inline constexpr const char* kOthersCanChangeByListWhy = "can be changed by other users through its access list";

// Why others can change the open folder or file, whose facts are given, as a phrase such as
// "belongs to another user"; empty when nobody else can. It must be this user's or the
// administrator's, and nobody else may write to it, neither through its permission bits (a group
// counts only when it has another member, see OthersCanChange) nor through its access list. A
// shared folder (see IsSharedSticky) passes when it is this user's or the administrator's:
// others may write to it but not rename or remove what is not theirs, and what is in it is
// judged on its own.
std::string WhyOthersCanChange(int fd, const struct stat& facts, bool shared = false);

}  // namespace platform
