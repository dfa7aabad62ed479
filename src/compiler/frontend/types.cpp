/*
 * Names types for messages and decides how mixed operands and implicit conversions work out.
 * common_type picks the type that a binary operation on two operands yields, while conversion_cost
 * gives a conversion a rank to compare with others. Both lean on the numeric order of
 * fx_type::datatype, which also indexes the two tables here, so the enum and the tables must
 * change together.
 */
#include "compiler/frontend/types.hpp"

#include <algorithm>

namespace fxlang {

namespace {

// Packed in rows; the formatter would give each name a line of its own.
// clang-format off
constexpr const char *base_names[] = {
    "void",           "bool",           "min16int",       "int",            "min16uint",     "uint",
    "min16float",     "float",          "string",         "struct",         "texture1D",     "texture2D",
    "texture3D",      "sampler1D<int",  "sampler2D<int",  "sampler3D<int",  "sampler1D<uint", "sampler2D<uint",
    "sampler3D<uint", "sampler1D<float", "sampler2D<float", "sampler3D<float", "storage1D<int", "storage2D<int",
    "storage3D<int",  "storage1D<uint", "storage2D<uint", "storage3D<uint", "storage1D<float", "storage2D<float",
    "storage3D<float",
};
// clang-format on

// Rank of converting one numeric base to another, indexed by base - 1 (bool .. float).
constexpr unsigned base_ranks[7][7] = {
    {5, 4, 4, 4, 4, 4, 4},  // bool
    {3, 5, 5, 2, 2, 4, 4},  // min16int
    {3, 5, 5, 2, 2, 4, 4},  // int
    {3, 1, 1, 5, 5, 4, 4},  // min16uint
    {3, 1, 1, 5, 5, 4, 4},  // uint
    {3, 3, 3, 3, 3, 6, 6},  // min16float
    {3, 3, 3, 3, 3, 6, 6},  // float
};

}  // namespace

std::string fx_type::describe() const
{
  if (base >= std::size(base_names)) return {};
  std::string text = base_names[base];
  // The table holds sampler and storage names up to the component type, so rows 4 turns
  // "sampler2D<float" into "sampler2D<float4>".
  if (sampler_object() || storage_object()) text += std::to_string(rows) + ">";
  if (numeric_base() && (rows > 1 || cols > 1)) {
    text += std::to_string(rows);
    if (cols > 1) text += "x" + std::to_string(cols);
  }
  if (array()) {
    text += "[";
    if (array_length != -1) text += std::to_string(array_length);
    text += "]";
  }
  return text;
}

// The later enumerator wins, so uint with float gives float. A scalar widens to the other shape,
// float with int3 giving float3, while two larger shapes shrink to the smaller: float4 with float2
// gives float2.
fx_type fx_type::common_type(const fx_type& a, const fx_type& b)
{
  fx_type result;
  result.base = std::max(a.base, b.base);
  if (result.numeric_base()) {
    const bool either_scalar = (a.rows == 1 && a.cols == 1) || (b.rows == 1 && b.cols == 1);
    result.rows = either_scalar ? std::max(a.rows, b.rows) : std::min(a.rows, b.rows);
    result.cols = either_scalar ? std::max(a.cols, b.cols) : std::min(a.cols, b.cols);
  }
  if (a.has_qualifiers(q_precise) || b.has_qualifiers(q_precise)) result.qualifiers = q_precise;
  result.definition = b.definition;
  return result;
}

unsigned fx_type::conversion_cost(const fx_type& from, const fx_type& to)
{
  if (from.array() != to.array()) return 0;
  // A length of -1 on either side matches any length on the other.
  if (from.array() && from.array_length != to.array_length && from.array_length != -1 && to.array_length != -1)
    return 0;
  if (from.struct_type() || to.struct_type()) return from.definition == to.definition ? 32 : 0;
  if (!from.numeric_base() || !to.numeric_base())
    return from.base == to.base && from.rows == to.rows && from.cols == to.cols ? 32 : 0;

  if (from.matrix_shaped() && !(to.matrix_shaped() && from.rows == to.rows && from.cols == to.cols)) return 0;
  // Both bases are numeric here, so the indexes stay within 0 to 6. int to float gives 4 * 4 = 16;
  // int3 to float3 then returns 3 * 16 = 48, and float to float3 returns 24 / 2 = 12.
  const unsigned rank = 4 * base_ranks[from.base - 1][to.base - 1];
  const bool from_scalar = !from.matrix_shaped() && !from.vector_shaped() && !from.array();
  const bool to_scalar = !to.matrix_shaped() && !to.vector_shaped() && !to.array();
  if (from_scalar && to.vector_shaped()) return rank / 2;
  if (from.vector_shaped() && to_scalar) return rank / 4;
  // Dropping trailing components is allowed but ranks low: float4 to float3 gives 24 / 4 = 6.
  // Growing float2 to float3 falls through to 0.
  if (from.vector_shaped() == to.vector_shaped() && from.rows > to.rows && from.cols >= to.cols) return rank / 4;
  if (from.vector_shaped() != to.vector_shaped() || from.matrix_shaped() != to.matrix_shaped() ||
      from.element_count() != to.element_count())
    return 0;
  return from.element_count() * rank;
}

}  // namespace fxlang
