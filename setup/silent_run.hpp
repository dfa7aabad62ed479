#pragma once

// The run without a window: install, update or uninstall from the command line, with the exit
// codes the main program's self-update relies on.

#include "setup/setup_options.hpp"

namespace setup {

// 0 done, 2 installed without some requested part, 1 failed or cancelled.
int RunSilent(const SetupOptions& options);

}  // namespace setup
