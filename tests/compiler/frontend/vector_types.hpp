#pragma once

// The float vectors that the front end's tests build and compare types with.

#include "compiler/frontend/types.hpp"

namespace fxlang {

inline const fx_type float2 = make_type(fx_type::t_float, 2);
inline const fx_type float3 = make_type(fx_type::t_float, 3);
inline const fx_type float4 = make_type(fx_type::t_float, 4);

}  // namespace fxlang
