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
    Stop();
    control_ = eventfd(0, EFD_CLOEXEC);
    if (control_ < 0) return false;
    stopping_ = false;
    try {
        thread_ = std::thread([this, connectionFd] { Watch(connectionFd); });
    } catch (...) {
        close(control_);
        control_ = -1;
        return false;
    }
    return true;
}

void ConnectionWake::Rearm()
{
    if (control_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(control_, &one, sizeof one);
}

void ConnectionWake::Stop()
{
    if (thread_.joinable()) {
        stopping_ = true;
        Rearm();
        thread_.join();
    }
    if (control_ >= 0) close(control_);
    control_ = -1;
}

void ConnectionWake::Watch(int connectionFd)
{
    ThreadSignalStack stack;
    bool armed = true;
    for (;;) {
        pollfd sources[2] = {{control_, POLLIN, 0}, {connectionFd, static_cast<short>(armed ? POLLIN : 0), 0}};
        if (poll(sources, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if ((sources[0].revents & POLLIN) != 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = read(control_, &count, sizeof count);
            if (stopping_) return;
            armed = true;
            continue;
        }
        if (armed && sources[1].revents != 0) {
            glfwPostEmptyEvent();
            armed = false;
        }
    }
}

}  // namespace platform::x11
