#pragma once

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/gpu/gpu_image.hpp"

// Upscales the effects' picture to the overlay's size with FSR 1 when the effects run below
// 100 percent: edge-adaptive upsampling, then contrast-adaptive sharpening. Main thread only;
// a failure switches the pass off until the process ends and the caller stretches instead.
namespace fsr {

// True when the upscaled picture was copied into target (in TRANSFER_DST_OPTIMAL); false when
// the caller must fill the target itself. The source is in the general layout.
bool Apply(VkCommandBuffer cmd, uint32_t percent, const GpuImage& source, VkImage target, uint32_t targetWidth,
           uint32_t targetHeight);
// After the device is idle; nothing without a device.
void Destroy();

// The four constant vectors of each stage, as the bit patterns of their floats.
using Constants = std::array<uint32_t, 16>;
Constants EasuConstants(uint32_t inputWidth, uint32_t inputHeight, uint32_t outputWidth, uint32_t outputHeight);
Constants RcasConstants();

// The effect text compiled for the SDR or the HDR variant.
std::string EffectText(bool hdr);

}  // namespace fsr
