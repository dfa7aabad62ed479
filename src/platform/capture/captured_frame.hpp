#pragma once

// One captured picture on its way from the capture thread to the main loop, and the slot that
// holds its pixels.

#include <vulkan/vulkan_core.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/capture/shared_memory.hpp"

namespace platform {

// Pixel formats by the numbers the capture's log lines print.
inline constexpr uint32_t kFormatBgra8 = 87;        // B, G, R, A bytes
inline constexpr uint32_t kFormatRgba16Float = 10;  // R, G, B, A half floats, linear scRGB

uint32_t BytesPerPixel(uint32_t format);

// The graphics card's view of a slot's memory, made by the main thread on first use and
// kept with the slot, so that the pictures of later frames on it cost nothing to hand over.
struct SlotDeviceView {
    virtual ~SlotDeviceView() = default;
};

// The storage of one picture: pixels in shared memory, rows rowPitch bytes apart. Held only
// through shared pointers; a slot that only its pool references is free. Its memory starts
// on a page and spans whole multiples of kSlotMemoryAlignment, so that a graphics card can
// read it in place.
struct Slot {
    static constexpr uint64_t kSlotMemoryAlignment = 65536;

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = kFormatBgra8;
    uint64_t rowPitch = 0;
    std::shared_ptr<SharedMemory> memory;
    // Declared after the memory: it must be let go of first. Only the main thread makes or
    // reads it; slots are destroyed there too.
    std::unique_ptr<SlotDeviceView> deviceView;

    uint8_t* Pixels() const { return memory->Data(); }
};

// Moved, never copied: moving takes the pixels and the slot along and leaves them empty.
struct CapturedFrame {
    std::vector<uint8_t> pixels;  // CPU pixels owned by the frame; captured frames leave it empty
    uint32_t width = 0;
    uint32_t height = 0;
    int64_t serial = 0;  // frames arrived since the capture started; grows within one capture
    double time = 0;     // when the picture was made, on the main loop's clock
    VkImage image = VK_NULL_HANDLE;
    int32_t originX = 0;
    int32_t originY = 0;
    bool external = false;  // the image belongs to the external queue family
    // Keeps the slot in use. Whoever hands the pixels to the graphics card keeps a copy of this
    // reference until that work has finished, so that the capture never writes into them.
    std::shared_ptr<Slot> slot;
    const uint8_t* mapped = nullptr;  // first row of the slot's pixels
    uint64_t rowPitch = 0;
    bool hdr = false;  // half-float scRGB pixels instead of 8-bit BGRA
    float sdrWhite = 1.0f;

    CapturedFrame() = default;
    CapturedFrame(CapturedFrame&&) noexcept = default;
    CapturedFrame& operator=(CapturedFrame&&) noexcept = default;
    CapturedFrame(const CapturedFrame&) = delete;
    CapturedFrame& operator=(const CapturedFrame&) = delete;
};

}  // namespace platform
