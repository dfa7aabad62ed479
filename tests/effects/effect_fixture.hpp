/*
 * Builds fx::Effect values by hand for tests. The free functions make types and annotations, which
 * go into the builder's Uniform and Technique calls. Those append to one effect, whose
 * uniform_block_size also serves as the offset of the next uniform. Build derives the settings and
 * moves the effect out, so it has to be the last call on a builder.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compiler/fx_module.hpp"
#include "effects/effect.hpp"

// Compiled effects made in the test, without the compiler: module records with the uniforms,
// annotations and techniques a case needs.
namespace fixture {

using fxlang::fx_type;

inline fx_type Type(unsigned base, unsigned rows = 1, unsigned cols = 1, int32_t arrayLength = 0) {
    fx_type type;
    type.base = base;
    type.rows = rows;
    type.cols = cols;
    type.array_length = arrayLength;
    return type;
}

inline fxlang::fx_annotation Text(const std::string& name, const std::string& text) {
    fxlang::fx_annotation annotation;
    annotation.type = Type(fx_type::t_string);
    annotation.name = name;
    annotation.value.text = text;
    return annotation;
}

// Another base can be given for a type whose value is read from the same integer slot.
inline fxlang::fx_annotation Int(const std::string& name, int32_t value, unsigned base = fx_type::t_int) {
    fxlang::fx_annotation annotation;
    annotation.type = Type(base);
    annotation.name = name;
    annotation.value.slots[0].as_int = value;
    return annotation;
}

// The number of values becomes the row count, so {0, 0.5, 1} makes a three-component vector with
// its values in slots 0 to 2.
inline fxlang::fx_annotation Float(const std::string& name, std::vector<float> values) {
    fxlang::fx_annotation annotation;
    annotation.type = Type(fx_type::t_float, static_cast<unsigned>(values.size()));
    annotation.name = name;
    for (std::size_t i = 0; i < values.size(); ++i) annotation.value.slots[i].as_float = values[i];
    return annotation;
}

// Uniforms are laid out one after another, each starting on a 16-byte boundary.
class EffectBuilder {
public:
    explicit EffectBuilder(std::string fileName) {
        effect_.file_name = std::move(fileName);
        effect_.compiled = true;
    }

    // The reference points into a vector and may dangle after the next call to Uniform, so finish
    // changing one uniform before adding another.
    fxlang::fx_uniform& Uniform(const std::string& name, fx_type type,
                                std::vector<fxlang::fx_annotation> annotations = {}) {
        fxlang::fx_uniform uniform;
        uniform.type = type;
        uniform.name = name;
        uniform.offset = effect_.module.uniform_block_size;
        const uint32_t elements = type.array_length > 0 ? uint32_t(type.array_length) : 1;
        const uint32_t rowsOrElements = type.cols > 1 ? elements * type.rows : elements;
        // Each matrix row and each array element takes 16 bytes, a plain vector 4 bytes a
        // component. Three components need 12 bytes, an array of three floats 48, and two 4x4
        // matrices 2 * 4 * 16 = 128.
        uniform.size = type.cols > 1 || type.array_length > 0 ? 16 * rowsOrElements : 4 * type.rows;
        uniform.annotations = std::move(annotations);
        // Rounds the size up to whole 16-byte units: 12 bytes at offset 16 move the next uniform
        // to 32.
        effect_.module.uniform_block_size = uniform.offset + (uniform.size + 15) / 16 * 16;
        effect_.module.uniforms.push_back(std::move(uniform));
        return effect_.module.uniforms.back();
    }

    EffectBuilder& Technique(const std::string& name, std::vector<fxlang::fx_annotation> annotations = {}) {
        fxlang::fx_technique technique;
        technique.name = name;
        technique.annotations = std::move(annotations);
        effect_.module.techniques.push_back(std::move(technique));
        return *this;
    }

    EffectBuilder& Failed(const std::string& messages) {
        effect_.compiled = false;
        effect_.messages = messages;
        return *this;
    }

    // The effect with its settings built, as a compile hands it over.
    fx::Effect Build() {
        // Runs here because it needs the complete list of uniforms.
        fx::BuildUniformSettings(effect_);
        return std::move(effect_);
    }

private:
    fx::Effect effect_;
};

}  // namespace fixture
