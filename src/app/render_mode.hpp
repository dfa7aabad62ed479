#pragma once

#include <string>
#include <vector>

#include "core/mask_rect.hpp"

// Applies the preset to the PNG picture on the graphics card and writes the result as a PNG.
// With gpuSource the picture reaches the effects from an image, the way captured frames do.
// Missing effects and failed techniques are printed and make the result 1; the picture is
// still written. Paths are printed as given. The masks keep parts of the picture out of the
// effects, as the game's interface.
int RunRender(const std::string& inputPath, const std::string& presetPath, const std::string& outputPath,
              bool gpuSource, const std::vector<MaskRect>& masks);
