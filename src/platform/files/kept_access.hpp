#pragma once

// What a file's access is beyond its permission bits: its access list and its other extended
// attributes. A file that replaces another is given them as a careful copy keeps them, so that a
// save neither takes access from a reader named in the list nor gives it to anyone new.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ExtendedAccess {
    // Every attribute that could be read, by name, the access list among them.
    std::vector<std::pair<std::string, std::string>> attributes;
    // False when the file's attributes could not be read at all: whether it has a list is unknown.
    bool known = false;

    bool HasAccessList() const;
};

// The attributes of the entry at the name in the folder, a link as the link, when it is still the
// file described (the same device and inode); unknown otherwise.
ExtendedAccess ReadExtendedAccessAt(int folder, const std::string& name, const struct stat& expected);

// The mode with the group bits that the file's group really has. For a file with an access list
// the mode's group bits are the list's mask, which may be wider than the group's own entry: a plain
// file with those bits would open the file to every member of the group.
mode_t PlainModeOf(mode_t mode, const ExtendedAccess& access);

// Gives the open file the attributes, every entry of the access list narrowed to the bits allowed
// for its class; a file without a list loses one it inherited from its folder. Attributes that the
// file system or this user cannot set are left out. False when the access list could not be given
// or taken: the caller then closes the file to what PlainModeOf allows.
bool GiveExtendedAccess(int file, const ExtendedAccess& access, mode_t allowed);

}  // namespace platform
