#pragma once

// The windowed run: one window of a fixed size drawn with the UI kit's Vulkan renderer, which
// draws only while something changes.

#include "setup/setup_options.hpp"

namespace setup {

// 0 when the window was closed; 1 when it could not be opened.
int RunWindow(const SetupOptions& options);

}  // namespace setup
