#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fx {

struct Effect;

// What the graphics card takes of the resources an effect describes. The defaults are the least
// that every Vulkan device offers.
struct DeviceLimits {
    uint32_t image_1d = 4096;
    uint32_t image_2d = 4096;
    uint32_t image_3d = 256;
    uint64_t allocation = 1073741824;  // bytes of one image
    uint32_t color_attachments = 4;
    uint32_t uniform_range = 16384;
    uint32_t stage_textures = 16;  // textures with their samplers, per shader stage
    uint32_t stage_storages = 4;
    uint32_t stage_resources = 128;
    std::array<uint32_t, 3> dispatch{65535, 65535, 65535};
    std::array<uint32_t, 2> viewport{4096, 4096};
};

// No device limits a draw's vertices; this many (16 per pixel of a 4K picture) keep a frame
// within reach of any card, while a count of billions would stall or crash the driver.
inline constexpr uint32_t kMaxVertexCount = 134217728;

// The limits of the open device.
DeviceLimits ReadDeviceLimits();

// Why an effect cannot run, as its "could not start" message gives it.
struct EffectProblem {
    const char* reason;
    std::string detail;
};

// Checks everything of a compile result that reaches the graphics card or sizes memory before
// any of it is used: textures, variables, samplers, passes with their bindings and counts, and
// the SPIR-V modules (header, instruction word counts, the entry point each pass names). A
// fresh compile and a cache file go through the same check.
std::optional<EffectProblem> CheckEffect(const Effect& effect, const DeviceLimits& limits);

// Levels of a texture: at least one, at most the full chain of its largest side.
uint32_t TextureLevels(uint32_t width, uint32_t height, uint32_t depth, uint32_t requested);

}  // namespace fx
