/*
 * Moves the body into a new thread; an exception that leaves the body ends the program.
 */
#include "online/detached_thread.hpp"

#include "platform/crash_handler.hpp"

#include <thread>
#include <utility>

void StartDetachedThread(std::function<void()> body)
{
    std::thread([body = std::move(body)] {
        platform::ThreadSignalStack signalStack;
        body();
    }).detach();
}
