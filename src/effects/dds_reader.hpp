#pragma once

#include <cstddef>
#include <cstdint>

// DDS pictures: DXT1 to DXT5 (BC1 to BC3) and uncompressed pixels of one to four bytes, plain
// or with the DX10 header extension. Cube maps give six layers, volume textures one layer per
// slice. The magic "DDS " is the caller's to test.

// True when the header is one that ReadDdsPixels decodes and the data holds every layer.
bool ValidateDdsHeader(const unsigned char* bytes, std::size_t length, int32_t& width, int32_t& height,
                       int32_t& layers);

// The top mip level of every layer as RGBA8, layers one after another, in a block from
// BudgetedAlloc; null when the header is refused or the budget is short.
unsigned char* ReadDdsPixels(const unsigned char* bytes, std::size_t length, int32_t& width, int32_t& height,
                             int32_t& layers);
