#pragma once

// The kit drawing into a real window of a GlfwWindowTest: the window, its target and input, and
// the kit's renderer with the Inter faces uploaded.
//
//   KitWindow kit;
//   ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta tray"));
//   ... ui::BeginWindowFrame(kit.input); draw; ImGui::Render(); kit.Present(grey); ...
//   kit.Close();

#include "support/glfw_window_test.hpp"
#include "ui/fonts.hpp"
#include "ui/interface_renderer.hpp"
#include "ui/window_input.hpp"

#include <gtest/gtest.h>

#include <string>

struct KitWindow {
    GLFWwindow* window = nullptr;
    WindowTarget target;
    ui::WindowInput input;
    ui::InterfaceRenderer renderer;

    void Open(int width, int height, const char* title)
    {
        window = testing_support::MakeFixedWindow(width, height, title);
        ASSERT_NE(window, nullptr);
        std::string error;
        testing::internal::CaptureStderr();  // the target logs its present mode
        const bool created = target.Create(window, false, error);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(created) << error;
        ui::AttachWindowInput(input, window);
        ui::LoadFonts(ui::InterRegularFace(), {}, ui::InterSemiBoldFace(), {}, ui::InterBoldFace());
        ASSERT_TRUE(renderer.Init(target.renderPass, 2, error)) << error;
        ASSERT_TRUE(renderer.UploadFonts());
    }

    // The frame ImGui rendered last, over the background; false when the target skipped it.
    bool Present(const VkClearColorValue& background)
    {
        return testing_support::PresentFrame(target, background, [this](VkCommandBuffer commands) {
            renderer.Render(ImGui::GetDrawData(), commands);
        });
    }

    void Close()
    {
        renderer.Shutdown();
        ui::DetachWindowInput(input);
        target.Destroy();
        glfwDestroyWindow(window);
    }
};
