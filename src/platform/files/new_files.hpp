#pragma once

// The one way the program and the setup write files. A file is written under a temporary name
// created where nothing stands (never through a link), committed to disk and then moved into
// place. Everything is reached from a held folder, judged along its whole path (see
// held_folder.hpp), and every folder below it is opened without following links, so a link
// planted on the way cannot carry a write elsewhere. Paths given with a held folder are relative
// to it; ".." is refused.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files/held_folder.hpp"

namespace platform {

// Whom a new file is for. The program's own files, which it reads back, are made without write
// for the group or others whatever the mode asked and the umask, so that nobody else can change
// them; a file made for the user to keep (a screenshot, a picture or table they asked for)
// follows the umask as any program's output does.
enum class FileFor { Corvanta, User };

// A file being written under its temporary name; removed again unless it was moved into place.
class NewFile {
public:
    NewFile() = default;
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // Opens the folders of the relative path below the folder, making missing ones, and creates
    // the temporary file there. A temporary name given by the caller (such as "Corvanta.ini.tmp")
    // is a leftover of an earlier run when it exists, and is removed first (a link as a link);
    // without one a hidden random name is used. Mode as for open(), before the umask, and for
    // the program's own files never with write for the group or others. While a regular file
    // has the name, the temporary file is never open wider than it, so that the contents of a
    // private file are private while they are written too.
    std::error_code Create(const HeldFolder& folder, const std::filesystem::path& relative,
                           const std::string& temporaryName = {}, mode_t mode = 0666,
                           FileFor forWhom = FileFor::Corvanta);
    std::error_code Write(std::string_view bytes);
    // Appends what is left to read of the open source file.
    std::error_code CopyFrom(int source);
    // A second descriptor of the file being written, which stays open after Finish: for a file
    // that is written on where it is placed. -1 when that fails, errno telling why.
    int Duplicate() const;
    // Commits the contents to disk and closes the file; every later step needs this first.
    std::error_code Finish();
    // Moves the file over its name: a file or link there is replaced, never written through;
    // a folder there fails. A regular file it replaces hands on its permission bits, as far as the
    // mode given to Create allows (the umask aside), and a file of this user's its group where
    // they may give it: a file made private stays private, and a save never widens its access.
    // With keepFormer, a regular file of that name is first renamed to the name with ".old"
    // appended, for RestoreFormer or DropFormer.
    std::error_code Replace(bool keepFormer = false);
    // As Replace, but a regular file of this user's with more names than this one (hard links) is
    // written where it stands, so that every name of it sees the new contents, and it keeps its
    // access as it is; when that fails halfway its former contents are put back. One that cannot
    // be opened for writing is refused with the system's error rather than replaced.
    std::error_code ReplaceOrWriteOver();
    // Gives the file the name in its folder only when nothing has it: file_exists otherwise, and
    // the file stays unplaced for another name.
    std::error_code PlaceAs(const std::string& name);
    // Takes a file placed by PlaceAs back to its temporary name, for another name.
    std::error_code Unplace();
    // Undoes Replace: removes the placed file and puts the former one back.
    void RestoreFormer();
    // Removes the former file that Replace set aside.
    void DropFormer();

    // The temporary file while unplaced, for readers; the final file's path after placing.
    std::filesystem::path Path() const;
    // The path of the final name.
    std::filesystem::path Target() const;

private:
    void Close();
    void Discard();
    bool StillOurs() const;
    std::error_code TakeAccessOf(const struct stat& replaced);
    std::error_code GiveMadeAccess();

