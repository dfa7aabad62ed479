#include "core/atomic_file.hpp"

#include <cstdint>
#include <cstdio>
#include <system_error>

#include "platform/file_sync.hpp"
#include "platform/regular_files.hpp"

namespace {

// A folder, device or pipe in a file's place reads as unreadable: it could be endless.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text) {
    return platform::ReadRegularFile(path, UINT64_MAX, text);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view text) {
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::path temporary = target;
    temporary += ".tmp";

    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Committed before the move, so that a crash right after it cannot leave an empty target.
    const bool committed = written && platform::CommitFileToDisk(file);
    const bool closed = std::fclose(file) == 0;
    if (committed && closed) std::filesystem::rename(temporary, target, error);
    if (!committed || !closed || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

std::string ReadFileText(const std::filesystem::path& path) {
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

FileState ReadExistingFile(const std::filesystem::path& path, std::string& text) {
    std::error_code error;
    const std::filesystem::file_status entry = std::filesystem::symlink_status(path, error);
    if (entry.type() == std::filesystem::file_type::not_found) return FileState::Missing;
    return ReadWholeFile(path, text) ? FileState::Read : FileState::Unreadable;
}
