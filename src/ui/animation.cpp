/*
 * Eases values from one target to the next, one tween per id, kept in the Tweens map of the
 * current KitState. AnimateVec2 does the work: it sweeps stale entries, finds or creates the
 * tween, restarts it when the target differs, and returns what EvaluateTween makes of it for the
 * current time. EvaluateTween turns elapsed time into a fraction, and Ease bends that by a Bezier
 * curve, the spring table or not at all.
 */
#include "ui/animation.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace ui {

// Percent of the duration against progress. SpringValue searches it front to back, so the
// percentages must rise from 0 to 100.
const SpringPoint SpringCurve[25] = {
    {0.0f, 0.0f},    {1.05f, 0.009f}, {2.1f, 0.035f},   {4.4f, 0.141f},  {12.9f, 0.723f},
    {16.7f, 0.938f}, {18.6f, 1.017f}, {20.5f, 1.077f},  {22.4f, 1.121f}, {24.3f, 1.149f},
    {25.7f, 1.159f}, {27.1f, 1.163f}, {28.5f, 1.161f},  {29.9f, 1.154f}, {32.8f, 1.129f},
    {39.6f, 1.051f}, {43.1f, 1.017f}, {47.05f, 0.991f}, {51.0f, 0.977f}, {53.8f, 0.974f},
    {57.1f, 0.975f}, {69.8f, 0.997f}, {76.9f, 1.003f},  {83.8f, 1.004f}, {100.0f, 1.0f},
};

namespace {

struct BezierCurve {
    float X1, Y1, X2, Y2;
};

// Indexed directly by the easing number in Ease, so the order must match Out to InSteep.
constexpr BezierCurve BezierEasings[] = {
    {0.2f, 0.9f, 0.2f, 1.0f},   // Out
    {0.5f, 0.0f, 0.8f, 0.3f},   // In
    {0.42f, 0.0f, 1.0f, 1.0f},  // InGentle
    {0.5f, 0.0f, 0.9f, 0.4f},   // InSteep
};

constexpr double SweepInterval = 1.0;
constexpr double ForgetAfter = 1.0;
constexpr double RecentRequest = 0.1;

// Interpolates linearly between the two points around t. For t = 0.5, p is 50, between 47.05 and
// 51.0, so f is about 0.747 and the result about 0.981.
float SpringValue(float t)
{
    const float p = t * 100.0f;
    for (int i = 1; i < 25; ++i) {
        if (SpringCurve[i].Percent < p) continue;
        const SpringPoint& a = SpringCurve[i - 1];
        const SpringPoint& b = SpringCurve[i];
        const float span = b.Percent - a.Percent;
        const float f = span > 0 ? (p - a.Percent) / span : 1.0f;
        return a.Value + (b.Value - a.Value) * f;
    }
    return 1.0f;
}

void Sweep(KitState& state, double now)
{
    // An idle tween can outlive ForgetAfter by up to another interval, until a request triggers
    // the next sweep.
    if (now - state.LastSweep < SweepInterval) return;
    state.LastSweep = now;
    std::erase_if(state.Tweens, [now](const auto& entry) { return now - entry.second.Touched > ForgetAfter; });
}

}  // namespace

ImGuiID AnimationId(ImGuiID seed, const char* name)
{
    return ImHashStr(name, 0, seed);
}

ImVec2 AnimateVec2(ImGuiID id, ImVec2 target, float duration, int easing, float delay)
{
    const double now = ImGui::GetTime();
    KitState& state = CurrentKitState();
    Sweep(state, now);
    auto [entry, inserted] = state.Tweens.try_emplace(id);
    TweenEntry& e = entry->second;
    e.Touched = now;
    // A new id starts at rest on its target, so nothing moves when a control first appears.
    if (inserted) {
        e.Value.From = e.Value.To = target;
        e.Value.Start = now;
        return target;
    }
    // Written so that a NaN target counts as a change.
    if (!(e.Value.To.x == target.x) || !(e.Value.To.y == target.y)) {
        // Starting from the value on show keeps a change in mid-flight from jumping. Duration,
        // easing and delay are taken over only here; changing them without a new target has no
        // effect.
        e.Value.From = EvaluateTween(e.Value, now);
        e.Value.To = target;
        e.Value.Duration = duration;
        e.Value.Easing = easing;
        e.Value.Start = now + static_cast<double>(delay);
    }
    return EvaluateTween(e.Value, now);
}

float Animate(ImGuiID id, float target, float duration, int easing, float delay)
{
    return AnimateVec2(id, ImVec2(target, 0), duration, easing, delay).x;
}

void SnapAnimationVec2(ImGuiID id, ImVec2 value)
{
    const double now = ImGui::GetTime();
    TweenEntry& e = CurrentKitState().Tweens[id];
    e.Value.From = e.Value.To = value;
    e.Value.Start = e.Touched = now;
    e.Value.Duration = 0;
}

void SnapAnimation(ImGuiID id, float value)
{
    SnapAnimationVec2(id, ImVec2(value, 0));
}

bool IsAnimating()
{
    const double now = ImGui::GetTime();
    for (const auto& [id, e] : CurrentKitState().Tweens) {
        // A tween still waiting out its delay counts as moving, as its end lies ahead.
        if (now - e.Touched < RecentRequest && now < e.Value.Start + static_cast<double>(e.Value.Duration)) {
            return true;
        }
    }
    return false;
}

ImVec2 EvaluateTween(const Tween& tween, double now)
{
    // Tested first, so a zero duration gives the target and never reaches the division below.
    if (now >= tween.Start + static_cast<double>(tween.Duration)) return tween.To;
    if (tween.Start >= now) return tween.From;
    const float t = static_cast<float>((now - tween.Start) / static_cast<double>(tween.Duration));
    const float e = Ease(tween.Easing, t);
    return ImVec2(tween.From.x + (tween.To.x - tween.From.x) * e, tween.From.y + (tween.To.y - tween.From.y) * e);
}

float Ease(int easing, float t)
{
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    if (easing >= Out && easing <= InSteep) {
        const BezierCurve& c = BezierEasings[easing];
        return CubicBezier(c.X1, c.Y1, c.X2, c.Y2, t);
    }
    if (easing == Spring) return SpringValue(t);
    return t;
}

// The curve gives x and y for a parameter u, so u is first sought by bisection until x matches t,
// then y is read there. This needs x to rise with u, which holds for x1 and x2 within 0 to 1. With
// Out and t = 0.5, u = 0.5 gives x = 0.275, so the search moves up to 0.75.
float CubicBezier(float x1, float y1, float x2, float y2, float t)
{
    const auto curve = [](float a, float b, float u) {
        const float v = 1.0f - u;
        return 3.0f * a * v * v * u + 3.0f * b * v * u * u + u * u * u;
    };
    float u = t;
    float lo = 0.0f;
    float hi = 1.0f;
    for (int i = 0; i < 24; ++i) {
        const float x = curve(x1, x2, u);
        if (std::abs(x - t) < 1e-5f) break;
        if (t <= x) {
            hi = u;
        } else {
            lo = u;
        }
        u = (lo + hi) / 2.0f;
    }
    return curve(y1, y2, u);
}

}  // namespace ui