    std::filesystem::path folderPath_;  // the folder that holds the file, for messages
    int folder_ = -1;
    int file_ = -1;
    // The file again, kept open after Finish for giving it its final access.
    int access_ = -1;
    // Its mode as made for the caller, the widest the caller allows (before the umask), and
    // whether it was narrowed for a file of the name.
    mode_t made_ = 0;
    mode_t asked_ = 0;
    bool narrowed_ = false;
    std::string temporary_;
    std::string name_;
    std::string placedName_;
    bool placed_ = false;
    bool keptFormer_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Makes every missing folder of the relative path below the folder. An element that exists as
// a link gives kLinkBeneath; ".." elements give invalid_argument.
std::error_code MakeFoldersBeneath(const HeldFolder& folder, const std::filesystem::path& relative);

// Writes the bytes as a new plain file that replaces whatever had the file's name below the
// folder (a link there is replaced, never followed), through the given temporary name or a
// random one; a hard-linked file of this user's is written over where it stands (see
// NewFile::ReplaceOrWriteOver). Mode as for NewFile::Create.
std::error_code WriteFileBeneath(const HeldFolder& folder, const std::filesystem::path& relative,
                                 std::string_view bytes, const std::string& temporaryName = {}, mode_t mode = 0666,
                                 FileFor forWhom = FileFor::Corvanta);

// As WriteFileBeneath, with the contents and permission bits of a regular source file, open
// (less write for the group and others).
std::error_code CopyFileBeneath(int source, const HeldFolder& folder, const std::filesystem::path& relative,
                                const std::string& temporaryName = {});

// Writes the bytes as a new file of that path below the folder; file_exists when anything has
// that name, and nothing is left behind on failure.
std::error_code CreateFileExclusively(const HeldFolder& folder, const std::filesystem::path& relative,
                                      std::string_view bytes);
// The same with the bytes of an open regular source file.
std::error_code CopyFileExclusively(int source, const HeldFolder& folder, const std::filesystem::path& relative);
// Opens the file below the folder for appending, creating it when missing: the one file kept
// and added to rather than replaced. A link at the name is never followed (kLinkBeneath) and
// anything but a regular file is refused (not_supported); -1 with the error set then. A file of
// this user's that others could write to is closed to them.
int OpenForAppending(const HeldFolder& folder, const std::filesystem::path& relative, std::error_code& error);
// Creates an empty file below the folder and opens it for writing where it stands, for a file
// written as it goes that starts afresh (a log): it is made under a temporary name where nothing
// stood and moved over the name, so whatever had the name (a link, a pipe, another name of
// somebody's file) is replaced, never opened or written through. -1 with the error set on failure.
int OpenFreshFile(const HeldFolder& folder, const std::filesystem::path& relative, std::error_code& error);
// Renames a file or folder below one held folder to a name below another (or the same);
// file_exists when the new name is taken, unless it is the same file under another letter case.
std::error_code RenameWithoutReplacing(const HeldFolder& fromFolder, const std::filesystem::path& from,
                                       const HeldFolder& toFolder, const std::filesystem::path& to);

// Opens a regular file below the folder for reading, without following a link on the way or at
// its name and without waiting on a pipe; -1 with the error set otherwise (not_supported for
// anything but a regular file).
int OpenRegularFileBeneath(const HeldFolder& folder, const std::filesystem::path& relative, std::error_code& error);

// Removes the entry below the folder: a link as the link, a file, or a folder when it is empty,
// or, with recursive, with everything in it. Every folder on the way and inside is opened from
// its parent without following links, and its entries are removed through it, so a folder swapped
// for a link meanwhile never leads the removal elsewhere. A missing entry is no error.
std::error_code RemoveBeneath(const HeldFolder& folder, const std::filesystem::path& relative, bool recursive);

// For callers that are handed paths, the same with each file's folder judged and held first
// (see HoldFolderOf); operation_not_permitted when a folder is refused. A source file is opened
// without following a link at its name.
std::error_code WriteFileBeneath(const std::filesystem::path& file, std::string_view bytes);
std::error_code CreateFileExclusively(const std::filesystem::path& file, std::string_view bytes);
std::error_code CopyFileExclusively(const std::filesystem::path& source, const std::filesystem::path& target);
std::error_code RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);
std::error_code RemovePath(const std::filesystem::path& path, bool recursive = false);
// Opens a regular file for reading without following a link at its name and without waiting on
// a pipe; -1 with the error set otherwise.
int OpenRegularSource(const std::filesystem::path& source, std::error_code& error);

// A held folder for the folder of the path, judged; the error tells why it is refused, and the
// problem (when given) names the element and why. For callers that are handed a file's path.
HeldFolder HoldFolderOf(const std::filesystem::path& file, std::error_code& error, FolderProblem* problem = nullptr,
                        FolderUse use = FolderUse::Keep);
// The same, making the folder and its missing parents with the mode (before the umask).
HeldFolder MakeFolderOf(const std::filesystem::path& file, mode_t mode, std::error_code& error,
                        FolderProblem* problem = nullptr);

}  // namespace platform
