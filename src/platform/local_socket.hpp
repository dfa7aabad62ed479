#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform {

uint32_t CurrentUserId();

// Where per-user programs place their sockets: the first of $XDG_RUNTIME_DIR, $TMPDIR, $TMP and
// $TEMP that is set and not empty, else /tmp.
std::filesystem::path LocalSocketFolder();

// A client connection to a local (Unix stream) socket of another program of the same user.
class LocalSocket {
public:
    LocalSocket() = default;
    ~LocalSocket();
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    // Connects to the socket file. False when nothing listens there, or when the program behind
    // it runs as another user than peerUser: the connection is then dropped at once, since
    // anyone can make a socket file in a shared folder.
    bool Connect(const std::filesystem::path& path, uint32_t peerUser);
    bool IsOpen() const { return socket_ >= 0; }
    void Close();
    // How many received bytes wait to be read; false when the connection failed or the peer
    // closed it. Never blocks.
    bool BytesWaiting(size_t& count) const;
    // Reads exactly size bytes, which BytesWaiting reported as waiting.
    bool Read(char* buffer, size_t size);
    // Hands all bytes to the system in one call; false unless every byte went.
    bool Write(std::string_view bytes);

private:
    int socket_ = -1;
};

}  // namespace platform
