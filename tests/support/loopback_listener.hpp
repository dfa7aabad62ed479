#pragma once

// The listening half of the test servers: a TCP socket on 127.0.0.1 with a port of its own,
// each connection served on a thread of its own until Stop, which waits for them all.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

class LoopbackListener {
public:
    using Serve = std::function<void(int connection)>;

    // serve owns the connection and closes it.
    explicit LoopbackListener(Serve serve) : serve_(std::move(serve))
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 64);
        socklen_t size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackListener() { Stop(); }

    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // The owner calls this before it frees what serve uses.
    void Stop()
    {
        if (listener_ < 0) return;
        stop_ = true;
        acceptor_.join();
        for (auto& worker : workers_)
            worker.join();
        close(listener_);
        listener_ = -1;
    }

    int Port() const { return port_; }
    // Set once Stop began: a connection still being served should end soon.
    bool Stopping() const { return stop_; }

private:
    void AcceptLoop()
    {
        while (!stop_) {
            pollfd poller{listener_, POLLIN, 0};
            if (poll(&poller, 1, 20) <= 0)
                continue;
            int connection = accept(listener_, nullptr, nullptr);
            if (connection >= 0)
                workers_.emplace_back([this, connection] { serve_(connection); });
        }
    }

    Serve serve_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};

}  // namespace testing_support
