#pragma once

// Captures an X window through the Composite, DAMAGE and MIT-SHM extensions on a connection
// of its own: the window is redirected so that it keeps its own picture even when covered, a
// damage object reports its changes, and its picture is copied into shared memory.

#include <memory>

#include "platform/capture/capture_source.hpp"
#include "platform/windows/window.hpp"

namespace platform::x11 {

// Throws SystemError (an X protocol error) or std::runtime_error with a full sentence when the
// window cannot be captured.
std::unique_ptr<CaptureSource> OpenWindowCapture(WindowHandle window);

}  // namespace platform::x11
