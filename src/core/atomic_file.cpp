#include "core/atomic_file.hpp"

#include <cstdint>
#include <system_error>

#include "core/log.hpp"
#include "core/own_file_left_out.hpp"
#include "platform/files/judged_targets.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/own_files.hpp"
#include "platform/escaped_text.hpp"

namespace {

// A folder, device or pipe in a file's place reads as unreadable: it could be endless. The user's
// own link is read where it leads; a file that others could have changed, or a link leading where
// they can change things, is named once and left out.
FileState ReadWholeFile(const std::filesystem::path& path, std::string& text, uint64_t limit, std::error_code& error)
{
    platform::FolderProblem problem;
    if (platform::ReadOwnFile(path, limit, text, error, problem)) return FileState::Read;
    if (problem) {
        WarnOfOwnFileLeftOut(problem, {});
        return FileState::Refused;
    }
    // A file on the way where a folder belongs leaves no room for one: nothing is there.
    const bool nothing = error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
    return nothing ? FileState::Missing : FileState::Unreadable;
}

// Tells why an INI file was not read when its size is the reason.
void WarnWhenTooLarge(const std::filesystem::path& path, const std::error_code& error)
{
    if (error != std::errc::file_too_large) return;
    Log(LogWarning,
        "Could not read %s: it is larger than the %llu MB that Corvanta reads of a settings or preset file, so "
        "it was left as it is.",
        platform::Name(path), static_cast<unsigned long long>(kLargestIniFile >> 20));
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view text, std::filesystem::perms permissions,
                         platform::FileFor forWhom)
{
    // Saved through the user's own link, the file it leads to is replaced and the link stays.
    platform::FolderProblem problem;
    std::string name;
    const platform::HeldFolder folder = platform::HoldFolderOfTarget(target, 0777, name, problem);
    if (!folder) {
        if (problem.error == std::errc::operation_not_permitted) WarnOfOwnFileNotWritten(target, problem);
        return false;
    }
    return !platform::WriteFileBeneath(folder, name, text, name + ".tmp", static_cast<mode_t>(permissions), forWhom);
}

std::string ReadFileText(const std::filesystem::path& path)
{
    std::string text;
    std::error_code error;
    ReadWholeFile(path, text, UINT64_MAX, error);
    return text;
}

FileState ReadExistingFile(const std::filesystem::path& path, std::string& text, uint64_t limit, std::error_code* why)
{
    std::error_code error;
    const FileState state = ReadWholeFile(path, text, limit, error);
    if (why) *why = error;
    return state;
}

FileState ReadIniFile(const std::filesystem::path& path, std::string& text, std::string_view consequence)
{
    std::error_code error;
    platform::FolderProblem problem;
    if (platform::ReadOwnFile(path, kLargestIniFile, text, error, problem)) return FileState::Read;
    if (problem) {
        WarnOfOwnFileLeftOut(problem, consequence);
        return FileState::Refused;
    }
    if (error == std::errc::no_such_file_or_directory) return FileState::Missing;
    WarnWhenTooLarge(path, error);
    return FileState::Unreadable;
}

std::string ReadIniText(const std::filesystem::path& path)
{
    std::string text;
    ReadIniFile(path, text, {});
    return text;
}
