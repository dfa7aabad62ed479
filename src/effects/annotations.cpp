/*
 * Reads annotations by name from a parsed effect and converts them to the type the caller wants.
 * The three readers share FindAnnotation and then let the declared base type decide which member
 * of a value slot is read. A missing name or an unsuitable type is no error: it gives the
 * fallback, or an empty string.
 */
#include "effects/uniform_setting.hpp"
#include "effects/value_kinds.hpp"

namespace fx {

namespace {

// The first match wins when a name occurs twice. The pointer leads into the vector, so it must not
// outlive it.
const fxlang::fx_annotation* FindAnnotation(const std::vector<fxlang::fx_annotation>& annotations,
                                            const std::string& name)
{
    for (const fxlang::fx_annotation& annotation : annotations) {
        if (annotation.name == name) return &annotation;
    }
    return nullptr;
}

}  // namespace

std::string AnnotationString(const std::vector<fxlang::fx_annotation>& annotations, const std::string& name)
{
    const fxlang::fx_annotation* annotation = FindAnnotation(annotations, name);
    if (annotation == nullptr || annotation->type.base != fxlang::fx_type::t_string) return {};
    return annotation->value.text;
}

int32_t AnnotationInt(const std::vector<fxlang::fx_annotation>& annotations, const std::string& name, int32_t fallback)
{
    const fxlang::fx_annotation* annotation = FindAnnotation(annotations, name);
    if (annotation == nullptr) return fallback;
    const unsigned base = annotation->type.base;
    if (IsFloatKind(base)) return TruncateToInt(annotation->value.slots[0].as_float);
    // The range test relies on the order of the enum's values. An unsigned value above 2147483647
    // comes out negative here, unlike in AnnotationFloat.
    if (base >= fxlang::fx_type::t_bool && base <= fxlang::fx_type::t_uint) return annotation->value.slots[0].as_int;
    return fallback;
}

float AnnotationFloat(const std::vector<fxlang::fx_annotation>& annotations, const std::string& name, float fallback,
                      uint32_t index)
{
    const fxlang::fx_annotation* annotation = FindAnnotation(annotations, name);
    // The index is checked before the slot is read; it is not compared with the annotation's own
    // component count.
    if (annotation == nullptr || index >= 16) return fallback;
    const fxlang::constant_slot slot = annotation->value.slots[index];
    const unsigned base = annotation->type.base;
    if (IsFloatKind(base)) return slot.as_float;
    if (IsSignedKind(base)) return static_cast<float>(slot.as_int);
    // Read as unsigned so that large values stay positive.
    if (base == fxlang::fx_type::t_bool || base == fxlang::fx_type::t_min16uint || base == fxlang::fx_type::t_uint) {
        return static_cast<float>(slot.as_uint);
    }
    return fallback;
}

}  // namespace fx
