#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/frontend/token.hpp"
#include "compiler/frontend/types.hpp"

namespace fxlang {

// One 32-bit component of a constant, read according to the owning type's base kind.
union constant_slot {
  uint32_t as_uint = 0;
  int32_t as_int;
  float as_float;
};

// A compile-time value: up to 16 components (matrices row after row), a text, or array elements.
struct constant_value {
  std::array<constant_slot, 16> slots{};
  std::string text;
  std::vector<constant_value> elements;
};

// One step of an access chain, applied to an expression's base value in order.
struct access_step {
  enum step_kind : uint32_t {
    conversion = 0,
    member = 1,
    dynamic_index = 2,
    constant_index = 3,
    vector_swizzle = 4,
    matrix_swizzle = 5,
  };

  step_kind kind = conversion;
  fx_type from;
  fx_type to;
  uint32_t index = 0;  // member position, id of the run-time index, or the constant index
  // Selected components; -1 past the count. Matrix components are row * 4 + column.
  std::array<int8_t, 4> swizzle{};
};

// An expression: either a folded constant or a generator id plus an access chain.
struct fx_expression {
  uint32_t base = 0;
  fx_type type;
  constant_value constant;
  bool is_lvalue = false;
  bool is_constant = false;
  source_position position;
  std::vector<access_step> chain;

  void make_lvalue(const source_position& pos, uint32_t id, const fx_type& t);
  void make_rvalue(const source_position& pos, uint32_t id, const fx_type& t);
  void make_constant(const source_position& pos, constant_value value, const fx_type& t);
  void make_constant(const source_position& pos, int32_t value);
  void make_constant(const source_position& pos, uint32_t value);
  void make_constant(const source_position& pos, float value);
  void make_constant(const source_position& pos, bool value);
  void make_constant(const source_position& pos, std::string text);
  void make_constant(const source_position& pos, const char* text) { make_constant(pos, std::string(text)); }

  void convert_to(const fx_type& target);
  // The caller checks the index with index_in_range first; an index past the value
  // yields zeros rather than reading outside it.
  void index_constant(uint32_t index);
  void index_dynamic(uint32_t index_id);
  void select_member(uint32_t member_index, const fx_type& member_type);
  void apply_swizzle(const std::array<int8_t, 4>& components, unsigned count);

  // Fold an operator on a constant in place; false when not constant or refused
  // (integer division by zero), leaving the value untouched.
  bool fold_unary(token_kind op);
  bool fold_binary(token_kind op, const constant_value& right);
};

// True when a constant index selects an existing array element, matrix row or vector
// component of the type. Arrays of unknown length (-1) accept any index; other types none.
bool index_in_range(const fx_type& type, uint32_t index);

}  // namespace fxlang
