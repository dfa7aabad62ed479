#pragma once

// The contrast ratio of WCAG 2 between two opaque colours: (L1 + 0.05) / (L2 + 0.05) of their
// relative luminances, L1 the lighter, from sRGB values. Colours in ImGui's packing (red in the
// low byte); pictures read back as 0xRRGGBB go through FromRgb.

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace testing_support {

inline ImU32 FromRgb(uint32_t rgb)
{
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0xFF);
}

inline double RelativeLuminance(ImU32 colour)
{
    const auto linear = [colour](int shift) {
        const double c = static_cast<double>((colour >> shift) & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(IM_COL32_R_SHIFT) + 0.7152 * linear(IM_COL32_G_SHIFT) + 0.0722 * linear(IM_COL32_B_SHIFT);
}

inline double ContrastRatio(ImU32 a, ImU32 b)
{
    const double x = RelativeLuminance(a);
    const double y = RelativeLuminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace testing_support
