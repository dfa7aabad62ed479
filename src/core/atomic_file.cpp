#include "core/atomic_file.hpp"

#include <cstdint>
#include <system_error>

#include "platform/new_files.hpp"
#include "platform/regular_files.hpp"

namespace {

// A folder, device or pipe in a file's place reads as unreadable: it could be endless. So does a
// link: the program's files are its own, and a link at one's name could lead to anybody's file.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text)
{
    return platform::ReadRegularFile(path, UINT64_MAX, text, platform::LinkAtName::Refuse);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view text, std::filesystem::perms permissions)
{
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    const std::string name = target.filename().string();
    return !platform::WriteFileBeneath(target.parent_path(), name, text, name + ".tmp",
                                       static_cast<mode_t>(permissions));
}

std::string ReadFileText(const std::filesystem::path& path)
{
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

FileState ReadExistingFile(const std::filesystem::path& path, std::string& text)
{
    std::error_code error;
    const std::filesystem::file_status entry = std::filesystem::symlink_status(path, error);
    if (entry.type() == std::filesystem::file_type::not_found) return FileState::Missing;
    return ReadWholeFile(path, text) ? FileState::Read : FileState::Unreadable;
}
