#include "app/console_signal.hpp"

#include "platform/stop_signals.hpp"

#include <atomic>

namespace {

std::atomic<int> receivedSignal{0};

}  // namespace

int ReceivedSignal()
{
    return receivedSignal;
}

void InstallConsoleSignalHandler()
{
    // Every kind of request counts as the interrupt, so a stopped run always exits with 130.
    platform::SetConsoleStopHandler([](int) { receivedSignal = 2; });
}
