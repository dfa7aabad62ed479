/*
 * Checks the animation functions from the curves up: Ease, CubicBezier and EvaluateTween as plain
 * calculations, then Animate and its relatives inside harness frames. The frame tests share a
 * clock of 0.125 s steps, so they can name exact times and values. Their order of frames matters,
 * because a tween is kept under its id from one frame to the next and a changed target starts a
 * movement at that frame's time.
 */
#include "support/ui_harness.hpp"
#include "ui/animation.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Ease, CurvesAtTheirTableValues)
{
    struct Case {
        int easing;
        float t;
        float expected;
        float tolerance;
    };
    // A tolerance of 0 asks for exact equality. At 0.5 the spring is 2.95/3.95 of the way from
    // 0.991 to 0.977, about 0.9805. The last two rows compare with CubicBezier itself, so they pin
    // the control points of the curve and leave the solver to the next test.
    const Case cases[] = {
        {ui::Spring, 0.271f, 1.163f, 1e-6f},  // the spring's peak
        {ui::Spring, 1.0f, 1.0f, 0},
        {ui::Spring, 0.01f, 0.009f / 1.05f, 1e-6f},  // between its first two points
        {ui::Spring, 0.5f, 0.991f + (0.977f - 0.991f) * (2.95f / 3.95f), 1e-5f},
        {7, 0.3f, 0.3f, 0},  // an unknown easing is linear
        {ui::Linear, 0.6f, 0.6f, 0},
        {ui::Out, -2.0f, 0.0f, 0},  // clamped
        {ui::In, 5.0f, 1.0f, 0},    // clamped, and u = 1 meets the tolerance at once
        {ui::Out, 0.5f, ui::CubicBezier(0.2f, 0.9f, 0.2f, 1.0f, 0.5f), 0},
        {ui::InSteep, 0.5f, ui::CubicBezier(0.5f, 0.0f, 0.9f, 0.4f, 0.5f), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "easing " << c.easing << " at " << c.t);
        EXPECT_NEAR(ui::Ease(c.easing, c.t), c.expected, c.tolerance);
    }
    // Kept out of the table because EXPECT_NEAR fails on NaN, even when NaN is expected.
    EXPECT_TRUE(std::isnan(ui::Ease(ui::Linear, NAN)));
}

TEST(CubicBezier, SolvesForXAndReturnsY)
{
    struct Case {
        float x1, y1, x2, y2, t, expected, tolerance;
    };
    // The input t is a position along x, not the curve's own parameter: with the third row's
    // control points, x reaches 0.2 at a parameter near 0.386, where y is about 0.725. The ends
    // must come back exactly, so that a finished movement rests on its target.
    const Case cases[] = {
        {1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3, 0.25f, 0.25f, 1e-4f},  // the diagonal returns its input
        {0.42f, 0.0f, 1.0f, 1.0f, 0.5f, 0.315357f, 2e-5f},           // ease-in at the middle
        {0.2f, 0.9f, 0.2f, 1.0f, 0.2f, 0.725434f, 5e-5f},            // ease-out rises fast
        {0.5f, 0.0f, 0.8f, 0.3f, 1.0f, 1.0f, 0},
        {0.5f, 0.0f, 0.8f, 0.3f, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2 << " at " << c.t);
        EXPECT_NEAR(ui::CubicBezier(c.x1, c.y1, c.x2, c.y2, c.t), c.expected, c.tolerance);
    }
}

TEST(EvaluateTween, WaitsOutTheDelayThenEases)
{
    ui::Tween tween;
    tween.From = ImVec2(0, 10);
    tween.To = ImVec2(100, 20);
    tween.Start = 2.0;
    tween.Duration = 1.0f;
    tween.Easing = ui::Linear;
    // Time 1.0 is before the start, so From is returned. At 2.5 half the duration has passed,
    // which gives y = 10 + 10 * 0.5 = 15.
    EXPECT_EQ(ui::EvaluateTween(tween, 1.0).x, 0);
    EXPECT_EQ(ui::EvaluateTween(tween, 2.5).x, 50);
    EXPECT_EQ(ui::EvaluateTween(tween, 2.5).y, 15);
    EXPECT_EQ(ui::EvaluateTween(tween, 3.0).x, 100);
    tween.Duration = 0;
    EXPECT_EQ(ui::EvaluateTween(tween, 2.0).x, 100) << "no duration jumps as soon as the start is reached";
}

// Frames of 1/8 s, so the clock's values are exact.
UiHarness::Options ExactClock()
{
    UiHarness::Options options;
    options.FrameTime = 0.125;
    return options;
}

TEST(Animate, StartsAtItsTargetAndRestartsFromTheValueOnScreen)
{
    UiHarness ui(ExactClock());
    float value = -1;
    float target = 10;
    const auto draw = [&] { value = ui::Animate(42, target, 1.0f, ui::Linear); };
    ui.Frame(draw);
    EXPECT_EQ(value, 10) << "the first request does not move";

    target = 20;
    // The changed target starts the movement in this frame with no time elapsed, hence still 10;
    // four more frames make 0.5 s of the 1 s.
    ui.Frame(draw);
    EXPECT_EQ(value, 10);
    ui.Frames(4, draw);
    EXPECT_FLOAT_EQ(value, 15);

    // Back to the old target before the end: a new movement from the value shown then.
    target = 10;
    // The old movement has run for 0.625 s here and shows 16.25, which becomes the new From. Half
    // a second later the value is halfway from 16.25 to 10, at 13.125.
    ui.Frame(draw);
    EXPECT_FLOAT_EQ(value, 16.25f);
    ui.Frames(4, draw);
    EXPECT_FLOAT_EQ(value, 13.125f);
    ui.Frames(4, draw);
    EXPECT_EQ(value, 10);

    // A NaN target counts as a change every time.
    target = NAN;
    ui.Frame(draw);
    EXPECT_TRUE(std::isnan(ui.Kit().Tweens[42].Value.To.x));
}

