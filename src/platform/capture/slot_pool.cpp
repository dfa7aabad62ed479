/*
 * Hands out picture slots and judges by reference counts alone whether one is free. AcquireSlot
 * first retires free slots of another shape, then reuses a free one or creates one. Retired slots
 * wait in a second list until TakeRetired passes them to its caller.
 */
#include "platform/capture/slot_pool.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/system_error.hpp"

namespace platform {

namespace {

// The pool's own reference is the one counted.
bool IsFree(const std::shared_ptr<Slot>& slot)
{
    return slot.use_count() == 1;
}

std::shared_ptr<Slot> CreateSlot(uint32_t width, uint32_t height, uint32_t format)
{
    auto slot = std::make_shared<Slot>();
    slot->width = width;
    slot->height = height;
    slot->format = format;
    slot->rowPitch = uint64_t{width} * BytesPerPixel(format);
    int error = 0;
    const uint64_t bytes = slot->rowPitch * height;
    const uint64_t alignment = Slot::kSlotMemoryAlignment;
    // Rounds up to whole alignment units: 1920 by 1080 at 4 bytes is 8294400 bytes, which becomes
    // 127 * 65536 = 8323072.
    slot->memory = SharedMemory::Create((bytes + alignment - 1) / alignment * alignment, error);
    if (!slot->memory) throw ErrnoError(error);
    return slot;
}

}  // namespace

std::shared_ptr<Slot> SlotPool::AcquireSlot(uint32_t width, uint32_t height, uint32_t format)
{
    // Slots in use keep their place whatever their shape; they leave once they are free.
    std::vector<std::shared_ptr<Slot>> kept;
    for (std::shared_ptr<Slot>& slot : slots_) {
        const bool otherShape = slot->width != width || slot->height != height || slot->format != format;
        (otherShape && IsFree(slot) ? retired_ : kept).push_back(std::move(slot));
    }
    slots_ = std::move(kept);

    // Any free slot fits here, since those of another shape have just left. Busy ones of an old
    // shape still count towards kMaxSlots.
    const auto reusable = std::find_if(slots_.begin(), slots_.end(), IsFree);
    if (reusable != slots_.end()) return *reusable;
    if (slots_.size() >= kMaxSlots) return nullptr;
    slots_.push_back(CreateSlot(width, height, format));
    return slots_.back();
}

void SlotPool::Clear()
{
    std::move(slots_.begin(), slots_.end(), std::back_inserter(retired_));
    slots_.clear();
}

std::vector<std::shared_ptr<Slot>> SlotPool::TakeRetired()
{
    return std::exchange(retired_, {});
}

}  // namespace platform
