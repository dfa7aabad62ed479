#include "app/console_signal.hpp"

#include "platform/console_interrupt.hpp"

#include <atomic>

namespace {

std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void OnConsoleInterrupt()
{
    // Every kind of request counts as the interrupt, so a stopped run always exits with 130.
    receivedSignal = 2;
}

}  // namespace

int ReceivedSignal()
{
    return receivedSignal;
}

void InstallConsoleSignalHandler()
{
    platform::InstallConsoleInterruptHandler(OnConsoleInterrupt);
}
