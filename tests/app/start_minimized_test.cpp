// Started minimised, as the log-in entry starts it, the launcher stays where the user can find
// it: in the tray, or on a desktop without one (as every desktop here is) among the windows the
// manager lists, iconified.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "support/desktop_program_test.hpp"
#include "support/running_program.hpp"

namespace {

using testing_support::ReadAll;
using testing_support::RunningProgram;
using testing_support::WaitFor;

// The window's WM_STATE, or -1 while it has none.
long WmState(Display* display, Window window)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, wmState, 0, 1, False, wmState, &type, &format, &count, &after, &data);
    const long state = format == 32 && count == 1 ? static_cast<long>(*reinterpret_cast<unsigned long*>(data)) : -1;
    if (data != nullptr) XFree(data);
    return state;
}

bool NoTray(Display* display)
{
    return XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False)) == None;
}

class StartMinimizedTest : public DesktopProgramTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        UseWindowManager(GetParam() == "none" ? "" : GetParam());
        LayOutDataFolder(testing_support::InvertEffect, "[Games]\r\nCount=0\r\n");
    }
};

// The desktops without a tray: fluxbox and IceWM bring one with their task bars.
std::vector<std::string> Desktops()
{
    std::vector<std::string> desktops = {"none"};
    for (const std::string& name : testing_support::WindowManagerNames())
        if (name != "fluxbox" && name != "icewm") desktops.push_back(name);
    return desktops;
}

INSTANTIATE_TEST_SUITE_P(Desktops, StartMinimizedTest, ::testing::ValuesIn(Desktops()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_P(StartMinimizedTest, WithoutATrayTheLauncherIsAWindowTheUserCanFind)
{
    ASSERT_TRUE(NoTray(display_));
    RunningProgram program(program_, home_, {"--minimized"}, root_.path() / "program.txt", {});
    Window launcher = 0;
    long state = -1;
    // Managers mark the windows they keep iconified; without one, the window is simply shown.
    const bool managed = GetParam() != "none";
    const bool found = WaitFor(
        [&] {
            launcher = testing_support::FindClient(display_, "Corvanta");
            if (launcher == 0) return false;
            state = WmState(display_, launcher);
            XWindowAttributes attributes{};
            return managed ? state == IconicState
                           : XGetWindowAttributes(display_, launcher, &attributes) != 0 &&
                                 attributes.map_state == IsViewable;
        },
        60000);
    EXPECT_TRUE(found) << "the launcher is nowhere to be found (WM_STATE " << state << ")\n"
                       << ReadAll(data_ / "Corvanta.log");
    program.Signal(SIGINT);
    EXPECT_EQ(program.Wait(60000), 0);
}

}  // namespace
