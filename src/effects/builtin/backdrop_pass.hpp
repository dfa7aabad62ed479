#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>

#include "core/gpu/gpu_image.hpp"

// Full-screen passes behind the menus: a shrunken, blurred and tinted copy of the picture,
// the menu laid over an scRGB frame, and an SDR copy of an scRGB picture for add-ons. Made
// once on first use; when making fails, one line is logged and every operation returns false
// until Shutdown, so that callers draw without the blur. Main thread only, one frame recorded
// at a time; pictures and targets stay in the general layout.
namespace backdrop {

// A BGRA8 image that the passes draw into; its owner frees it with DestroyTarget.
struct Target {
    GpuImage image;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
};

bool EnsureReady();
// Starts a frame's use of the eight per-frame slots: each Downsample takes one, each Blur two.
void BeginFrame(VkCommandBuffer cmd);
// A size of 0 counts as 1. True when the target has an image of that size and a framebuffer.
bool EnsureTarget(VkCommandBuffer cmd, Target& target, uint32_t width, uint32_t height);
// sdrWhite counts only for an R16G16B16A16_SFLOAT (scRGB) picture, which becomes SDR.
bool Downsample(VkCommandBuffer cmd, const GpuImage& picture, Target& target, float sdrWhite);
// The result is in a; b is scratch of the same size. radius: the standard deviation in pixels
// of the targets; saturation 1 keeps the colours.
bool Blur(VkCommandBuffer cmd, Target& a, Target& b, float radius, float saturation);
// An scRGB picture copied to SDR at its own size; slot 0 or 1 (not a per-frame slot).
bool AddonPass(VkCommandBuffer cmd, const GpuImage& picture, Target& target, float sdrWhite, uint32_t slot);
// Records the menu composite inside the caller's render pass over an R16G16B16A16_SFLOAT frame.
bool Draw(VkCommandBuffer cmd, const GpuImage& menu, float sdrWhite);
void DestroyTarget(Target& target);
void Shutdown();

}  // namespace backdrop
