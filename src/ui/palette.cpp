/*
 * Holds the current scale and palette as globals and does arithmetic on packed colours. SetTheme
 * copies a whole palette, so later reads see the new theme while colours already in a draw list
 * stay.
 */
#include "ui/palette.hpp"

#include <algorithm>

namespace ui {

namespace {

constexpr PaletteColors LightPalette = {
    0xF2F8F7F7, 0xFFF8F7F7, 0xFF0C0B0B, 0xFF0C0B0B, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF2E2A2A, 0xFF5E5656, 0x0E000000,
    0x1A000000, 0x40000000, 0xFFE7E4E4, 0xFF1F1FA9, 0xFF084B92, 0xB2FFFFFF, 0x00000000, false,
};

constexpr PaletteColors DarkPalette = {
    0xF2161414, 0xFF161414, 0xFF161414, 0xFFF5F4F4, 0xFFF5F4F4, 0xFF0C0B0B, 0xFFD8D4D4, 0xFFADA7A7, 0x0FFFFFFF,
    0x1AFFFFFF, 0x40FFFFFF, 0xFF403A3A, 0xFF8585F9, 0xFF46AAFB, 0x1CFFFFFF, 0x1CFFFFFF, true,
};

float Clamp01(float t)
{
    return std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

float Scale = 1.0f;
PaletteColors Palette = LightPalette;

const uint32_t AccentColors[7] = {0xFF4860, 0xFF9E36, 0xF8E44C, 0x54DE7A, 0x3EC6FF, 0x546EFF, 0xBA5CFF};

void SetTheme(bool dark)
{
    Palette = dark ? DarkPalette : LightPalette;
}

ImU32 WithAlpha(ImU32 colour, float factor)
{
    const float alpha = static_cast<float>(colour >> IM_COL32_A_SHIFT);
    // Adding 0.5 before the cast rounds: alpha 255 at factor 0.65 gives 166.25, stored as 166.
    const ImU32 scaled = static_cast<ImU32>(alpha * Clamp01(factor) + 0.5f);
    return (colour & ~IM_COL32_A_MASK) | (scaled << IM_COL32_A_SHIFT);
}

ImU32 LerpColor(ImU32 a, ImU32 b, float t)
{
    t = Clamp01(t);
    ImU32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float from = static_cast<float>((a >> shift) & 0xFF);
        const float to = static_cast<float>((b >> shift) & 0xFF);
        // The sum stays between 0.5 and 255.5 whichever end is larger, so no channel spills into
        // the next.
        result |= static_cast<ImU32>(from + (to - from) * t + 0.5f) << shift;
    }
    return result;
}

ImU32 AccentColor(uint64_t index)
{
    // The table keeps red high but ImGui packs it low, so 0xFF4860 becomes 0xFF6048FF.
    const uint32_t rgb = AccentColors[index % 7];
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0xFF);
}

ImU32 PanelOverGame(float opacity)
{
    return WithAlpha(Palette.Panel, opacity);
}

}  // namespace ui
