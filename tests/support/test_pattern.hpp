#pragma once

// The picture the test window paints: a 4 by 4 grid of distinct colours, so that a copy of it
// at any size can be checked block by block.

#include <cstdint>

namespace testing_support {

inline constexpr std::uint32_t kTestPatternColors[16] = {
    0xff0000, 0x00ff00, 0x0000ff, 0xffff00,  //
    0xff00ff, 0x00ffff, 0xffffff, 0x808080,  //
    0x800000, 0x008000, 0x000080, 0x808000,  //
    0x800080, 0x008080, 0xc0c0c0, 0x202020,
};

// The 0xRRGGBB colour at pixel (x, y) of the pattern painted at width x height.
inline std::uint32_t TestPatternColor(int x, int y, int width, int height)
{
    const int column = x * 4 / width;
    const int row = y * 4 / height;
    return kTestPatternColors[row * 4 + column];
}

}  // namespace testing_support
