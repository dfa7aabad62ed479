#pragma once

#include <string>

namespace platform {

// The platform layer lies below the program's log, so the log hands it its entry when it opens.
// Levels are the log's: 0 info, 1 ok, 2 warning, 3 error.
using LogSink = void (*)(int level, bool toMessages, const std::string& sentence);
void SetLogSink(LogSink sink);

// Goes to the sink; before one is set, to standard error. Safe from any thread.
void PlatformLog(int level, bool toMessages, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace platform
