#pragma once

// The one walk of a path that the reader and the held folders share: element by element from an
// open folder, as the kernel walks it. A link's target takes the link's place, and ".." leads to
// the parent of the folder the way has actually reached, not to the parent of the text before it:
// with A/l a link to /var/tmp/X, A/l/../f is /var/tmp/f. On the way, in a sticky folder that
// others can write to, an entry that could be another user's plant is never used (see WhyLeftOut).

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/held_folder.hpp"

namespace platform {

// The phrase of a problem with a file of several names in a folder others can change: anyone
// there may have made the name, for a file they could not read themselves.
inline constexpr const char* kForeignHardLinkWhy =
    "is a hard link that another user could have made in a folder others can change";

// Links followed from one name, or on one way, before it counts as a loop, as the kernel counts
// them: the one limit of every walk and chain of links.
inline constexpr int kMostLinks = 40;

// Where the link at the name in the open folder leads, read from the entry itself; false, with
// errno set, when it is no link or cannot be read (ENAMETOOLONG for a target longer than any path).
// The one reader of links of the walk, the written files' targets and the processes' files.
bool ReadLinkAt(int folder, const std::string& name, std::filesystem::path& target);

// A sticky folder that someone besides its owner can write to, such as /tmp: anyone may put an
// entry there under a name that is still free.
bool IsSharedSticky(int folder, const struct stat& facts);

// Why an entry does not count in its folder, or nullptr when it does. Anything counts, unless the
// folder is shared (see IsSharedSticky); there only this user's, the administrator's or the folder
// owner's entries do, and of a file with more than one name only the user's own: another name of
// somebody's file can be made by anyone where the kernel does not protect hard links. The
// administrator owns every file of the system, so there no file of several names counts for it.
const char* WhyLeftOut(const struct stat& folder, bool shared, const struct stat& entry);

// Why an entry that is no regular file is not one to read or write as a file, to follow its name:
// "is a device, not a file", "is a pipe, not a file" and so on.
const char* WhyNotAFile(mode_t mode);

// A folder of the way, held open.
struct WayStep {
    int fd = -1;
    struct stat facts {};
    bool shared = false;
    // For messages: from how the way's first folder was named, element by element.
    std::filesystem::path path;
    // From "/", as the kernel resolved it; where ".." above the first folder leads.
    std::filesystem::path real;
};

// The folders from where the way began down to where it has got, each the parent of the next.
// Only the last few are held open, so that a deep way needs no descriptor per level: going up to
// one that is no longer held opens it again from its child, and it must be the folder it was.
class Way {
public:
    Way() = default;
    Way(const Way&) = delete;
    Way& operator=(const Way&) = delete;
    ~Way() { Clear(); }

    const WayStep& Here() const { return steps_.back(); }
    size_t Size() const { return steps_.size(); }
    // Takes the open folder over; false, with errno set and the folder closed, when it cannot be
    // looked at.
    bool Push(int fd, std::filesystem::path path, std::filesystem::path real);
    // Back to the folder before; false, with errno set, when it had to be opened again and could
    // not be, or is no longer the folder it was.
    bool Pop();
    void Clear();
    // Hands the last folder's descriptor over and leaves it out of the way.
    int TakeLast();

private:
    std::vector<WayStep> steps_;
};

// What a walk does besides following the path.
struct WalkRules {
    // Judges every folder the way enters, "/" too, and the file at its end (as no shared folder):
    // an empty phrase lets it be used, another is the problem with it. Without one, any folder
    // may be on the way and any file at its end.
    std::string (*judge)(int fd, const struct stat& facts, bool shared) = nullptr;
    // Missing folders are made with this mode, never writable by a group or others.
    std::optional<mode_t> make;
    // The last element is a regular file, opened for reading; else the way ends at a folder.
    bool fileAtEnd = false;
    // A link at the last element is followed; else it is the problem (too_many_symbolic_link_levels).
    bool linkAtEnd = true;
    // The way may end at a shared folder (see IsSharedSticky); else that "can be changed by other
    // users".
    bool sharedAtEnd = true;
};

// Starts the way afresh at "/", judged as the rules say.
FolderProblem StartAtRoot(Way& way, const WalkRules& rules);

// Follows the elements from the way's last folder. With fileAtEnd, file (which must be given) is
// set to the open file; else the way ends at the folder they lead to. Folders the walk made are taken away again when
// it fails. The problem's error is the system's where one stopped the way, too_many_symbolic_link_levels
// for a loop of links, not_supported for a file that is none, else operation_not_permitted.
FolderProblem WalkPath(Way& way, const std::filesystem::path& elements, const WalkRules& rules, int* file = nullptr);

// Opens the entry of the open folder for reading, without following a link at its name and
// without waiting on a pipe, when it is a regular file that counts in the folder (WhyLeftOut);
// -1 with the error set otherwise, and retry set when the name had turned into a link.
int OpenFileIn(int folder, const std::string& name, bool& retry, std::error_code& error);

}  // namespace platform
