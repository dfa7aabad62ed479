#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests: one thread per connection, one request per
// connection, answers made by a handler. Responses can be slow or lie about their length.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/loopback_listener.hpp"

namespace testing_support {

struct HttpReply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // The Content-Length sent: the body's size by default, none when nullopt is wanted.
    std::optional<uint64_t> length;
    bool sendLength = true;
    std::chrono::milliseconds delay{0};  // before the body
    size_t chunkSize = 0;                // 0: all at once; else one chunk per chunkDelay
    std::chrono::milliseconds chunkDelay{0};
    // Sends this many bytes of the body, then holds the rest back until the client hangs up or
    // the server stops: a download that is surely under way whenever a test looks.
    std::optional<size_t> holdAfter;
};

inline HttpReply Reply(int status, std::string body,
                       std::vector<std::pair<std::string, std::string>> headers = {})
{
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}

struct HttpRequestSeen {
    std::string path;
    std::string head;  // the request line and headers as received
};

class LocalHttpServer {
public:
    using Handler = std::function<HttpReply(const std::string& path)>;

    explicit LocalHttpServer(Handler handler) : handler_(std::move(handler)) {}

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(Port()) + path;
    }

    int Port() const { return listener_.Port(); }

    std::vector<HttpRequestSeen> Requests() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return requests_;
    }

private:
    bool Send(int connection, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t count = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                return false;
            sent += static_cast<size_t>(count);
        }
        return true;
    }

    void Serve(int connection)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && !listener_.Stopping()) {
            pollfd poller{connection, POLLIN, 0};
            if (poll(&poller, 1, 20) <= 0)
                continue;
            ssize_t count = recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            head.append(buffer, static_cast<size_t>(count));
        }
        size_t pathStart = head.find(' ');
        size_t pathEnd = head.find(' ', pathStart + 1);
        std::string path = pathStart == std::string::npos ? "" : head.substr(pathStart + 1, pathEnd - pathStart - 1);
        {
            std::lock_guard<std::mutex> guard(mutex_);
            requests_.push_back({path, head});
        }
        HttpReply reply = handler_(path);
        std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " Answer\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers)
            text += name + ": " + value + "\r\n";
        if (reply.sendLength)
            text += "Content-Length: " + std::to_string(reply.length.value_or(reply.body.size())) + "\r\n";
        text += "\r\n";
        if (Send(connection, text))
            SendBody(connection, reply);
        close(connection);
    }

    void SendBody(int connection, const HttpReply& reply)
    {
        auto start = std::chrono::steady_clock::now();
        while (!listener_.Stopping() && std::chrono::steady_clock::now() - start < reply.delay)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (reply.holdAfter) {
            if (Send(connection, reply.body.substr(0, *reply.holdAfter))) HoldUntilHungUp(connection);
            return;
        }
        if (reply.chunkSize == 0) {
            Send(connection, reply.body);
            return;
        }
        for (size_t at = 0; at < reply.body.size() && !listener_.Stopping(); at += reply.chunkSize) {
            if (!Send(connection, reply.body.substr(at, reply.chunkSize)))
                return;
            std::this_thread::sleep_for(reply.chunkDelay);
        }
    }

    void HoldUntilHungUp(int connection)
    {
        char buffer[4096];
        while (!listener_.Stopping()) {
            pollfd poller{connection, POLLIN, 0};
            if (poll(&poller, 1, 20) <= 0)
                continue;
            if (recv(connection, buffer, sizeof buffer, 0) <= 0)
                return;
        }
    }

    Handler handler_;
    mutable std::mutex mutex_;
    std::vector<HttpRequestSeen> requests_;
    // Last, so that it starts serving after the rest is made and stops before the rest goes.
    LoopbackListener listener_{[this](int connection) { Serve(connection); }};
};

}  // namespace testing_support
