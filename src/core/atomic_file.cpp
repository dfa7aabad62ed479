#include "core/atomic_file.hpp"

#include <cstdint>
#include <system_error>

#include "core/log.hpp"
#include "platform/new_files.hpp"
#include "platform/regular_files.hpp"

namespace {

// A folder, device or pipe in a file's place reads as unreadable: it could be endless. So does a
// link: the program's files are its own, and a link at one's name could lead to anybody's file.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text, uint64_t limit)
{
    return platform::ReadRegularFile(path, limit, text, platform::LinkAtName::Refuse);
}

// Tells why an INI file was not read when its size is the reason.
void WarnWhenTooLarge(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) return;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size <= kLargestIniFile) return;
    Log(LogWarning,
        "Could not read %s: it is larger than the %llu MB that Corvanta reads of a settings or preset file, so "
        "it was left as it is.",
        path.string().c_str(), static_cast<unsigned long long>(kLargestIniFile >> 20));
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view text, std::filesystem::perms permissions)
{
    std::error_code error;
    platform::FolderProblem problem;
    const platform::HeldFolder folder = platform::MakeFolderOf(target, 0777, error, &problem);
    if (!folder) {
        if (error == std::errc::operation_not_permitted)
            Log(LogWarning, "Corvanta does not write %s: %s.", target.string().c_str(), problem.Text().c_str());
        return false;
    }
    const std::string name = target.filename().string();
    return !platform::WriteFileBeneath(folder, name, text, name + ".tmp", static_cast<mode_t>(permissions));
}

std::string ReadFileText(const std::filesystem::path& path)
{
    std::string text;
    ReadWholeFile(path, text, UINT64_MAX);
    return text;
}

FileState ReadExistingFile(const std::filesystem::path& path, std::string& text, uint64_t limit)
{
    std::error_code error;
    const std::filesystem::file_status entry = std::filesystem::symlink_status(path, error);
    if (entry.type() == std::filesystem::file_type::not_found) return FileState::Missing;
    return ReadWholeFile(path, text, limit) ? FileState::Read : FileState::Unreadable;
}

FileState ReadIniFile(const std::filesystem::path& path, std::string& text)
{
    const FileState state = ReadExistingFile(path, text, kLargestIniFile);
    if (state == FileState::Unreadable) WarnWhenTooLarge(path);
    return state;
}

std::string ReadIniText(const std::filesystem::path& path)
{
    std::string text;
    ReadIniFile(path, text);
    return text;
}
