#pragma once

#include <string>

namespace platform {

// The platform layer lies below the program's log, so the log hands it its entry when it opens.
// Levels are the log's.
enum PlatformLogLevel : int { kLogInfo = 0, kLogOk = 1, kLogWarning = 2, kLogError = 3 };
using LogSink = void (*)(int level, bool toMessages, const std::string& sentence);
void SetLogSink(LogSink sink);

// Goes to the sink; before one is set, to standard error. Safe from any thread.
void PlatformLog(int level, bool toMessages, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace platform