TEST(Animate, ATargetChangedDuringADelayStartsFromTheShownValueAfterANewDelay)
{
    UiHarness ui(ExactClock());
    float value = 0;
    float target = 0;
    const auto draw = [&] { value = ui::Animate(7, target, 0.5f, ui::Linear, 0.5f); };
    ui.Frame(draw);
    target = 1;
    // The first of these frames sets the start 0.5 s ahead, and the second is the 0.125 s.
    ui.Frames(2, draw);  // 0.125 s into the delay
    EXPECT_EQ(value, 0);
    target = 2;
    ui.Frame(draw);
    const ui::Tween& tween = ui.Kit().Tweens[7].Value;
    EXPECT_EQ(tween.From.x, 0);
    EXPECT_DOUBLE_EQ(tween.Start, ui.Now() + 0.5);
    // The fourth frame lands exactly on the new start, where the value is still From. Two more
    // make 0.25 s of the 0.5 s movement, halfway from 0 to 2.
    ui.Frames(4, draw);
    EXPECT_EQ(value, 0) << "still waiting out the new delay";
    ui.Frames(2, draw);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST(Animate, ASweepForgetsOnlyEntriesUntouchedForMoreThanASecond)
{
    // The ids 2, 1 and 3 are each asked for in a single frame, so their ages at the second sweep
    // differ by known steps. The one at exactly 1.0 s pins the limit as "more than", not "at
    // least".
    UiHarness ui(ExactClock());
    ui::KitState& kit = ui.Kit();
    // 0.875 s: B is asked for; 1.0 s: A is (and the first sweep runs); 2.0 s: the next sweep.
    for (int frame = 1; frame <= 16; ++frame) {
        ui.Frame([&] {
            if (frame == 7) ui::Animate(2, 1, 0.1f, ui::Out);
            if (frame == 8) ui::Animate(1, 1, 0.1f, ui::Out);
            if (frame == 16) ui::Animate(3, 1, 0.1f, ui::Out);
        });
        if (frame == 8) {
            EXPECT_DOUBLE_EQ(kit.LastSweep, 1.0);
        }
    }
    EXPECT_DOUBLE_EQ(ui.Now(), 2.0);
    EXPECT_DOUBLE_EQ(kit.LastSweep, 2.0);
    EXPECT_TRUE(kit.Tweens.count(1)) << "untouched for exactly 1.0 s";
    EXPECT_FALSE(kit.Tweens.count(2)) << "untouched for 1.125 s";
    EXPECT_TRUE(kit.Tweens.count(3));
}

TEST(Animate, IsAnimatingOnlyWhileAMovementIsStillAskedFor)
{
    UiHarness ui(ExactClock());
    float target = 0;
    ui.Frame([&] { ui::Animate(5, target, 2.0f, ui::Out); });
    ui.Frame([&] { EXPECT_FALSE(ui::IsAnimating()); });
    target = 1;
    ui.Frame([&] { ui::Animate(5, target, 2.0f, ui::Out); });
    // The 2 s movement is far from done, but the last request for it was a frame ago. In the next
    // frame the request comes before the check, so the same movement counts again.
    ui.Frame([&] { EXPECT_FALSE(ui::IsAnimating()) << "not asked for in 0.125 s"; });
    ui.Frame([&] {
        ui::Animate(5, target, 2.0f, ui::Out);
        EXPECT_TRUE(ui::IsAnimating());
    });
}

TEST(Animate, SnapPutsTheValueAtOnce)
{
    UiHarness ui(ExactClock());
    float value = 0;
    ui.Frame([&] { value = ui::Animate(9, 1, 1.0f, ui::Linear); });
    // The snap must come before the request: without it, the change from 1 to 0.25 would start a
    // movement and this frame would still show 1.
    ui.Frame([&] {
        ui::SnapAnimation(9, 0.25f);
        value = ui::Animate(9, 0.25f, 1.0f, ui::Linear);
    });
    EXPECT_EQ(value, 0.25f);
    ImVec2 pair;
    ui.Frame([&] {
        ui::SnapAnimationVec2(10, ImVec2(3, 4));
        pair = ui::AnimateVec2(10, ImVec2(3, 4), 1.0f, ui::Linear);
    });
    EXPECT_EQ(pair.x, 3);
    EXPECT_EQ(pair.y, 4);
}

TEST(Animate, TwoContextsAnimateTheSameIdApart)
{
    // Both contexts use one id with different targets. If they shared an entry, the overlay's 5
    // would count as a changed target and disturb the launcher's second request, which must still
    // give 1.
    UiHarness launcher(ExactClock());
    UiHarness overlay(ExactClock());
    const ImGuiID id = ui::AnimationId(0x57494E44, "fade");
    EXPECT_EQ(id, ImHashStr("fade", 0, 0x57494E44));
    float a = 0;
    float b = 0;
    launcher.Frame([&] { a = ui::Animate(id, 1, 1.0f, ui::Linear); });
    overlay.Frame([&] { b = ui::Animate(id, 5, 1.0f, ui::Linear); });
    launcher.Frame([&] { a = ui::Animate(id, 1, 1.0f, ui::Linear); });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 5);
}

}  // namespace
