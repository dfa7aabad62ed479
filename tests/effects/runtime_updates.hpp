#pragma once

#include <chrono>
#include <thread>

#include "effects/runtime.hpp"

// Updates the runtime as the program does each frame, first at once and then every 20 ms while
// waiting() holds. The guard only ends a load that never ends; it is no measure of speed.
template <typename Waiting>
void UpdateWhile(fx::Runtime& runtime, Waiting waiting, std::chrono::seconds guard)
{
    const auto deadline = std::chrono::steady_clock::now() + guard;
    runtime.Update();
    while (waiting() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        runtime.Update();
    }
}
