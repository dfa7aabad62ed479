#pragma once

// A fixture for running the program as a user does: one Xvfb with a window manager (jwm unless a
// test asks for another) serves the suite, and each test gets a data folder of its own with
// a copy of the program and an Invert preset that the program starts with.

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/temp_folder.hpp"
#include "support/test_files.hpp"
#include "support/window_frames.hpp"
#include "support/window_manager.hpp"
#include "support/xvfb_display.hpp"

class DesktopProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartDisplay("jwm"); }
    static void TearDownTestSuite()
    {
        manager_.reset();
        if (display_ != nullptr) XCloseDisplay(display_);
        display_ = nullptr;
        xvfb_.reset();
    }

    // Gives the suite a new display with the named window manager (none for an empty name), when
    // another one runs on the present one: nothing that one manager did to the windows carries
    // over to the next.
    static void UseWindowManager(const std::string& name)
    {
        if (manager_ != nullptr && manager_->Name() == name) return;
        TearDownTestSuite();
        suiteError_.clear();
        StartDisplay(name);
        ASSERT_EQ(suiteError_, "");
    }

    // The data folder with the program, the effect as Invert.fx after the full-screen triangle,
    // the preset "presets/Invert.ini" chosen in the settings, and the games list.
    void LayOutDataFolder(const std::string& invertEffect, const std::string& gamesList)
    {
        ASSERT_EQ(suiteError_, "");
        std::filesystem::create_directories(data_);
        std::filesystem::copy_file(CORVANTA_BINARY_DIR "/corvanta", program_);
        testing_support::WriteFile(data_ / "lumivane-shaders" / "Shaders" / "Invert.fx",
                                   testing_support::FullscreenVS + invertEffect);
        testing_support::WriteFile(data_ / "presets" / "Invert.ini", "Techniques=Invert@Invert.fx\n");
        testing_support::WriteFile(data_ / "Corvanta.ini", "[GENERAL]\r\nPresetPath=presets/Invert.ini\r\n");
        testing_support::WriteFile(data_ / "games.ini", gamesList);
    }

    static void StartDisplay(const std::string& windowManager)
    {
        xvfb_ = std::make_unique<XvfbDisplay>();
        if (!xvfb_->Start(suiteError_)) return;
        display_ = XOpenDisplay(nullptr);
        testing_support::ToleratePassingWindows();
        manager_ = std::make_unique<testing_support::WindowManager>();
        if (display_ == nullptr || (!windowManager.empty() && !manager_->Start(display_, windowManager)))
            suiteError_ = windowManager + " did not start";
    }

    // Ends the suite's X server with the signal, as the end of a desktop session does; the window
    // manager and this test's own connection go first.
    static void EndDisplay(int signal)
    {
        manager_.reset();
        if (display_ != nullptr) XCloseDisplay(display_);
        display_ = nullptr;
        xvfb_->Stop(signal);
    }

    static inline std::unique_ptr<XvfbDisplay> xvfb_;
    static inline std::unique_ptr<testing_support::WindowManager> manager_;
    static inline Display* display_ = nullptr;
    static inline std::string suiteError_;

    TempFolder root_;
    const std::filesystem::path home_ = root_.path();
    const std::filesystem::path data_ = root_.path() / "Corvanta";
    const std::filesystem::path program_ = data_ / "corvanta";
};
