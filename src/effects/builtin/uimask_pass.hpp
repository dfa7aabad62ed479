#pragma once

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/gpu/gpu_image.hpp"
#include "core/mask_rect.hpp"

// Keeps the game's interface out of the effects: before them the interface pixels are filled
// with colour spread in from the scene, after them the pixels as they were are blended back.
// The mask comes from the game's rectangles and, when on, from a detection that learns over
// many pictures which pixels stay still with sharp edges while the picture around them moves,
// remembered per game in a small picture. Main thread only; a failure switches the pass off
// until the process ends.
namespace uimask {

inline constexpr uint32_t RememberedWidth = 384;
inline constexpr uint32_t RememberedHeight = 216;
inline constexpr uint32_t MaxRects = 16;

// Per frame after the captured picture reached picture (the runtime's effect input, general
// layout). True when it filled the interface; RestoreInterface then puts it back. sdrWhite is
// the SDR white level of an HDR input, else 0.
bool Apply(VkCommandBuffer cmd, const GpuImage& picture, bool fill, float sdrWhite);
// Whether Apply reads or changes the picture at all.
bool Active();
// After the effects' passes.
void RestoreInterface(VkCommandBuffer cmd, const GpuImage& picture);
// True between an Apply that filled the interface and its RestoreInterface.
bool RestorePending();
// The first 16 are kept; an unchanged list changes nothing.
void SetRects(const std::vector<MaskRect>& rects);
// The game's detection switch and its remembered-mask file (empty when no game is chosen).
void UseMaskFile(bool detect, const std::filesystem::path& file);
// Detection runs once per new captured picture.
void SetFrameSerial(uint64_t serial);
void ShowMask(bool show);
// The mask preview to draw over the picture, or null; generation rises whenever the image is
// made anew.
const GpuImage* MaskPreview(int32_t& generation);
// After the device is idle; at shutdown and whenever the runtime remakes its images. The
// rectangles, the file and a stop stay.
void Destroy();

// The uniform values of the shader and the rectangle that filling and restoring touch, for a
// picture of width x height.
struct Params {
    std::array<std::array<float, 4>, MaxRects> rects{};
    std::array<float, 4> counts{};  // interface, scene, feather, pyramid levels
    std::array<float, 4> size{};
    std::array<float, 4> detect{};
    std::array<float, 4> lods{};
    std::array<int32_t, 4> content{};  // x, y, width, height
};
Params ComputeParams(const std::vector<MaskRect>& rects, uint32_t width, uint32_t height, uint32_t pyramidLevels,
                     bool detect, bool restart, float hdrFactor, uint32_t activityLevels);

// The learned certainty (the alpha of half-float RGBA texels, w x h) reduced to the
// remembered cells: the largest value of the texels each cell covers, as 0 to 255.
std::vector<uint8_t> ReduceToCells(const std::vector<uint16_t>& rgbaHalves, uint32_t w, uint32_t h);

}  // namespace uimask
