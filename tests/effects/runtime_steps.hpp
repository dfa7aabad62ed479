#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/gpu/vulkan_context.hpp"
#include "effects/runtime.hpp"

// What the tests do with a runtime as the program would: update it, render a frame.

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

// Renders the picture as one shown frame and reads the output back.
inline std::vector<uint8_t> RenderFrame(fx::Runtime& runtime, const fx::InputPicture& picture)
{
    const VkCommandBuffer commands = gVulkan.BeginOneShot();
    EXPECT_NE(commands, VK_NULL_HANDLE);
    if (!commands) return {};
    runtime.SetInput(commands, picture, true);
    runtime.Render(commands, true);
    EXPECT_TRUE(gVulkan.SubmitOneShot(commands));
    return runtime.ReadOutput();
}
