/*
 * Decides from reported facts whether a window is offered for capture, and orders the accepted
 * ones by title.
 */
#include "platform/windows/window_filter.hpp"

#include <algorithm>

#include "platform/ascii_case.hpp"

namespace platform {

namespace {

bool TitleLess(const Window& a, const Window& b)
{
    return std::lexicographical_compare(
        a.title.begin(), a.title.end(), b.title.begin(), b.title.end(), [](char x, char y) {
            // Where char is signed, UTF-8 bytes from 0x80 up would be negative and sort before
            // ASCII without the casts.
            return static_cast<unsigned char>(FoldAscii(x)) < static_cast<unsigned char>(FoldAscii(y));
        });
}

}  // namespace

std::optional<Window> CapturableWindow(WindowHandle handle, const WindowFacts& facts, uint32_t ownProcessId)
{
    // This check comes first because the process id is dereferenced below.
    if (!facts.processId || *facts.processId == ownProcessId) return std::nullopt;
    if (!facts.visible || facts.owned || facts.toolWindow || facts.cloaked) return std::nullopt;
    if (facts.clientWidth <= 0 || facts.clientHeight <= 0 || facts.title.empty()) return std::nullopt;
    return Window{handle, facts.title, *facts.processId};
}

void SortWindowsByTitle(std::vector<Window>& windows)
{
    // Windows with equal titles keep the order they came in.
    std::stable_sort(windows.begin(), windows.end(), TitleLess);
}

}  // namespace platform
