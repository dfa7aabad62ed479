#pragma once

// One interface-mask rectangle of a game, in fractions of the picture; scene is non-zero for a
// scene rectangle.
struct MaskRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float scene = 0.0f;
};
