/*
 * Checks how annotations and uniforms of an effect become settings, and how the runtime reads and
 * writes their values. The effects come mostly from EffectBuilder, whose Build returns settings in
 * the order the uniforms were added, so the tests index them by position. The value tests share a
 * fixture with a Runtime, whose setters, getters and reset work on the value buffer of the effect
 * passed in. Several tests fill the buffer or the output with junk first, so that a skipped write
 * shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "effect_fixture.hpp"
#include "effects/runtime.hpp"

namespace {

using fixture::EffectBuilder;
using fixture::Float;
using fixture::Int;
using fixture::Text;
using fixture::Type;
using fxlang::fx_type;

TEST(Annotations, FirstMatchDecidesAndOtherKindsGiveTheDefault) {
    // "label" appears twice, first as text and then as an integer. Asking for it as an integer
    // gives the default 9, not 5, because the search stops at the first name that matches.
    const std::vector<fxlang::fx_annotation> a = {
        Text("label", "Strength"),
        Int("label", 5),
        Float("ratio", {-2.7f, 0.5f}),
        Int("count", -3),
        Int("flag", 1, fx_type::t_bool),
        Int("big", -1, fx_type::t_uint),
        Text("number", "12"),
    };
    EXPECT_EQ(fx::AnnotationString(a, "label"), "Strength");
    EXPECT_EQ(fx::AnnotationString(a, "ratio"), "");
    EXPECT_EQ(fx::AnnotationString(a, "Label"), "");
    EXPECT_EQ(fx::AnnotationInt(a, "label", 9), 9);
    // Floats are cut towards zero, so -2.7 gives -2 and not -3.
    EXPECT_EQ(fx::AnnotationInt(a, "ratio", 9), -2);
    EXPECT_EQ(fx::AnnotationInt(a, "count", 9), -3);
    EXPECT_EQ(fx::AnnotationInt(a, "flag", 9), 1);
    EXPECT_EQ(fx::AnnotationInt(a, "number", 9), 9);
    EXPECT_EQ(fx::AnnotationInt(a, "missing", 9), 9);
    EXPECT_FLOAT_EQ(fx::AnnotationFloat(a, "ratio", 9, 1), 0.5f);
    // Index 16 lies past the value's slots and yields the default.
    EXPECT_FLOAT_EQ(fx::AnnotationFloat(a, "ratio", 9, 16), 9.0f);
    EXPECT_FLOAT_EQ(fx::AnnotationFloat(a, "count", 9, 0), -3.0f);
    // All bits set is read as unsigned 4294967295, and the nearest float to that is 4294967296.
    EXPECT_FLOAT_EQ(fx::AnnotationFloat(a, "big", 9, 0), 4294967296.0f);
    EXPECT_FLOAT_EQ(fx::AnnotationFloat(a, "number", 9, 0), 9.0f);
}

TEST(EffectSettings, UniformsBecomeSettingsFromTheirAnnotations) {
    EffectBuilder builder("Blur.fx");
    builder.Uniform("Radius", Type(fx_type::t_int));
    builder.Uniform("Amount", Type(fx_type::t_float));
    builder.Uniform("Tint", Type(fx_type::t_float, 3),
                    {Text("ui_label", "Tint colour"), Text("ui_tooltip", "Shade"), Text("ui_type", "color"),
                     Text("ui_category", "Look"), Int("ui_category_closed", 1), Int("ui_spacing", 2),
                     Int("noreset", 1), Float("ui_min", {0.25f}), Float("ui_max", {4}), Float("ui_step", {0.5f}),
                     Text("ui_units", "px"), Text("ui_text", "Note")});
    builder.Uniform("Hidden", Type(fx_type::t_float), {Int("hidden", 1)});
    builder.Uniform("Timer", Type(fx_type::t_float), {Text("source", "timer")});
    builder.Uniform("Shape", Type(fx_type::t_struct));
    const fx::Effect effect = builder.Build();

    // Hidden uniforms and the struct get a setting too, so positions in the list match positions
    // in the module.
    ASSERT_EQ(effect.settings.size(), 6u);
    EXPECT_EQ(effect.values.size(), effect.module.uniform_block_size);
    const fx::UniformSetting& radius = effect.settings[0];
    EXPECT_EQ(radius.label, "Radius");
    // Without a ui_step annotation an integer steps by 1 and a float by 0.001; without limits the
    // range is the whole float range.
    EXPECT_FLOAT_EQ(radius.step, 1.0f);
    EXPECT_EQ(radius.min, -std::numeric_limits<float>::max());
    EXPECT_EQ(radius.max, std::numeric_limits<float>::max());
    EXPECT_FALSE(radius.hidden);
    EXPECT_FLOAT_EQ(effect.settings[1].step, 0.001f);

    const fx::UniformSetting& tint = effect.settings[2];
    EXPECT_EQ(tint.label, "Tint colour");
    EXPECT_EQ(tint.tooltip, "Shade");
    EXPECT_EQ(tint.ui_type, "color");
    EXPECT_EQ(tint.category, "Look");
    EXPECT_TRUE(tint.category_closed);
    EXPECT_EQ(tint.spacing, 2);
    EXPECT_TRUE(tint.noreset);
    EXPECT_FLOAT_EQ(tint.min, 0.25f);
    EXPECT_FLOAT_EQ(tint.max, 4.0f);
    EXPECT_FLOAT_EQ(tint.step, 0.5f);
    EXPECT_EQ(tint.units, "px");
    EXPECT_EQ(tint.text, "Note");
    EXPECT_EQ(tint.offset, 32u);
    EXPECT_EQ(tint.uniform_index, 2u);

    EXPECT_TRUE(effect.settings[3].hidden);
    EXPECT_TRUE(effect.settings[4].hidden);
    // A source annotation both selects the source kind and hides the setting, with no separate
    // hidden annotation.
    EXPECT_EQ(effect.settings[4].source_kind, fx::SourceKind::timer);
    EXPECT_TRUE(effect.settings[5].hidden);
}

TEST(EffectSettings, ListItemsEndInTwoNuls) {
    // Items are separated by NULs, so the strings are built with explicit lengths. Only the
    // missing terminators are added: three bytes gain two, four bytes that already end in a NUL
    // gain one, and an empty list stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("A\0B", 3), std::string("A\0B\0\0", 5)},
        {std::string("A\0B\0", 4), std::string("A\0B\0\0", 5)},
        {"", ""},
    };
    for (const auto& [items, terminated] : cases) {
        EffectBuilder builder("List.fx");
        builder.Uniform("Mode", Type(fx_type::t_int), {Text("ui_items", items)});
        EXPECT_EQ(builder.Build().settings[0].items, terminated);
    }
}

TEST(EffectSettings, ValueBufferIsRoundedUpToSixteenBytes) {
    fx::Effect effect;
    effect.module.uniform_block_size = 20;
    // Stale content of the wrong size: it must be replaced, not extended. A block of 20 bytes
    // needs two 16-byte units, hence 32 zeros.
    effect.values.assign(3, 0xFF);
    fx::BuildUniformSettings(effect);
    EXPECT_EQ(effect.values, std::vector<uint8_t>(32, 0));
}

TEST(EffectSettings, ComponentsAreAddressedByRowsAndArrayElements) {
    struct Case {
        fx_type type;
        uint32_t component;
        uint32_t offset;
    };
    // Type takes the base, rows, columns and array length. A plain vector is packed, so component
    // 3 is at 12. A matrix starts each row on 16 bytes: in a 2x3, component 4 is row 1, column 1,
    // at 16 + 4 = 20. Array elements start on 16 bytes as well: component 6 of a 2x3 array opens
    // the second element, after two rows, at 32.
    const Case cases[] = {
        {Type(fx_type::t_float, 4), 3, 12},       {Type(fx_type::t_float, 2, 3), 4, 20},
        {Type(fx_type::t_float, 2, 3, 2), 6, 32}, {Type(fx_type::t_float, 3, 1, 2), 3, 16},
        {Type(fx_type::t_int, 1, 1, 4), 2, 32},
    };
    for (const Case& c : cases) {
        fx::UniformSetting setting;
        setting.type = c.type;
        // A non-zero base shows that the component offset is added to the setting's own offset.
        setting.offset = 64;
        EXPECT_EQ(setting.ComponentOffset(c.component), 64 + c.offset) << c.type.describe();
    }
}

class UniformValues : public ::testing::Test {
protected:
    fx::Runtime runtime;
};

TEST_F(UniformValues, ComponentsConvertForTheBaseKind) {
    EffectBuilder builder("Values.fx");
    builder.Uniform("Count", Type(fx_type::t_uint));
    builder.Uniform("Offset", Type(fx_type::t_int));
    builder.Uniform("On", Type(fx_type::t_bool, 2));
    builder.Uniform("Amount", Type(fx_type::t_float));
    fx::Effect effect = builder.Build();
    const fx::UniformSetting &count = effect.settings[0], &offset = effect.settings[1], &on = effect.settings[2],
                             &amount = effect.settings[3];

    // Out-of-range floats are clamped for an unsigned uniform: -5.7 becomes 0 and 5e9 becomes
    // 4294967295. A plain C++ cast of either would be undefined.
    const float negative = -5.7f, three = 3.9f, huge = 5e9f;
    float back = 0;
    int32_t word = 0;
    runtime.SetUniformFloats(effect, count, &negative, 1);
    runtime.GetUniformInts(effect, count, &word, 1);
    EXPECT_EQ(word, 0);
    runtime.SetUniformFloats(effect, count, &huge, 1);
    runtime.GetUniformFloats(effect, count, &back, 1);
    EXPECT_FLOAT_EQ(back, 4294967296.0f);  // 4294967295 read as unsigned

    runtime.SetUniformFloats(effect, offset, &three, 1);
    runtime.GetUniformInts(effect, offset, &word, 1);
    EXPECT_EQ(word, 3);
    const int32_t minusOne = -1;
    runtime.SetUniformInts(effect, offset, &minusOne, 1);
    runtime.GetUniformFloats(effect, offset, &back, 1);
    EXPECT_FLOAT_EQ(back, -1.0f);

    // For a bool, anything other than zero counts as true, NaN included, and is stored as 1. The
    // integer 5 further down is reduced to 1 in the same way.
    const float flags[2] = {0.0f, std::nanf("")};
    int32_t stored[2] = {7, 7};
    runtime.SetUniformFloats(effect, on, flags, 2);
    runtime.GetUniformInts(effect, on, stored, 2);
    EXPECT_EQ(stored[0], 0);
    EXPECT_EQ(stored[1], 1);
    const int32_t five[2] = {5, 0};
    runtime.SetUniformInts(effect, on, five, 2);
    runtime.GetUniformInts(effect, on, stored, 2);
    EXPECT_EQ(stored[0], 1);
    EXPECT_EQ(stored[1], 0);

    // The integer is converted to 7.0 rather than having its bits copied into the float.
    const int32_t seven = 7;
    runtime.SetUniformInts(effect, amount, &seven, 1);
    runtime.GetUniformFloats(effect, amount, &back, 1);
    EXPECT_FLOAT_EQ(back, 7.0f);
    runtime.GetUniformInts(effect, amount, &word, 1);
    EXPECT_EQ(word, 7);
}

TEST_F(UniformValues, ComponentsPastTheBufferAreNeverTouched) {
    fx::Effect effect;
    // The buffer ends at 32, so only the first element, at 16, is inside it. Writes to the other
    // two are dropped, and reads of them give 0 instead of leaving the 9 in place.
    effect.values.assign(32, 0);
    fx::UniformSetting setting;
    setting.type = Type(fx_type::t_int, 1, 1, 3);  // elements at 16, 32 and 48
    setting.offset = 16;
    const int32_t in[3] = {1, 2, 3};
    runtime.SetUniformInts(effect, setting, in, 3);
    int32_t out[3] = {9, 9, 9};
    runtime.GetUniformInts(effect, setting, out, 3);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(effect.values.size(), 32u);
}

TEST_F(UniformValues, ResetWritesTheInitialValueOrZeros) {
    EffectBuilder builder("Reset.fx");
    fxlang::fx_uniform& weights = builder.Uniform("Weights", Type(fx_type::t_float, 2, 1, 3));
    weights.has_value = 1;
    // Two initial elements for an array of three: the third has no value and must be reset to
    // zeros.
    weights.value.elements.resize(2);
    weights.value.elements[0].slots[0].as_float = 1.5f;
    weights.value.elements[0].slots[1].as_float = 2.5f;
    weights.value.elements[1].slots[0].as_float = 3.5f;
    fxlang::fx_uniform& timer = builder.Uniform("Timer", Type(fx_type::t_int), {Text("source", "timer")});
    timer.has_value = 1;
    // This initial value must be ignored, because a uniform fed by a source is reset to zero.
    timer.value.slots[0].as_int = 42;
    fxlang::fx_uniform& level = builder.Uniform("Level", Type(fx_type::t_int));
    level.has_value = 1;
    level.value.slots[0].as_int = -4;
    fx::Effect effect = builder.Build();
    // Makes any byte that the reset leaves alone visible, which matters most where zeros are
    // expected.
    std::fill(effect.values.begin(), effect.values.end(), 0xAB);

    for (const fx::UniformSetting& setting : effect.settings) runtime.ResetUniform(effect, setting);
    float values[6] = {};
    runtime.GetUniformFloats(effect, effect.settings[0], values, 6);
    EXPECT_EQ(std::vector<float>(values, values + 6), (std::vector<float>{1.5f, 2.5f, 3.5f, 0, 0, 0}));
    int32_t word = 1;
    runtime.GetUniformInts(effect, effect.settings[1], &word, 1);
    EXPECT_EQ(word, 0);
    runtime.GetUniformInts(effect, effect.settings[2], &word, 1);
    EXPECT_EQ(word, -4);
}

}  // namespace
