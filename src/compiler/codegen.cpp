/*
 * Builds constants that repeat one number, filling at most 16 components.
 */
#include "compiler/codegen.hpp"

namespace fxlang {

uint32_t codegen::make_filled_constant(const fx_type &type, uint32_t value)
{
    // Sampler and storage types are judged by their integral base as well, so integer ones get the
    // number unconverted.
    const bool integral = (type.numeric_base() && !type.floating_base()) ||
                          ((type.sampler_object() || type.storage_object()) && type.integral_base());
    constant_value filled;
    const unsigned count = std::min(type.element_count(), 16u);
    for (unsigned i = 0; i < count; ++i) {
        if (integral)
            filled.slots[i].as_uint = value;
        else
            filled.slots[i].as_float = static_cast<float>(value);
    }
    return make_constant(type, filled);
}

} // namespace fxlang
