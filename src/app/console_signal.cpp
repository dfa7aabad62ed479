#include "app/console_signal.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <atomic>
#include <mutex>

#include "platform/desktop_services.hpp"
#include "platform/stop_signals.hpp"

namespace {

std::atomic<int> receivedSignal{0};

// Shared by the main thread and the signal thread, which runs the handler.
struct ConsoleCloseState {
    std::mutex lock;
    GLFWwindow* window = nullptr;
    bool closeRequested = false;  // never cleared
};

// Never destroyed: the signal thread may still run the handler while the process exits.
ConsoleCloseState& CloseState()
{
    static ConsoleCloseState* state = new ConsoleCloseState;
    return *state;
}

void CloseWindow(GLFWwindow* window)
{
    glfwSetWindowShouldClose(window, GLFW_TRUE);
    glfwPostEmptyEvent();
}

}  // namespace

int ReceivedSignal()
{
    return receivedSignal;
}

void InstallConsoleSignalHandler()
{
    // Every kind of request counts as the interrupt, so a stopped run always exits with 130.
    platform::SetConsoleStopHandler([](int) {
        receivedSignal = 2;
        platform::CloseErrorBoxes();
        ConsoleCloseState& state = CloseState();
        std::lock_guard lock(state.lock);
        state.closeRequested = true;
        if (state.window != nullptr) CloseWindow(state.window);
    });
}

void RegisterConsoleCloseWindow(GLFWwindow* window)
{
    ConsoleCloseState& state = CloseState();
    std::lock_guard lock(state.lock);
    state.window = window;
    if (window != nullptr && state.closeRequested) CloseWindow(window);
}
