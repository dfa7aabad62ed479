/*
 * Moves uniform values between a caller's int or float array and the byte buffer of an effect. The
 * getters and setters limit the count to what the uniform has, ask the setting for each
 * component's byte offset, check that the word fits and convert it by base kind. ResetUniform
 * takes the same path to the buffer but copies the words of the initializer as raw bits.
 */
#include <algorithm>
#include <cstring>

#include "effects/runtime.hpp"
#include "effects/value_kinds.hpp"

// Single components of an effect's value buffer, converted for the uniform's base kind. Every
// component is one 32-bit word; one that would lie past the buffer reads as 0 and is never
// written.
namespace fx {

namespace {

// Adds in 64 bits so that a position near the top of the range cannot wrap: 0xFFFFFFFE + 4 would
// become 2 in 32 bits and pass.
bool WordFits(const Effect& effect, uint32_t position)
{
    return uint64_t(position) + 4 <= effect.values.size();
}

// The caller must have checked WordFits, as nothing is checked here. Copying the bytes works at a
// position of any alignment.
uint32_t ReadWord(const Effect& effect, uint32_t position)
{
    uint32_t word = 0;
    std::memcpy(&word, effect.values.data() + position, sizeof word);
    return word;
}

void WriteWord(Effect& effect, uint32_t position, uint32_t word)
{
    std::memcpy(effect.values.data() + position, &word, sizeof word);
}

// Reinterprets the bits without converting the number: 0x3F800000 gives 1.0.
float WordAsFloat(uint32_t word)
{
    float value = 0;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

uint32_t FloatAsWord(float value)
{
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// Compares in 64 bits before narrowing, so a huge count is limited to the component count instead
// of being cut to its low 32 bits.
uint32_t CountOf(const UniformSetting& setting, uint64_t count)
{
    return static_cast<uint32_t>(std::min<uint64_t>(count, setting.ComponentCount()));
}

}  // namespace

// Entries of out beyond the uniform's component count are left untouched, so a caller that asks
// for more must fill them itself.
void Runtime::GetUniformInts(const Effect& effect, const UniformSetting& setting, int32_t* out, uint64_t count) const
{
    const uint32_t n = CountOf(setting, count);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t position = setting.ComponentOffset(i);
        if (!WordFits(effect, position)) {
            out[i] = 0;
            continue;
        }
        const uint32_t word = ReadWord(effect, position);
        // A float loses its fraction toward zero, so -2.7 gives -2. Other kinds keep their bits,
        // so an unsigned value above INT32_MAX comes out negative.
        out[i] = IsFloatKind(setting.type.base) ? TruncateToInt(WordAsFloat(word)) : static_cast<int32_t>(word);
    }
}

void Runtime::GetUniformFloats(const Effect& effect, const UniformSetting& setting, float* out, uint64_t count) const
{
    const uint32_t n = CountOf(setting, count);
    const unsigned base = setting.type.base;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t position = setting.ComponentOffset(i);
        if (!WordFits(effect, position)) {
            out[i] = 0.0f;
            continue;
        }
        const uint32_t word = ReadWord(effect, position);
        if (IsFloatKind(base)) {
            out[i] = WordAsFloat(word);
        } else if (IsSignedKind(base)) {
            // The signed cast decides the result: the word 0xFFFFFFFF reads as -1.0 here and as
            // about 4.29e9 in the branch below.
            out[i] = static_cast<float>(static_cast<int32_t>(word));
        } else {
            out[i] = static_cast<float>(word);
        }
    }
}

void Runtime::SetUniformInts(Effect& effect, const UniformSetting& setting, const int32_t* in, uint64_t count)
{
    const uint32_t n = CountOf(setting, count);
    const unsigned base = setting.type.base;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t position = setting.ComponentOffset(i);
        // Stops at the first component past the buffer and keeps those already written, whereas
        // the getters fill in a 0 and go on.
        if (!WordFits(effect, position)) return;
        uint32_t word = static_cast<uint32_t>(in[i]);
        // Any nonzero input is stored as exactly 1, so 5 does not end up as the word 5 in a bool.
        if (base == fxlang::fx_type::t_bool) word = in[i] != 0 ? 1 : 0;
        if (IsFloatKind(base)) word = FloatAsWord(static_cast<float>(in[i]));
        WriteWord(effect, position, word);
    }
}

void Runtime::SetUniformFloats(Effect& effect, const UniformSetting& setting, const float* in, uint64_t count)
{
    const uint32_t n = CountOf(setting, count);
    const unsigned base = setting.type.base;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t position = setting.ComponentOffset(i);
        if (!WordFits(effect, position)) return;
        uint32_t word = 0;
        if (base == fxlang::fx_type::t_bool) {
            word = in[i] != 0.0f ? 1 : 0;  // NaN counts as not 0
        } else if (IsFloatKind(base)) {
            word = FloatAsWord(in[i]);
        } else if (IsSignedKind(base)) {
            word = static_cast<uint32_t>(TruncateToInt(in[i]));
        } else {
            // Negative input gives 0 here, while the signed branch turns -1.5 into -1.
            word = TruncateToUnsigned(in[i]);
        }
        WriteWord(effect, position, word);
    }
}

void Runtime::ResetUniform(Effect& effect, const UniformSetting& setting)
{
    // Starts as zeros, so whatever the initializer does not cover is reset to 0 by the last loop.
    std::vector<uint32_t> words(setting.ComponentCount(), 0);
    const std::vector<fxlang::fx_uniform>& uniforms = effect.module.uniforms;
    const fxlang::fx_uniform* uniform =
        setting.uniform_index < uniforms.size() ? &uniforms[setting.uniform_index] : nullptr;
    // A uniform with a source always starts from zeros.
    if (setting.source.empty() && uniform != nullptr && uniform->has_value) {
        const uint32_t perElement = setting.type.rows * setting.type.cols;
        const uint32_t elements = setting.type.array_length > 0 ? uint32_t(setting.type.array_length) : 1;
        const fxlang::constant_value zero;
        for (uint32_t e = 0; e < elements; ++e) {
            // A plain uniform takes its own value and an array takes one constant per element;
            // elements beyond the initializer's list use the default constant.
            const fxlang::constant_value& element = setting.type.array_length == 0       ? uniform->value
                                                    : e < uniform->value.elements.size() ? uniform->value.elements[e]
                                                                                         : zero;
            // An element supplies at most 16 slots. Elements are packed without gaps in words:
            // with 3 components each, element 1 fills words 3 to 5.
            const uint32_t copied = std::min<uint32_t>(perElement, 16);
            for (uint32_t k = 0; k < copied; ++k) words[e * perElement + k] = element.slots[k].as_uint;
        }
    }
    for (uint32_t k = 0; k < words.size(); ++k) {
        // The packed index k is mapped to its place in the buffer here, so the layout of the
        // buffer matters only to ComponentOffset.
        const uint32_t position = setting.ComponentOffset(k);
        if (WordFits(effect, position)) WriteWord(effect, position, words[k]);
    }
}

}  // namespace fx
