/*
 * Holds one sink pointer for the whole process and passes each sentence to it, or to standard
 * error while it is null.
 */
#include "platform/platform_log.hpp"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

std::atomic<LogSink> sink{nullptr};

}  // namespace

void SetLogSink(LogSink newSink)
{
    sink.store(newSink);
}

void PlatformLogSentence(int level, bool toMessages, const std::string& sentence)
{
    // Loaded once, so the test and the call use the same pointer.
    const LogSink target = sink.load();
    if (target != nullptr)
        target(level, toMessages, sentence);
    else
        sentence_detail::Print(stderr, sentence);
}

}  // namespace platform
