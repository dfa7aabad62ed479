#pragma once

#include <span>

// The program's logo (512 x 512 RGBA PNG), also its window icon; embedded at build time.
extern const std::span<const unsigned char> kLogoPicture;
