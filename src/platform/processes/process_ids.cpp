/*
 * Asks the system at each call and keeps no number itself.
 */
#include "platform/processes/process_ids.hpp"

#include <unistd.h>

namespace platform {

std::uint32_t CurrentThreadId()
{
    // Equals getpid() in the main thread only.
    return static_cast<std::uint32_t>(gettid());
}

long CurrentProcessId()
{
    return static_cast<long>(getpid());
}

}  // namespace platform
