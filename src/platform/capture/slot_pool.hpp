#pragma once

// The few slots that captured pictures are written into, reused from frame to frame. The
// capture thread only ever writes a free slot, so a slot that a frame references (the latest
// frame, the application's frame, or work on the graphics card that still reads it) is never
// written or handed out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/capture/captured_frame.hpp"

namespace platform {

// Used only under the capture's latest-frame lock.
class SlotPool {
public:
    static constexpr size_t kMaxSlots = 4;

    // A free slot of this size and format: a reused one, or a new one while the pool has room;
    // empty when every slot is in use (the picture is then dropped). Free slots of another
    // size or format leave the pool first. Throws SystemError when no memory can be had.
    std::shared_ptr<Slot> AcquireSlot(uint32_t width, uint32_t height, uint32_t format);

    // Lets go of every slot (a capture starts or stops); slots still referenced elsewhere live
    // on until their last frame lets them go.
    void Clear();

    // The slots that left the pool. The pool never drops a slot's last reference itself, so
    // that slots are destroyed on the thread that takes these (the main thread), never on the
    // capture thread.
    std::vector<std::shared_ptr<Slot>> TakeRetired();

    size_t Size() const { return slots_.size(); }

private:
    std::vector<std::shared_ptr<Slot>> slots_;
    std::vector<std::shared_ptr<Slot>> retired_;
};

}  // namespace platform
