#pragma once

// Where the capture gets a window's pictures from: the X server here, a synthetic window in
// tests. The capture thread calls every function but Wake.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/capture/display_hdr.hpp"
#include "platform/capture/picture_scale.hpp"
#include "platform/capture/shared_memory.hpp"

namespace platform {

enum class SourceEvent {
    Changed,  // the window's picture or size changed
    Closed,   // the window is gone
    Woken,    // Wake was called
    TimedOut,
};

// The picture's first `rows` rows have landed.
using RowsArrived = std::function<void(uint32_t rows)>;

class CaptureSource {
public:
    virtual ~CaptureSource() = default;

    // Blocks until something happens to the window, for at most the timeout.
    virtual SourceEvent Wait(std::chrono::microseconds timeout) = 0;
    // From any thread: makes the current or next Wait return Woken.
    virtual void Wake() = 0;

    // The size of the window's picture now; 0 by 0 while it cannot be seen.
    virtual PictureSize ContentSize() = 0;
    // From now on pictures come at this size and in this format (kFormatBgra8 or
    // kFormatRgba16Float).
    virtual void Recreate(PictureSize size, uint32_t format) = 0;
    // Copies the current picture, at the size and format of the last Recreate, into the
    // memory, rows rowPitch bytes apart. Given arrived, calls it each time more rows have landed,
    // top to bottom and last with the whole height, so that the caller works on them while the
    // rest is still coming. False when the window has no picture of that size just now (the
    // picture is dropped, even after some rows arrived). Throws SystemError.
    virtual bool Copy(const std::shared_ptr<SharedMemory>& memory, uint64_t rowPitch, const RowsArrived& arrived) = 0;
    // 8-bit pictures copied without arrived come with every alpha byte 255 already.
    virtual bool CopiesOpaque() = 0;

    virtual DisplayHdr ReadDisplayHdr() = 0;

    // Lets go of the window. Throws SystemError when that fails; the source is closed anyway.
    virtual void Close() = 0;
};

}  // namespace platform
