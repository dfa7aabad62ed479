#pragma once

#include <filesystem>

// From now on a crash signal or the terminate handler appends a record with a stack trace to
// the log file at logPath (or, with an empty path, writes it to standard error only).
void InstallCrashHandlers(const std::filesystem::path& logPath);
