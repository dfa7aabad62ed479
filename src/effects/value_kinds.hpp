#pragma once

#include <cmath>
#include <cstdint>

#include "compiler/frontend/types.hpp"

namespace fx {

// The groups of base kinds by which uniform components and annotations convert. Signed means
// the integer kinds only; floats are a group of their own.
inline bool IsFloatKind(unsigned base)
{
    using T = fxlang::fx_type;
    return base == T::t_min16float || base == T::t_float ||
           (base >= T::t_sampler1d_float && base <= T::t_sampler3d_float) ||
           (base >= T::t_storage1d_float && base <= T::t_storage3d_float);
}

inline bool IsSignedKind(unsigned base)
{
    using T = fxlang::fx_type;
    return base == T::t_min16int || base == T::t_int || (base >= T::t_sampler1d_int && base <= T::t_sampler3d_int) ||
           (base >= T::t_storage1d_int && base <= T::t_storage3d_int);
}

// Toward zero, saturating at the int range; NaN gives 0.
inline int32_t TruncateToInt(float value)
{
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0f) return INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Toward zero, negative values and NaN giving 0, saturating at the unsigned range.
inline uint32_t TruncateToUnsigned(float value)
{
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967296.0f) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

}  // namespace fx
