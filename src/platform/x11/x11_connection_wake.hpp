#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace platform::x11 {

// Wakes the main loop's wait for GLFW events when data arrives on another X connection, whose
// events the main thread then reads itself. The watcher never reads the connection: a reply or
// error read on its thread would miss the error trap of the thread that made the request.
//
// It wakes the loop only while armed, from just before the wait until the loop woke: during a
// pass the replies to the loop's own requests arrive on the connection too, and would otherwise
// wake the next wait at once, pass after pass.
class ConnectionWake {
public:
    ConnectionWake() = default;
    ConnectionWake(const ConnectionWake&) = delete;
    ConnectionWake& operator=(const ConnectionWake&) = delete;
    ~ConnectionWake() { Stop(); }

    // Watches the connection's file descriptor, disarmed; false when no thread could be started.
    bool Start(int connectionFd);
    // Before the wait, once the main thread has read the connection dry: data from now on wakes
    // the loop, once.
    void Arm();
    // After the wait: the loop's own requests follow.
    void Disarm();
    void Stop();

private:
    void Watch(int connectionFd);
    void Signal();

    std::thread thread_;
    int control_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    bool armed_ = false;
};

}  // namespace platform::x11
