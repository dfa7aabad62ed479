/*
 * Checks how a uniform with a "source" annotation gets its value. The source text becomes a
 * SourceKind, the other annotations become SourceParams, and UpdateSpecialUniforms writes the
 * result into the effect's uniform data. The first two steps are tested as plain functions. The
 * other tests build an effect in memory, set the Runtime's public state by hand as a frame would
 * leave it, update, and read the uniform back, so the state has to be set before the update that
 * is meant to see it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

#include "effect_fixture.hpp"
#include "effects/runtime.hpp"

namespace {

using fixture::EffectBuilder;
using fixture::Float;
using fixture::Int;
using fixture::Text;
using fixture::Type;
using fxlang::fx_type;

// Matching is by exact case, so "Timer" is unknown although "timer" is a source. Empty text is
// kept apart from unknown text: it yields none. The ui_ and overlay_ spellings of the open state
// lead to one kind.
TEST(SpecialUniforms, SourceTextsNameTheirKindExactly) {
    const std::pair<const char*, fx::SourceKind> cases[] = {
        {"", fx::SourceKind::none},
        {"timer", fx::SourceKind::timer},
        {"ui_open", fx::SourceKind::overlay_open},
        {"overlay_open", fx::SourceKind::overlay_open},
        {"ui_hovered", fx::SourceKind::overlay_hovered},
        {"bufready_depth", fx::SourceKind::bufready_depth},
        {"Timer", fx::SourceKind::unknown},
        {"depth", fx::SourceKind::unknown},
    };
    for (const auto& [text, kind] : cases) EXPECT_EQ(fx::SourceKindOf(text), kind) << text;
}

TEST(SpecialUniforms, ParametersAreReadPerKind) {
    // The integer limits accept a float annotation and drop its fraction, so a max of 9.8 becomes
    // 9 and not 10.
    const fx::SourceParams random =
        fx::ReadSourceParams(fx::SourceKind::random, {Int("min", 3), Float("max", {9.8f})});
    EXPECT_EQ(random.int_min, 3);
    EXPECT_EQ(random.int_max, 9);
    EXPECT_EQ(fx::ReadSourceParams(fx::SourceKind::random, {}).int_max, 32767);

    // No max is given here, so pingpong falls back to an upper limit of 1. The mouse wheel below
    // falls back to 0 instead: the defaults depend on the kind.
    const fx::SourceParams pingpong = fx::ReadSourceParams(
        fx::SourceKind::pingpong, {Float("step", {2, 5}), Float("smoothing", {0.5f})});
    EXPECT_FLOAT_EQ(pingpong.float_max, 1.0f);
    EXPECT_FLOAT_EQ(pingpong.step[0], 2.0f);
    EXPECT_FLOAT_EQ(pingpong.step[1], 5.0f);
    EXPECT_FLOAT_EQ(pingpong.smoothing, 0.5f);

    // An integer toggle annotation wins over mode "press", and a mode that is not recognised, such
    // as "hold", sets neither flag.
    const struct {
        std::vector<fxlang::fx_annotation> annotations;
        bool toggle, press;
    } modes[] = {
        {{Text("mode", "toggle")}, true, false},
        {{Text("mode", "press"), Int("toggle", 1)}, true, false},
        {{Text("mode", "press")}, false, true},
        {{Text("mode", "hold")}, false, false},
    };
    for (const auto& mode : modes) {
        const fx::SourceParams key = fx::ReadSourceParams(fx::SourceKind::key, mode.annotations);
        EXPECT_EQ(key.toggle, mode.toggle);
        EXPECT_EQ(key.press, mode.press);
    }

    // A step of 0 is replaced by 1, since a wheel multiplied by nothing could never move the
    // value.
    const fx::SourceParams wheel = fx::ReadSourceParams(fx::SourceKind::mousewheel, {Float("step", {0})});
    EXPECT_FLOAT_EQ(wheel.step[0], 1.0f);
    EXPECT_FLOAT_EQ(wheel.float_max, 0.0f);
}

// GoogleTest creates a new fixture for each test, but within one test Make replaces only the
// effect. The runtime stays, so its frame time, keys and wheel carry over from one Make to the
// next.
class SourceUpdate : public ::testing::Test {
protected:
    // One effect with a single uniform of the given type and annotations.
    void Make(fx_type type, std::vector<fxlang::fx_annotation> annotations) {
        EffectBuilder builder("Sources.fx");
        builder.Uniform("Value", type, std::move(annotations));
        effect = builder.Build();
    }
    // Two components are the default because pingpong and mousewheel keep more than the value:
    // pingpong puts its direction in the second one, mousewheel the latest movement.
    std::vector<float> Floats(uint64_t count = 2) {
        std::vector<float> values(count);
        runtime.GetUniformFloats(effect, effect.settings[0], values.data(), count);
        return values;
    }
    int32_t IntValue() {
        int32_t value = 0;
        runtime.GetUniformInts(effect, effect.settings[0], &value, 1);
        return value;
    }
    // Stands for one frame. Sources such as a toggled key build on the value of the update before,
    // so an extra call changes what later frames see.
    int32_t Step() {
        runtime.UpdateSpecialUniforms(effect);
        return IntValue();
    }

    fx::Runtime runtime;
    fx::Effect effect;
};

// As a bool the frame count gives its parity and not "non-zero": frames 1, 2, 3, 4 read 0, 1, 0,
// 1.
TEST_F(SourceUpdate, FrameCountAsBoolAlternatesStartingWithZero) {
    Make(Type(fx_type::t_bool), {Text("source", "framecount")});
    std::vector<int32_t> seen;
    for (uint32_t frame = 1; frame <= 4; ++frame) {
        runtime.frame_count = frame;
        seen.push_back(Step());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 0, 1}));

    Make(Type(fx_type::t_float), {Text("source", "framecount")});
    // Above the largest int32_t, 2147483647, so a signed conversion on the way to the float would
    // show up as a negative number.
    runtime.frame_count = 4000000000u;
    runtime.UpdateSpecialUniforms(effect);
    EXPECT_FLOAT_EQ(Floats(1)[0], 4e9f);
}

TEST_F(SourceUpdate, RandomStaysInItsSpanEvenOverTheWholeIntRange) {
    // The values start at min and reach at most 32767 above it. With max below min the distance
    // still counts upwards: 5 and 2 are 3 apart, which gives 5 to 8. From INT_MIN to INT_MAX the
    // distance does not fit into 32 bits, so it must not be computed as an int.
    const struct {
        int32_t min, max;
        int64_t low, high;
    } cases[] = {
        {10, 10, 10, 10},
        {5, 2, 5, 8},
        {INT_MIN, INT_MAX, INT_MIN, int64_t(INT_MIN) + 32767},
        {-3, INT_MAX, -3, 32764},
    };
    for (const auto& c : cases) {
        Make(Type(fx_type::t_int), {Text("source", "random"), Int("min", c.min), Int("max", c.max)});
        std::set<int32_t> seen;
        for (int i = 0; i < 200; ++i) {
            const int32_t value = Step();
            EXPECT_GE(value, c.low);
            EXPECT_LE(value, c.high);
            seen.insert(value);
        }
        // A span of one value cannot vary. For the others, 200 equal draws are so unlikely that a
        // single distinct value means nothing was drawn.
        if (c.low != c.high) {
            EXPECT_GT(seen.size(), 1u) << c.min << ".." << c.max;
        }
    }
}

// Without a step annotation the value still moves by 0.05 in a one-second frame. It goes 0.05,
// 0.1, 0.05, 0, and the second component changes to -1 on reaching the upper limit and to 1 on
// reaching the lower one. The starting direction of 0 counts as upwards. Exact comparison works
// because 0.1f is exactly twice 0.05f.
TEST_F(SourceUpdate, PingPongMovesAtLeastSlowlyAndTurnsAtItsLimits) {
    Make(Type(fx_type::t_float, 2), {Text("source", "pingpong"), Float("min", {0}), Float("max", {0.1f})});
    runtime.frame_time_ms = 1000;
    runtime.UpdateSpecialUniforms(effect);
    EXPECT_EQ(Floats(), (std::vector<float>{0.05f, 0.0f}));
    runtime.UpdateSpecialUniforms(effect);
    EXPECT_EQ(Floats(), (std::vector<float>{0.1f, -1.0f}));
    runtime.UpdateSpecialUniforms(effect);
    runtime.UpdateSpecialUniforms(effect);
    EXPECT_EQ(Floats(), (std::vector<float>{0.0f, 1.0f}));

    // A random step range whose width comes to zero must not divide by it.
    Make(Type(fx_type::t_float, 2), {Text("source", "pingpong"), Float("max", {100}), Float("step", {2, 1})});
    // The frame time is still 1000 ms from above, so the lower step of 2 per second takes the new
    // uniform from 0 to 2.
    runtime.UpdateSpecialUniforms(effect);
    EXPECT_FLOAT_EQ(Floats()[0], 2.0f);
}

// The limits are given in reverse, min 5 and max -2, and hold all the same: 3 + 3 stops at 5, then
// 5 - 20 stops at -2. The second component is the raw movement and is not limited, hence -20. The
// update does not clear wheel_delta, so the second call adds the same 3 again.
TEST_F(SourceUpdate, MouseWheelAccumulatesWithinItsLimits) {
    Make(Type(fx_type::t_float, 2), {Text("source", "mousewheel"), Float("min", {5}), Float("max", {-2})});
    runtime.wheel_delta = 3;
    runtime.UpdateSpecialUniforms(effect);
    EXPECT_EQ(Floats(), (std::vector<float>{3.0f, 3.0f}));
    runtime.UpdateSpecialUniforms(effect);
    EXPECT_EQ(Floats(), (std::vector<float>{5.0f, 3.0f}));
    runtime.wheel_delta = -20;
    runtime.UpdateSpecialUniforms(effect);
    EXPECT_EQ(Floats(), (std::vector<float>{-2.0f, -20.0f}));
}

TEST_F(SourceUpdate, KeysFollowTheirModes) {
    struct Frame {
        uint8_t down, pressed;
    };
    // The key goes down, is held, is released, goes down again and is released. Pressed is set
    // only in the frame in which the key goes down. A toggle flips on pressed, "press" copies
    // pressed, and without a mode the value follows down.
    const Frame frames[] = {{1, 1}, {1, 0}, {0, 0}, {1, 1}, {0, 0}};
    const struct {
        const char* mode;
        std::vector<int32_t> values;
    } modes[] = {
        {"toggle", {1, 1, 1, 0, 0}},
        {"press", {1, 0, 0, 1, 0}},
        {"", {1, 1, 0, 1, 0}},
    };
    for (const auto& mode : modes) {
        // A new effect for each mode, so that a toggled value does not carry over into the next
        // row.
        Make(Type(fx_type::t_int), {Text("source", "key"), Int("keycode", 0x41), Text("mode", mode.mode)});
        std::vector<int32_t> seen;
        for (const Frame& frame : frames) {
            runtime.keys_down[0x41] = frame.down;
            runtime.keys_pressed[0x41] = frame.pressed;
            seen.push_back(Step());
        }
        EXPECT_EQ(seen, mode.values) << mode.mode;
    }

    // Codes outside the keyboard's and the mouse's ranges leave the value alone.
    for (const auto& [source, code] : {std::pair{"key", 7}, std::pair{"key", 256}, std::pair{"mousebutton", 5}}) {
        Make(Type(fx_type::t_int), {Text("source", source), Int("keycode", code)});
        // Neither 0 nor 1, the values a key can write, so a write of either kind would be noticed.
        // With the keys and buttons held down below, a code that was accepted by mistake would
        // replace the 9.
        const int32_t marker = 9;
        runtime.SetUniformInts(effect, effect.settings[0], &marker, 1);
        runtime.keys_down.fill(1);
        runtime.buttons_down.fill(1);
        EXPECT_EQ(Step(), 9) << source << " " << code;
    }
}

TEST_F(SourceUpdate, MenuItemsCountOnlyForTheirOwnEffect) {
    EffectBuilder builder("Menu.fx");
    builder.Uniform("Strength", Type(fx_type::t_float));
    builder.Uniform("Active", Type(fx_type::t_int), {Text("source", "overlay_active")});
    builder.Uniform("Hovered", Type(fx_type::t_int), {Text("source", "ui_hovered")});
    effect = builder.Build();
    // Belongs to no effect, so its address matches none of the settings of the effect under test.
    fx::UniformSetting elsewhere;
    const auto state = [&] {
        runtime.UpdateSpecialUniforms(effect);
        int32_t active = 0, hovered = 0;
        runtime.GetUniformInts(effect, effect.settings[1], &active, 1);
        runtime.GetUniformInts(effect, effect.settings[2], &hovered, 1);
        return std::pair{active, hovered};
    };
    // These pointers lead into effect.settings, so the effect must not be rebuilt or moved while
    // the runtime holds them.
    runtime.active_setting = &effect.settings[0];
    runtime.item_hovered = true;
    EXPECT_EQ(state(), std::pair(0, 0));  // menu closed
    runtime.overlay_open = true;
    EXPECT_EQ(state(), std::pair(1, 1));
    runtime.active_setting = &elsewhere;
    // The hovered value is the setting's position counted from one, so settings[2] reads 3 and 0
    // is left to mean that no item of this effect is hovered.
    runtime.hovered_setting = &effect.settings[2];
    EXPECT_EQ(state(), std::pair(0, 3));
}

TEST_F(SourceUpdate, FrameStateIsCopiedIn) {
    EffectBuilder builder("Frame.fx");
    builder.Uniform("Time", Type(fx_type::t_float), {Text("source", "frametime")});
    builder.Uniform("Timer", Type(fx_type::t_float), {Text("source", "timer")});
    builder.Uniform("Point", Type(fx_type::t_float, 2), {Text("source", "mousepoint")});
    builder.Uniform("Shot", Type(fx_type::t_bool), {Text("source", "screenshot")});
    builder.Uniform("Date", Type(fx_type::t_int, 4), {Text("source", "date")});
    builder.Uniform("Unknown", Type(fx_type::t_int), {Text("source", "weather")});
    effect = builder.Build();
    runtime.frame_time_ms = 16.5f;
    // The timer is the distance between these two time points in milliseconds, so no waiting is
    // needed to get 2500.
    runtime.last_frame_time = runtime.start_time + std::chrono::milliseconds(2500);
    runtime.mouse_x = 10;
    runtime.mouse_y = 20;
    runtime.screenshot_frame = true;
    runtime.UpdateSpecialUniforms(effect);

    const auto floats = [&](std::size_t index, uint64_t count) {
        std::vector<float> values(count);
        runtime.GetUniformFloats(effect, effect.settings[index], values.data(), count);
        return values;
    };
    EXPECT_EQ(floats(0, 1), std::vector<float>{16.5f});
    EXPECT_EQ(floats(1, 1), std::vector<float>{2500.0f});
    EXPECT_EQ(floats(2, 2), (std::vector<float>{10, 20}));
    EXPECT_EQ(floats(3, 1), std::vector<float>{1});
    // The date depends on when the test runs, so only ranges are checked. The fourth component
    // counts seconds within a day and stays below 24 * 60 * 60 = 86400.
    const std::vector<float> date = floats(4, 4);
    EXPECT_GE(date[0], 2020);
    EXPECT_GE(date[1], 1);
    EXPECT_LE(date[1], 12);
    EXPECT_LT(date[3], 86400);
    // "weather" is not a known source; the uniform keeps its initial 0 and does not disturb the
    // ones before it.
    EXPECT_EQ(floats(5, 1), std::vector<float>{0});
}

}  // namespace
