/*
 * Client side of a Unix stream socket that talks only to a program of an expected user. After
 * Connect succeeds, a caller polls BytesWaiting and passes Read no more than the reported count,
 * so that reading does not wait. The descriptor is the only state: -1 means closed, and the
 * destructor closes whatever is open.
 */
#include "platform/local_socket.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

uint32_t CurrentUserId()
{
    return static_cast<uint32_t>(getuid());
}

std::filesystem::path LocalSocketFolder()
{
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "/tmp";
}

LocalSocket::~LocalSocket()
{
    Close();
}

bool LocalSocket::Connect(const std::filesystem::path& path, uint32_t peerUser)
{
    Close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The path must fit with its terminating zero; a longer one is refused rather than cut to
    // another file's name.
    if (text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return false;
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies the peer's credentials, so the other program cannot misstate its user.
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        getsockopt(socket_, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        static_cast<uint32_t>(peer.uid) != peerUser) {
        Close();
        return false;
    }
    return true;
}

void LocalSocket::Close()
{
    if (socket_ >= 0) close(socket_);
    // Back to -1, so a second Close cannot close a descriptor number that has since been reused.
    socket_ = -1;
}

bool LocalSocket::BytesWaiting(size_t& count) const
{
    count = 0;
    if (socket_ < 0) return false;
    pollfd poller{socket_, POLLIN, 0};
    if (poll(&poller, 1, 0) < 0) return false;
    if (poller.revents & (POLLERR | POLLNVAL)) return false;
    int waiting = 0;
    // Bytes left by a peer that has hung up are still reported; only when they are read does the
    // end count as failure.
    if (ioctl(socket_, FIONREAD, &waiting) != 0 || waiting < 0) return false;
    // Readable with nothing to read is the peer's end of the connection.
    if ((poller.revents & (POLLIN | POLLHUP)) && waiting == 0) return false;
    count = static_cast<size_t>(waiting);
    return true;
}

bool LocalSocket::Read(char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t count = recv(socket_, buffer + done, size - done, 0);
        if (count < 0 && errno == EINTR) continue;
        // 0 is the peer's end of the stream; the buffer may then be partly filled.
        if (count <= 0) return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

bool LocalSocket::Write(std::string_view bytes)
{
    if (socket_ < 0) return false;
    ssize_t count;
    do {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process.
        count = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    } while (count < 0 && errno == EINTR);
    return count >= 0 && static_cast<size_t>(count) == bytes.size();
}

}  // namespace platform
