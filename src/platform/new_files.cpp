#include "platform/new_files.hpp"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/random_bytes.hpp"
#include "platform/regular_files.hpp"

namespace platform {

namespace {

constexpr uint64_t MaxCopiedBytes = 64u << 20;

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

std::filesystem::path TemporarySibling(const std::filesystem::path& path)
{
    unsigned char random[6] = {};
    RandomBytes(random, sizeof random);
    std::string suffix;
    for (unsigned char byte : random) suffix += "0123456789abcdef"[byte & 15];
    return path.parent_path() / ("." + path.filename().string() + "." + suffix + ".tmp");
}

std::error_code WriteAll(int file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(file, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    struct stat first{}, second{};
    return lstat(a.c_str(), &first) == 0 && lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

std::error_code CreateFileExclusively(const std::filesystem::path& path, std::string_view bytes)
{
    const std::filesystem::path temporary = TemporarySibling(path);
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0) return LastError();
    std::error_code error = WriteAll(file, bytes);
    if (!error && fsync(file) != 0) error = LastError();
    if (close(file) != 0 && !error) error = LastError();
    // link() never replaces: it fails when the name is taken.
    if (!error && link(temporary.c_str(), path.c_str()) != 0) error = LastError();
    unlink(temporary.c_str());
    return error;
}

std::error_code CopyFileExclusively(const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::string bytes;
    if (!ReadRegularFile(source, MaxCopiedBytes, bytes)) return std::make_error_code(std::errc::io_error);
    return CreateFileExclusively(target, bytes);
}

std::error_code RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno == EEXIST && SameFile(from, to)) {
        // A change of letter case on a file system that ignores it.
        if (rename(from.c_str(), to.c_str()) == 0) return {};
        return LastError();
    }
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    // A file system without the flag: a file moves by link and unlink, which never replaces.
    struct stat state{};
    if (lstat(from.c_str(), &state) != 0) return LastError();
    if (!S_ISDIR(state.st_mode)) {
        if (link(from.c_str(), to.c_str()) != 0) return LastError();
        unlink(from.c_str());
        return {};
    }
    if (lstat(to.c_str(), &state) == 0) return std::make_error_code(std::errc::file_exists);
    if (rename(from.c_str(), to.c_str()) != 0) return LastError();
    return {};
}

}  // namespace platform
