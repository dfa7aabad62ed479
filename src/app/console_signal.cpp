#include "app/console_signal.hpp"

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void OnConsoleSignal(int)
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
    struct sigaction action {};
    action.sa_handler = OnConsoleSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}
