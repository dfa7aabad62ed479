#pragma once

// A Discord client of the test's own: it listens on a local socket where the presence looks for
// Discord and reads and writes IPC frames on the one connection it accepts.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "online/discord_frames.hpp"

namespace online_test {

class FakeDiscord {
public:
    explicit FakeDiscord(std::filesystem::path path) : path_(std::move(path))
    {
        std::filesystem::remove(path_);
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 4);
    }
    ~FakeDiscord()
    {
        if (client_ >= 0)
            close(client_);
        close(listener_);
        std::filesystem::remove(path_);
    }
    FakeDiscord(const FakeDiscord&) = delete;
    FakeDiscord& operator=(const FakeDiscord&) = delete;

    // Takes the next connection; false when none came in time.
    bool Accept(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        if (!Readable(listener_, limit))
            return false;
        if (client_ >= 0)
            close(client_);
        client_ = accept(listener_, nullptr, nullptr);
        return client_ >= 0;
    }

    // Exactly count bytes; false when the peer closed or they did not come in time.
    bool ReadRaw(size_t count, std::string& bytes, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        bytes.clear();
        char buffer[65536];
        while (bytes.size() < count) {
            if (!Readable(client_, limit))
                return false;
            ssize_t got = recv(client_, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
            if (got <= 0)
                return false;
            bytes.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }

    bool ReadFrame(uint32_t& opcode, std::string& payload, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::string header;
        if (!ReadRaw(8, header, limit))
            return false;
        opcode = FrameWord(header, 0);
        return ReadRaw(FrameWord(header, 4), payload, limit);
    }

    void SendRaw(const std::string& bytes) { send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void Send(uint32_t opcode, const std::string& payload) { SendRaw(EncodeFrame(opcode, payload)); }

    // Whether the presence closed the connection (everything it sent before is dropped).
    bool PeerClosed(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        char buffer[4096];
        while (Readable(client_, limit)) {
            ssize_t got = recv(client_, buffer, sizeof buffer, 0);
            if (got <= 0)
                return got == 0;
        }
        return false;
    }

private:
    static bool Readable(int socket, std::chrono::milliseconds limit)
    {
        pollfd poller{socket, POLLIN, 0};
        return poll(&poller, 1, static_cast<int>(limit.count())) > 0;
    }

    std::filesystem::path path_;
    int listener_ = -1;
    int client_ = -1;
};

}  // namespace online_test
