/*
 * Runs a thread that polls an X connection and posts an empty GLFW event when data arrives there
 * while armed. Arm, Disarm and the watcher share armed_ under lock_, and Arm and Stop reach the
 * sleeping watcher by writing to an eventfd. The watcher clears armed_ as it wakes the loop, so
 * one Arm yields at most one wake.
 */
#include "platform/x11/x11_connection_wake.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/crash_handler.hpp"

namespace platform::x11 {

bool ConnectionWake::Start(int connectionFd)
{
    // A repeated Start ends the earlier watcher first, so two never share control_.
    Stop();
    control_ = eventfd(0, EFD_CLOEXEC);
    if (control_ < 0) return false;
    stopping_ = false;
    armed_ = false;
    try {
        thread_ = std::thread([this, connectionFd] { Watch(connectionFd); });
    } catch (...) {
        close(control_);
        control_ = -1;
        return false;
    }
    return true;
}

void ConnectionWake::Signal()
{
    if (control_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(control_, &one, sizeof one);
}

void ConnectionWake::Arm()
{
    {
        std::lock_guard guard(lock_);
        if (armed_) return;
        armed_ = true;
    }
    // The watcher looks at the connection again.
    Signal();
}

void ConnectionWake::Disarm()
{
    // The watcher finds out when it next wakes; until then it wakes nobody.
    std::lock_guard guard(lock_);
    armed_ = false;
}

void ConnectionWake::Stop()
{
    if (thread_.joinable()) {
        // Set before the signal, so the watcher it wakes sees true and returns. The join comes
        // before control_ is closed, since the watcher polls it until then.
        stopping_ = true;
        Signal();
        thread_.join();
    }
    if (control_ >= 0) close(control_);
    control_ = -1;
}

void ConnectionWake::Watch(int connectionFd)
{
    ThreadSignalStack stack;
    for (;;) {
        bool armed = false;
        {
            std::lock_guard guard(lock_);
            armed = armed_;
        }
        // Unarmed, the connection is left out: a broken one would report itself without end.
        pollfd sources[2] = {{control_, POLLIN, 0}, {armed ? connectionFd : -1, POLLIN, 0}};
        if (poll(sources, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if ((sources[0].revents & POLLIN) != 0) {
            uint64_t count = 0;
            // Reading resets the eventfd's counter to zero; otherwise poll would return at once
            // for ever.
            [[maybe_unused]] const ssize_t got = read(control_, &count, sizeof count);
            if (stopping_) return;
            continue;
        }
        if (sources[1].revents == 0) continue;
        bool wake = false;
        {
            std::lock_guard guard(lock_);
            // Looked at again, since Disarm may have run while poll waited.
            wake = armed_;
            armed_ = false;
        }
        if (wake) glfwPostEmptyEvent();
    }
}

}  // namespace platform::x11
