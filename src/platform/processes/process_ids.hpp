#pragma once

#include <cstdint>

namespace platform {

// The operating system's number for the calling thread.
std::uint32_t CurrentThreadId();
long CurrentProcessId();

}  // namespace platform
