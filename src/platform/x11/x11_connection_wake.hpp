#pragma once

#include <atomic>
#include <thread>

namespace platform::x11 {

// Wakes the main loop's wait for GLFW events when data arrives on another X connection, whose
// events the main thread then reads itself. The watcher never reads the connection: a reply or
// error read on its thread would miss the error trap of the thread that made the request.
class ConnectionWake {
public:
    ConnectionWake() = default;
    ConnectionWake(const ConnectionWake&) = delete;
    ConnectionWake& operator=(const ConnectionWake&) = delete;
    ~ConnectionWake() { Stop(); }

    // Watches the connection's file descriptor; false when no thread could be started.
    bool Start(int connectionFd);
    // After each wake the watcher waits until the main thread has read the connection dry and
    // says so here, so that unread data does not wake the loop again and again.
    void Rearm();
    void Stop();

private:
    void Watch(int connectionFd);

    std::thread thread_;
    int control_ = -1;
    std::atomic<bool> stopping_{false};
};

}  // namespace platform::x11
