/*
 * Answers the program's questions about windows from the facts a WindowSystem reports. The
 * overloads that take a system hold the logic; those without one pass SystemWindows(). Facts are
 * fetched anew for each question, so a window that has gone since it was listed simply drops out.
 */
#include "platform/windows/window_system.hpp"

namespace platform {

std::optional<Window> DescribeWindow(WindowSystem& system, WindowHandle handle)
{
    const std::optional<WindowFacts> facts = system.Facts(handle);
    if (!facts) return std::nullopt;
    return CapturableWindow(handle, *facts, system.OwnProcessId());
}

std::vector<Window> ListWindows(WindowSystem& system)
{
    std::vector<Window> windows;
    // A window can close between the listing and its description; it is then skipped like one that
    // fails the filter.
    for (WindowHandle handle : system.TopLevelWindows())
        if (std::optional<Window> window = DescribeWindow(system, handle)) windows.push_back(std::move(*window));
    SortWindowsByTitle(windows);
    return windows;
}

std::set<uint32_t> ProcessesWithWindows(WindowSystem& system)
{
    std::set<uint32_t> processes;
    for (WindowHandle handle : system.TopLevelWindows()) {
        const std::optional<WindowFacts> facts = system.Facts(handle);
        // The capture filter is not applied, so hidden and untitled windows count too; the set
        // holds a process with several windows once.
        if (facts && facts->processId) processes.insert(*facts->processId);
    }
    return processes;
}

bool IsForegroundProcess(WindowSystem& system, uint32_t processId)
{
    const WindowHandle active = system.ActiveWindow();
    if (active == 0) return false;
    const std::optional<WindowFacts> facts = system.Facts(active);
    // An empty process id equals no number, so a window that names no process gives false.
    return facts && facts->processId == processId;
}

bool IsWindowOfProcess(WindowSystem& system, const Window& window)
{
    // Comparing the process as well catches a handle that has since been given to another
    // program's window.
    const std::optional<WindowFacts> facts = system.Facts(window.handle);
    return facts && facts->processId == window.processId;
}

std::vector<Window> ListWindows()
{
    return ListWindows(SystemWindows());
}
std::optional<Window> DescribeWindow(WindowHandle handle)
{
    return DescribeWindow(SystemWindows(), handle);
}
std::optional<Window> WindowFromHandle(WindowHandle handle)
{
    return DescribeWindow(SystemWindows(), handle);
}
std::set<uint32_t> ProcessesWithWindows()
{
    return ProcessesWithWindows(SystemWindows());
}
bool IsForegroundProcess(uint32_t processId)
{
    return IsForegroundProcess(SystemWindows(), processId);
}
WindowHandle ForegroundWindow()
{
    return SystemWindows().ActiveWindow();
}
bool IsWindowOfProcess(const Window& window)
{
    return IsWindowOfProcess(SystemWindows(), window);
}

}  // namespace platform
