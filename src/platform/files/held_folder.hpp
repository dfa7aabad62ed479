#pragma once

// The file-safety family of this folder keeps three promises, for the program and its setup:
// a folder is judged whole, from "/" down, and then held and used only through its descriptor
// (this file); every file is written without following a link and never over a file that is
// already there (new_files.hpp); and every file is read once, never blocking on a pipe nor
// following another user's link (regular_files.hpp).

// A folder that only this user and the administrator can change, judged along its whole path
// and then held open. Everything in it is reached through the open folder, never by its name
// again: renaming the folder away, or putting a link or another folder in its place after the
// judgement, changes nothing of what the program does there.
//
// The judgement, from "/" down: nobody but this user and the administrator can change any element
// (see WhyOthersCanChange). A folder that others can write to but that is sticky, as /tmp is,
// may lie on the way when the next element is this user's or the administrator's: nobody else
// can then rename or remove that element. Links on the way are followed and their targets
// judged alike; a link in such a sticky folder counts only when it is this user's or the
// administrator's. The way is the reader's (path_walk.hpp): ".." leads to the parent of the
// folder a link led to, as the kernel has it.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

class Way;

// Why a folder cannot be trusted: the element of its path that fails the judgement, and a phrase
// that says why, such as "belongs to another user". Empty when nothing failed.
struct FolderProblem {
    std::filesystem::path element;
    std::string why;
    // The system's error where one stopped the way (no_such_file_or_directory for a missing
    // element), else operation_not_permitted: the judgement refused the element.
    std::error_code error;

    explicit operator bool() const { return !why.empty(); }
    // The element and why, such as "/home/mallory belongs to another user"; the element is
    // escaped (see EscapedText), since its name may come from another user.
    std::string Text() const;
    // The sentence, then how this user can mend the problem where they can: for an element of
    // their own that others can change, the command that takes that away, with the name quoted
    // for a shell (see ShellQuoted).
    std::string WithRemedy(std::string sentence) const;
};

// The phrase of a problem with a link that another user made where others can change things.
inline constexpr const char* kForeignLinkWhy = "is a link that another user made in a folder others can change";

// What a folder is for. The program keeps files in most folders, and reads back what it finds
// there, so the folder itself must be closed to others. A folder that only receives new files,
// such as the one of an output file the user named, may also be a sticky folder others can
// write to: what is made there is made afresh and can be neither removed nor renamed by others.
enum class FolderUse { Keep, NewFilesOnly };

class HeldFolder {
public:
    HeldFolder() = default;

    // The folder at the path (made absolute), judged from "/" down and opened. Holds nothing,
    // with the problem set, when the judgement fails or the folder is missing.
    static HeldFolder Open(const std::filesystem::path& path, FolderProblem& problem, FolderUse use = FolderUse::Keep);
    // The same, making the missing folders of the path with the mode (before the umask), but
    // never writable by a group or others, so that they pass the judgement themselves. When the
    // way fails, the folders it made are removed again.
    static HeldFolder Make(const std::filesystem::path& path, mode_t mode, FolderProblem& problem,
                           FolderUse use = FolderUse::Keep);

    // A folder below this one, reached from the open folder and judged the same way. A link on
    // the way is followed and the way on from it judged in full.
    HeldFolder OpenBelow(const std::filesystem::path& relative, FolderProblem& problem,
                         FolderUse use = FolderUse::Keep) const;
    HeldFolder MakeBelow(const std::filesystem::path& relative, mode_t mode, FolderProblem& problem,
                         FolderUse use = FolderUse::Keep) const;

    explicit operator bool() const { return descriptor_ != nullptr; }
    // The open folder, for the *at() calls; -1 when nothing is held. It may have been opened
    // for looking up names only (O_PATH), where the user may enter the folder but not list it.
    int Descriptor() const;
    // The path the folder was judged by, for messages and for programs that need a name; tidied,
    // but with its ".." elements, which only the kernel's walk resolves rightly after a link.
    const std::filesystem::path& Path() const { return path_; }
    // Starts a walk (see path_walk.hpp) at this folder, for a way on from it that is judged in
    // full; false, with errno set, when nothing is held or the folder cannot be opened again.
    bool StartWay(Way& way) const;

private:
    struct OpenFolder;
    HeldFolder(std::shared_ptr<const OpenFolder> descriptor, std::filesystem::path path);
    static HeldFolder FromRoot(const std::filesystem::path& path, std::optional<mode_t> make, FolderUse use,
                               FolderProblem& problem);
    HeldFolder Descend(const std::filesystem::path& relative, std::optional<mode_t> make, FolderUse use,
                       FolderProblem& problem) const;

    std::shared_ptr<const OpenFolder> descriptor_;
    std::filesystem::path path_;
};

// The error of an element below a held folder that is a symbolic link.
inline const std::error_code kLinkBeneath = std::make_error_code(std::errc::too_many_symbolic_link_levels);

// Opens the folder at the relative path below the held folder, element by element and without
// following links, making missing ones when asked; each folder on the way is judged as the held
// folder was. -1 with the error set when an element is a link (kLinkBeneath), "..", a folder
// that another user could change (operation_not_permitted), or cannot be made or opened.
int OpenFolderBeneath(const HeldFolder& folder, const std::filesystem::path& relative, bool make,
                      std::error_code& error);
// The same for the folder of a relative file path, whose name is set: invalid_argument when the
// path names no file.
int OpenParentBeneath(const HeldFolder& folder, const std::filesystem::path& relative, bool make, std::string& name,
                      std::error_code& error);

// The names in the open folder, without "." and ".."; false when it cannot be listed.
bool ListNames(int folder, std::vector<std::string>& names);

// Looks at the entry below the held folder without following links, neither on the way nor at
// its name; false when it cannot be reached so.
bool LookBeneath(const HeldFolder& folder, const std::filesystem::path& relative, struct stat& facts);

}  // namespace platform
