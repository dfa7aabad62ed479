/*
 * Creates folders and files below a given folder through descriptors, so that each step is
 * relative to a folder already open and not to a path that could change meanwhile.
 * OpenFolderBeneath walks down and hands back the last folder's descriptor, which the caller must
 * close. ReplaceFileBeneath builds on it: it fills a temporary file in that folder and renames it
 * into place, so readers see the old file or the complete new one. Writing bytes and copying a
 * file differ only in the writer they pass to it.
 */
#include "platform/files_beneath.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace platform {

namespace {

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd >= 0) close(fd);
    }
};

bool IsLinkAt(int folder, const std::string& name)
{
    struct stat state {};
    return fstatat(folder, name.c_str(), &state, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(state.st_mode);
}

// Opens the folder at the relative path, element by element, making missing ones; -1 with the
// error set when an element is a link, "..", or cannot be made or opened.
int OpenFolderBeneath(const std::filesystem::path& folder, const std::filesystem::path& relative,
                      std::error_code& error)
{
    int current = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0) {
        error = LastError();
        return -1;
    }
    for (const std::filesystem::path& element : relative) {
        const std::string name = element.string();
        // Skipping "/" keeps an absolute path below the folder: "/a/b" walks "/", "a", "b" and
        // ends at a/b beneath it. A trailing slash gives an empty element.
        if (name.empty() || name == "." || name == "/") continue;
        // The guard takes over the descriptor, so each way out of this pass closes it; current is
        // reset so that it has one owner.
        Descriptor parent(current);
        current = -1;
        if (name == "..") {
            error = std::make_error_code(std::errc::invalid_argument);
            return -1;
        }
        // EEXIST also covers a file or a link of that name; the open below tells them from a
        // folder.
        if (mkdirat(parent.fd, name.c_str(), 0777) != 0 && errno != EEXIST) {
            error = LastError();
            return -1;
        }
        current = openat(parent.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (current < 0) {
            // With O_DIRECTORY and O_NOFOLLOW together, Linux reports a link as ENOTDIR, just like
            // a plain file, so the entry itself is looked at to tell them apart.
            error = IsLinkAt(parent.fd, name) ? kLinkBeneath : LastError();
            return -1;
        }
    }
    return current;
}

// write may take fewer bytes than asked, so the rest is offered again until none is left. Size 0
// succeeds at once, which makes an empty file.
bool WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Fills a new file through the writer, then renames it over the name in the folder, which
// replaces a link or file of that name instead of writing through it.
template <typename Writer>
std::error_code ReplaceFileBeneath(const std::filesystem::path& folder, const std::filesystem::path& relative,
                                   Writer writeTo)
{
    std::error_code error;
    const std::string name = relative.filename().string();
    if (name.empty() || name == "." || name == "..") return std::make_error_code(std::errc::invalid_argument);
    Descriptor parent(OpenFolderBeneath(folder, relative.parent_path(), error));
    if (parent.fd < 0) return error;

    static std::atomic<unsigned> counter{0};
    // The process id separates processes and the counter separates calls within one: process 4120
    // makes names ending in 4120-0.tmp, then 4120-1.tmp. If a name is taken all the same, O_EXCL
    // makes the open fail with EEXIST.
    const std::string temporary = ".corvanta-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
    const int file = openat(parent.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0) return LastError();
    // Cleared so that a writer failing without an errno, such as on a write of 0 bytes, gives
    // io_error and not a stale code.
    errno = 0;
    bool ok = writeTo(file);
    if (!ok) error = errno != 0 ? LastError() : std::make_error_code(std::errc::io_error);
    // Some file systems report a failed write only at close, so this must pass before the rename.
    // An earlier error is kept.
    if (close(file) != 0 && ok) {
        ok = false;
        error = LastError();
    }
    // Both names lie in the same open folder, hence on one file system, where a rename replaces
    // the target in one step.
    if (ok && renameat(parent.fd, temporary.c_str(), parent.fd, name.c_str()) != 0) {
        ok = false;
        error = LastError();
    }
    if (!ok) unlinkat(parent.fd, temporary.c_str(), 0);
    return error;
}

}  // namespace

std::error_code MakeFoldersBeneath(const std::filesystem::path& folder, const std::filesystem::path& relative)
{
    std::error_code error;
    Descriptor made(OpenFolderBeneath(folder, relative, error));
    return error;
}

std::error_code WriteFileBeneath(const std::filesystem::path& folder, const std::filesystem::path& relative,
                                 std::string_view bytes)
{
    return ReplaceFileBeneath(folder, relative, [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

std::error_code CopyFileBeneath(const std::filesystem::path& source, const std::filesystem::path& folder,
                                const std::filesystem::path& relative)
{
    // Opened before anything is made at the target, so a bad source leaves no trace there.
    // O_NONBLOCK keeps a named pipe from blocking the open before the type check, which uses the
    // same descriptor that is then read.
    Descriptor input(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat state {};
    if (input.fd < 0 || fstat(input.fd, &state) != 0) return LastError();
    if (!S_ISREG(state.st_mode)) return std::make_error_code(std::errc::not_supported);
    return ReplaceFileBeneath(folder, relative, [&](int fd) {
        char buffer[65536];
        for (;;) {
            const ssize_t count = read(input.fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            // A count of 0 is the end of the file and means success. A 150000-byte file can arrive
            // as 65536, 65536 and 18928 bytes, then 0.
            if (count <= 0) return count == 0;
            if (!WriteAll(fd, buffer, static_cast<size_t>(count))) return false;
        }
    });
}

}  // namespace platform
