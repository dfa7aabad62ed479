#pragma once

#include <string>
#include <type_traits>

#include "platform/sentence.hpp"

namespace platform {

// The platform layer lies below the program's log, so the log hands it its entry when it opens.
// Levels are the log's.
enum PlatformLogLevel : int { kLogInfo = 0, kLogOk = 1, kLogWarning = 2, kLogError = 3 };
using LogSink = void (*)(int level, bool toMessages, const std::string& sentence);
void SetLogSink(LogSink sink);

// Writes a line that Sentence made: to the sink; before one is set, to standard error. Safe from
// any thread.
void PlatformLogSentence(int level, bool toMessages, const std::string& sentence);
// Formats as the log does (see SentenceFormat).
template <typename... Args>
void PlatformLog(int level, bool toMessages, SentenceFormat<std::type_identity_t<Args>...> format, const Args&... args)
{
    PlatformLogSentence(level, toMessages, Sentence(format, args...));
}

}  // namespace platform
