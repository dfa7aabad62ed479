#include "platform/platform_log.hpp"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace platform {

namespace {

std::atomic<LogSink> sink{nullptr};

}  // namespace

void SetLogSink(LogSink newSink)
{
    sink.store(newSink);
}

void PlatformLog(int level, bool toMessages, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string sentence(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(sentence.data(), sentence.size() + 1, format, args);
    va_end(args);
    const LogSink target = sink.load();
    if (target != nullptr)
        target(level, toMessages, sentence);
    else
        std::fprintf(stderr, "%s\n", sentence.c_str());
}

}  // namespace platform
