/*
 * Checks which windows are offered for capture, in what order, and how windows are tied to
 * processes, without a real desktop. A scripted window system answers from a map of handles to
 * facts, and the tests change that map between calls to play windows that close or change owner.
 * The single-window filter is tested on bare facts, the listing and process questions through the
 * scripted system.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/windows/window_system.hpp"

namespace {

using platform::WindowFacts;
using platform::WindowHandle;

constexpr uint32_t kOwnProcess = 10;

// Facts that pass the whole filter as long as the process is not kOwnProcess and the title is not
// empty. Tests start from these and change one thing, so a rejection has one possible cause.
WindowFacts Capturable(uint32_t process, const std::string& title)
{
    WindowFacts facts;
    facts.processId = process;
    facts.visible = true;
    facts.clientWidth = 640;
    facts.clientHeight = 360;
    facts.title = title;
    return facts;
}

// Windows and the active one as a script says; a handle not in the script is no window.
class ScriptedWindows : public platform::WindowSystem {
public:
    // The map is ordered, so TopLevelWindows gives the handles in ascending order whatever order a
    // test adds them in.
    std::map<WindowHandle, WindowFacts> windows;
    // No script here uses handle 0, so the initial value stands for no active window.
    WindowHandle active = 0;

    std::vector<WindowHandle> TopLevelWindows() override
    {
        std::vector<WindowHandle> handles;
        for (const auto& [handle, facts] : windows) handles.push_back(handle);
        return handles;
    }
    std::optional<WindowFacts> Facts(WindowHandle handle) override
    {
        const auto found = windows.find(handle);
        if (found == windows.end()) return std::nullopt;
        return found->second;
    }
    WindowHandle ActiveWindow() override { return active; }
    uint32_t OwnProcessId() override { return kOwnProcess; }
};

TEST(WindowFilter, LeavesOutEveryWindowThatFailsOneCheck)
{
    struct Case {
        const char* what;
        void (*spoil)(WindowFacts&);
    };
    const Case cases[] = {
        {"no process", [](WindowFacts& f) { f.processId.reset(); }},
        {"this program's own", [](WindowFacts& f) { f.processId = kOwnProcess; }},
        {"not visible", [](WindowFacts& f) { f.visible = false; }},
        {"an owned dialog", [](WindowFacts& f) { f.owned = true; }},
        {"a tool window", [](WindowFacts& f) { f.toolWindow = true; }},
        {"on another desktop", [](WindowFacts& f) { f.cloaked = true; }},
        {"no client width", [](WindowFacts& f) { f.clientWidth = 0; }},
        {"no client height", [](WindowFacts& f) { f.clientHeight = 0; }},
        {"an empty title", [](WindowFacts& f) { f.title.clear(); }},
    };
    for (const Case& c : cases) {
        // Fresh facts for each case, so that one spoiled field does not carry over into the next.
        WindowFacts facts = Capturable(77, "Game");
        c.spoil(facts);
        EXPECT_FALSE(platform::CapturableWindow(5, facts, kOwnProcess)) << c.what;
    }
    // The same facts unspoiled must pass, or the rejections above would prove nothing.
    const std::optional<platform::Window> window = platform::CapturableWindow(5, Capturable(77, "Game"), kOwnProcess);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->handle, 5u);
    EXPECT_EQ(window->title, "Game");
    EXPECT_EQ(window->processId, 77u);
}

TEST(WindowFilter, ListsCapturableWindowsByTitleWithAsciiCaseFolded)
{
    // Handle order is zebra, Banana, apple, so the expected list can only come from sorting by
    // title.
    ScriptedWindows system;
    system.windows[1] = Capturable(21, "zebra");
    system.windows[2] = Capturable(22, "Banana");
    system.windows[3] = Capturable(23, "apple");
    system.windows[4] = Capturable(24, "\xC3\x89tude");  // bytes above ASCII sort after letters
    system.windows[5] = Capturable(25, "[Brackets]");    // '[' lies between 'Z' and 'a': letters fold to lower case
    system.windows[6] = Capturable(kOwnProcess, "Corvanta");
    system.windows[7] = Capturable(27, "Apple tool");
    // Would sort between "apple" and "Banana" if the filter let it through.
    system.windows[7].toolWindow = true;
    std::vector<std::string> titles;
    for (const platform::Window& window : platform::ListWindows(system)) titles.push_back(window.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"[Brackets]", "apple", "Banana", "zebra", "\xC3\x89tude"}));
}

TEST(WindowFilter, ProcessesForegroundAndOwnershipFollowTheWindows)
{
    ScriptedWindows system;
    system.windows[1] = Capturable(21, "Game");
    system.windows[2] = Capturable(22, "");  // not capturable, yet its process has a window
    system.windows[3] = Capturable(23, "No process");
    system.windows[3].processId.reset();
    // Window 3 has no process id and adds nothing to the set; window 2 counts although its empty
    // title keeps it out of the capture list.
    EXPECT_EQ(platform::ProcessesWithWindows(system), (std::set<uint32_t>{21, 22}));

    // Nothing is active yet, so even a process that has a window is not in front.
    EXPECT_FALSE(platform::IsForegroundProcess(system, 21));
    system.active = 1;
    EXPECT_TRUE(platform::IsForegroundProcess(system, 21));
    EXPECT_FALSE(platform::IsForegroundProcess(system, 22));

    // A copy that keeps process 21, so the changes to the script below are compared with what the
    // window was when it was described.
    const platform::Window game = *platform::DescribeWindow(system, 1);
    EXPECT_TRUE(platform::IsWindowOfProcess(system, game));
    system.windows[1].processId = 99;  // the handle now belongs to a window of another process
    EXPECT_FALSE(platform::IsWindowOfProcess(system, game));
    system.windows.erase(1);  // the game closed its window
    EXPECT_FALSE(platform::IsWindowOfProcess(system, game));
    EXPECT_FALSE(platform::DescribeWindow(system, 1));
    // Handle 1 is still the active one, but it has no facts any more and so no process to match.
    EXPECT_FALSE(platform::IsForegroundProcess(system, 21));
}

}  // namespace
