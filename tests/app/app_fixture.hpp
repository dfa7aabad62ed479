#pragma once

// The real App over a scripted desktop, a simulated clock and a temporary data folder: no
// display, graphics card or platform layer is started.

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/fake_desktop.hpp"
#include "core/temp_folder.hpp"

class AppTest : public ::testing::Test {
protected:
    static inline double simulatedNow = 100;
    static double SimulatedClock() { return simulatedNow; }

    AppFolders Folders() const
    {
        AppFolders folders;
        folders.dataFolder = data.path();
        folders.settings = {data.path(), data.path()};
        folders.presetsRoot = data.path() / "presets";
        folders.screenshots = data.path() / "Screenshots";
        return folders;
    }

    TempFolder data;
    FakeDesktop desktop;
    App app{desktop, Folders(), SimulatedClock};
};
