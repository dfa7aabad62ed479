#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>

#include "addons/corvanta_addon.h"

struct GpuImage;
struct WindowTarget;

// The images shared with picture add-ons.
enum class SharedImage : uint32_t { None, PictureA, PictureB, Depth, Motion, After, Sdr };

// What the add-ons of one frame need besides picture A.
struct ExchangeNeeds {
    bool beforeWriters = false;
    bool depthWriters = false;
    bool motionWriters = false;
    bool afterWriters = false;
    bool sdrCopy = false;
};

enum class RecordingSlot : uint32_t { A, B };

// The bridge between the host's frame and the add-ons' own devices: shared images and one
// fence whose value only grows. The frame flow talks to it through this interface alone, so
// that the flow can be driven without a graphics card.
class AddonExchange {
public:
    virtual ~AddonExchange() = default;

    // Makes what this frame needs; throws a runtime error with a sentence on failure.
    virtual void Prepare(uint32_t width, uint32_t height, bool hdr, const ExchangeNeeds& needs) = 0;
    virtual void DropImages() = 0;
    // Null when the slot cannot record (its last submission still runs after 2 s, or a failure).
    virtual VkCommandBuffer BeginCommands(RecordingSlot slot) = 0;
    // Hands the picture out to the add-ons, submits the slot and signals the next fence value;
    // that value, or 0 on failure. white above 0 also fills the SDR picture.
    virtual uint64_t Submit(RecordingSlot slot, const GpuImage& picture, uint64_t waitValue, float white) = 0;
    // Processor wait until the fence reaches its value; false after 2000 ms.
    virtual bool WaitFence() = 0;
    virtual void CopyOut(VkCommandBuffer commands, SharedImage result, bool copyDepth, const GpuImage& picture,
                         const GpuImage& depth) = 0;
    // Makes the target's frame wait for the add-ons and records the copy-out into it; false
    // when a processor wait ran out.
    virtual bool Finish(WindowTarget& target, SharedImage result, bool copyDepth, const GpuImage& picture,
                        const GpuImage& depth) = 0;
    // Carries the fence from wait to signal for an add-on that failed its frame.
    virtual void SignalInPlace(uint64_t waitValue, uint64_t signalValue) = 0;
    // The image's handle with the given kind; all zero for an image that does not exist.
    virtual AddonImage Image(SharedImage image, uint32_t kind) const = 0;
    virtual uint64_t FenceHandle() const = 0;
    // The host's frame waits for the fence on the graphics queue rather than on the processor.
    virtual bool HasTimeline() const = 0;

    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t generation = 0;
    // The last value that has been or will be signalled.
    uint64_t fenceValue = 0;
};
