#pragma once

// Values and small rules that several of the parser's reader files share.

#include <cstdint>

#include "compiler/frontend/expression.hpp"
#include "compiler/frontend/types.hpp"

namespace fxlang {

// The id of a name whose declaration failed. It stays declared, so that later uses report
// nothing new.
inline constexpr uint32_t failed_declaration_id = 0xFFFFFFFF;
// The type base of function symbols, past every data type.
inline constexpr uint32_t function_symbol_base = 31;
// The texture format number of RGBA8, the only format with sRGB reads and writes.
inline constexpr uint8_t format_rgba8 = 28;

// A scalar, vector or matrix: what arithmetic takes. An array of them is none of these.
inline bool numeric_shape(const fx_type& type)
{
  return !type.array() && (type.single_component() || type.vector_shaped() || type.matrix_shaped());
}

// Arithmetic, bitwise, shift and ordering operators take no bools: a bool operand is worked on
// as an int of 0 or 1.
inline fx_type arithmetic_type(const fx_type& type)
{
  fx_type result = type;
  if (result.base == fx_type::t_bool) result.base = fx_type::t_int;
  return result;
}

// The operands of a precise expression are precise too.
inline void inherit_precise(fx_expression& fresh, bool precise)
{
  if (precise) fresh.type.qualifiers |= fx_type::q_precise;
}

}  // namespace fxlang
