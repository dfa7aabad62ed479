#include "platform/regular_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace platform {

bool ReadRegularFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes, LinkAtName link)
{
    // Without blocking, opening a pipe that no one writes to returns at once.
    const int fd =
        open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (link == LinkAtName::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0) return false;
    struct stat state {};
    bool ok = fstat(fd, &state) == 0 && S_ISREG(state.st_mode) && static_cast<uint64_t>(state.st_size) <= limit;
    std::string data;
    if (ok) {
        // Sized once up front; the file may still grow or shrink while it is read.
        data.resize(static_cast<size_t>(state.st_size));
        size_t filled = 0;
        for (;;) {
            if (filled == data.size()) {
                if (data.size() >= limit) {
                    // Anything beyond the limit makes the file too large.
                    char extra = 0;
                    const ssize_t more = read(fd, &extra, 1);
                    ok = more == 0;
                    break;
                }
                data.resize(std::min<uint64_t>(limit, data.size() + 65536));
            }
            const ssize_t count = read(fd, data.data() + filled, data.size() - filled);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                ok = count == 0;
                break;
            }
            filled += static_cast<size_t>(count);
        }
        data.resize(filled);
    }
    close(fd);
    if (ok) bytes = std::move(data);
    return ok;
}

}  // namespace platform
