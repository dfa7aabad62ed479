#pragma once

// Keyed animations: a caller asks every frame for the value of the animation with an id
// towards a target; the kit remembers where it came from, when it started and how it eases.
// Entries appear on first request and go after a second without one. Times are the current
// ImGui context's clock.

#include "ui/kit_state.hpp"

namespace ui {

enum Easing : int {
    Out = 0,       // cubic Bezier (0.2, 0.9) (0.2, 1.0)
    In = 1,        // (0.5, 0.0) (0.8, 0.3)
    InGentle = 2,  // (0.42, 0.0) (1.0, 1.0)
    InSteep = 3,   // (0.5, 0.0) (0.9, 0.4)
    Spring = 4,    // the spring curve, overshooting to 1.163
    Linear = 5,    // and every other value
};

struct SpringPoint {
    float Percent;
    float Value;
};
extern const SpringPoint SpringCurve[25];

// ImHashStr of the name with the seed.
ImGuiID AnimationId(ImGuiID seed, const char* name);
ImVec2 AnimateVec2(ImGuiID id, ImVec2 target, float duration, int easing, float delay = 0);
float Animate(ImGuiID id, float target, float duration, int easing, float delay = 0);
void SnapAnimation(ImGuiID id, float value);
void SnapAnimationVec2(ImGuiID id, ImVec2 value);
// Some animation is still moving and was asked for within the last 0.1 s.
bool IsAnimating();
ImVec2 EvaluateTween(const Tween& tween, double now);
float Ease(int easing, float t);
float CubicBezier(float x1, float y1, float x2, float y2, float t);

}  // namespace ui
