#pragma once

// Runs one test of the running test program again, as the administrator, in a mount namespace of
// its own: there it may mount its own account files over the system's, which nothing outside the
// namespace sees.

#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.hpp"

namespace testing_support {

// Whether this machine can make such a namespace: only the administrator can.
inline bool CanMakeMountNamespaces()
{
    return geteuid() == 0 && access("/usr/bin/unshare", X_OK) == 0;
}

// The test, by its full name, run again with the environment given and TMPDIR set to the folder.
inline ProgramRun RunTestInMountNamespace(const std::string& test, std::vector<std::string> environment,
                                          const std::filesystem::path& folder)
{
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return {};
    environment.push_back("TMPDIR=" + folder.string());
    return RunProgram({"/usr/bin/unshare", "--mount", "--propagation", "private", self, "--gtest_filter=" + test},
                      environment, folder / "run.log");
}

// Whether the test ran whole there, rather than being skipped or never started.
inline bool RanWhole(const ProgramRun& run)
{
    return run.log.find("[==========]") != std::string::npos && run.log.find("[  SKIPPED ]") == std::string::npos;
}

}  // namespace testing_support
