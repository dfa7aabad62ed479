#pragma once

// Waiting a moment by spinning, for waits that usually end within microseconds, where a
// sleeping thread's wake-up would cost more than the wait itself.

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform {

inline constexpr std::chrono::microseconds kBriefSpin{100};

// Spins until ready() holds or about kBriefSpin has passed; true when it holds. The caller
// then waits properly for what has not come.
template <typename Ready>
bool SpinBriefly(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + kBriefSpin;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until) return false;
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }
    return true;
}

}  // namespace platform
