#pragma once

// A copy of the main program that runs from the installation folder: found through its hidden
// message window, and asked to close before its files change.

#include <filesystem>

namespace setup {

// A window of the main program's class (or the former program's) belongs to a process whose
// executable lies inside the folder; false for an empty folder.
bool FindRunningProgram(const std::filesystem::path& folder);
// Asks every such process to close and waits up to 10 s for each; throws
// "Corvanta is still running. Close it and try again." when one does not end in time.
void CloseRunningProgram(const std::filesystem::path& folder);

}  // namespace setup
