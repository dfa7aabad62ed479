/*
 * Checks what the tray menu shows and what its commands run, with one table of cases per test. The
 * first test builds the menu from a set of callbacks and compares it item by item with the
 * expected list. The second hands each command to RunTrayCommand and lets the callbacks write down
 * which of them ran. Both also pass empty callbacks, as neither building the menu nor running a
 * command may need one to be set.
 */
#include <gtest/gtest.h>

#include "platform/tray_menu.hpp"

#include <string>
#include <vector>

namespace {

using platform::TrayMenuItem;

TEST(TrayMenuTest, ItemsInOrderWithTheDefaultAndACheckMarkThatFollowsTheEffects)
{
    struct Case {
        bool effectsShown;
        std::vector<TrayMenuItem> items;
    };
    const Case cases[] = {
        {false,
         {{"Open Corvanta", platform::TrayCommandOpen, false, true},
          {"Show effects", platform::TrayCommandToggleEffects, false, false},
          {},
          {"Quit", platform::TrayCommandQuit, false, false}}},
        {true,
         {{"Open Corvanta", platform::TrayCommandOpen, false, true},
          {"Show effects", platform::TrayCommandToggleEffects, true, false},
          {},
          {"Quit", platform::TrayCommandQuit, false, false}}},
    };
    for (const Case& item : cases) {
        platform::TrayCallbacks callbacks;
        int asked = 0;
        callbacks.effectsShown = [&] {
            ++asked;
            return item.effectsShown;
        };
        EXPECT_EQ(platform::TrayMenuItems(callbacks), item.items) << item.effectsShown;
        EXPECT_EQ(asked, 1);  // read as the menu opens, not remembered
    }
    // With no callback to ask, the effects item, at index 1, comes unchecked.
    EXPECT_FALSE(platform::TrayMenuItems({})[1].checked);
}

TEST(TrayMenuTest, EachCommandRunsItsOwnCallbackAndNoneRunsNothing)
{
    struct Case {
        platform::TrayCommand command;
        std::string called;
    };
    const Case cases[] = {
        {platform::TrayCommandOpen, "open"},
        {platform::TrayCommandToggleEffects, "toggle"},
        {platform::TrayCommandQuit, "quit"},
        {platform::TrayCommandNone, ""},
    };
    for (const Case& item : cases) {
        // Each callback appends its own word, so a wrong callback, a second call or an extra
        // question such as "shown" all change the string and fail the comparison.
        std::string called;
        platform::TrayCallbacks callbacks;
        callbacks.openLauncher = [&] { called += "open"; };
        callbacks.darkMenus = [&] {
            called += "dark";
            return true;
        };
        callbacks.effectsShown = [&] {
            called += "shown";
            return true;
        };
        callbacks.toggleEffects = [&] { called += "toggle"; };
        callbacks.quit = [&] { called += "quit"; };
        platform::RunTrayCommand(item.command, callbacks);
        EXPECT_EQ(called, item.called) << item.command;
        platform::RunTrayCommand(item.command, {});  // callbacks not set yet
    }
}

}  // namespace
