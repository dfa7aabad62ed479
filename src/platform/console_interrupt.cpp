/*
 * Keeps one handler in an atomic pointer and calls it from OnSignal, which SIGINT, SIGTERM and
 * SIGHUP all reach.
 */
#include "platform/console_interrupt.hpp"

#include <atomic>
#include <csignal>

namespace platform {

namespace {

std::atomic<ConsoleInterruptHandler> installedHandler{nullptr};
static_assert(std::atomic<ConsoleInterruptHandler>::is_always_lock_free, "read from a signal handler");

void OnSignal(int)
{
    if (ConsoleInterruptHandler handler = installedHandler.load())
        handler();
}

}  // namespace

void InstallConsoleInterruptHandler(ConsoleInterruptHandler handler)
{
    // Stored before the signals are routed, so that the first one already finds its handler.
    installedHandler = handler;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

}  // namespace platform
