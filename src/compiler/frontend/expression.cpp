/*
 * Tracks an expression as it is converted, indexed, swizzled or folded. A make_ method starts it
 * off as a constant or as a generator id with an empty chain. After that, conversions, constant
 * indices and swizzles rewrite the slots of a constant in place, and otherwise append a step from
 * the old type to the new one. The type field moves along in both cases, so each step starts where
 * the last one ended. Folding reads the right operand through the left one's type, so both must
 * share a type before fold_binary is called.
 */
#include "compiler/frontend/expression.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace fxlang {

namespace {

// These bits describe where a variable lives, not what its value is, so make_lvalue and
// make_rvalue strip them from the expression's type.
constexpr uint32_t storage_bits = fx_type::q_extern | fx_type::q_static | fx_type::q_uniform | fx_type::q_groupshared;

unsigned slot_count(const fx_type& type)
{
  // A constant_value has sixteen slots, so the cap keeps loops that use this count inside the
  // array.
  return std::min(type.element_count(), 16u);
}

bool is_floating_kind(uint32_t base)
{
  return base == fx_type::t_min16float || base == fx_type::t_float;
}

bool is_signed_int_kind(uint32_t base)
{
  return base == fx_type::t_min16int || base == fx_type::t_int;
}

bool is_unsigned_int_kind(uint32_t base)
{
  return base == fx_type::t_min16uint || base == fx_type::t_uint;
}

// NaN and values outside the int range have no C++ conversion; they become INT32_MIN.
int32_t float_to_int(float value)
{
  // The negated test also catches NaN, which fails both comparisons. The upper bound is exclusive
  // because 2147483647 has no exact float and would round up to 2^31.
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Saturates: NaN and negative values give 0, values of 2^32 or more give UINT32_MAX.
uint32_t float_to_uint(float value)
{
  if (!(value > 0.0f)) return 0;
  if (value >= 4294967296.0f) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}

constant_slot convert_slot(constant_slot slot, uint32_t from, uint32_t to)
{
  constant_slot result = slot;
  if (to == fx_type::t_bool) {
    // Two ordered comparisons instead of a test against zero: NaN fails both and becomes false, as
    // does -0.0.
    if (is_floating_kind(from))
      result.as_uint = (slot.as_float < 0.0f || slot.as_float > 0.0f) ? 1 : 0;
    else
      result.as_uint = slot.as_uint != 0 ? 1 : 0;
  } else if (is_floating_kind(to) && !is_floating_kind(from)) {
    result.as_float = is_signed_int_kind(from) ? static_cast<float>(slot.as_int) : static_cast<float>(slot.as_uint);
  } else if (is_floating_kind(from) && is_signed_int_kind(to)) {
    result.as_int = float_to_int(slot.as_float);
  } else if (is_floating_kind(from) && is_unsigned_int_kind(to)) {
    result.as_uint = float_to_uint(slot.as_float);
  }
  return result;
}

void convert_value(constant_value& value, const fx_type& from, const fx_type& to)
{
  const unsigned count = slot_count(to);
  // A scalar is spread over all target components first, and before the early return, since float
  // to float3 needs the spread even though the base stays the same.
  if (from.single_component() && !to.single_component() && count > 1)
    std::fill(value.slots.begin() + 1, value.slots.begin() + count, value.slots[0]);
  if (from.base == to.base) return;
  for (unsigned i = 0; i < count; ++i) value.slots[i] = convert_slot(value.slots[i], from.base, to.base);
}

// Removes one level of indexing. The array test comes first, so an array of float3x4 gives
// float3x4, which gives a row stored as a vector of 4 rows and 1 column, which gives a scalar. A
// type that is none of these comes back unchanged.
fx_type indexed_type(fx_type type)
{
  if (type.array()) {
    type.array_length = 0;
  } else if (type.matrix_shaped()) {
    type.rows = type.cols;
    type.cols = 1;
  } else if (type.vector_shaped()) {
    type.rows = 1;
  }
  return type;
}

bool compare(token_kind op, const constant_slot& a, const constant_slot& b, const fx_type& type)
{
  // The type picks which view of the slots is read, because the same bits order differently:
  // 0xFFFFFFFF is below 1 as an int and above it as a uint.
  if (type.floating_base()) {
    const float x = a.as_float, y = b.as_float;
    switch (op) {
      case token_kind::less: return x < y;
      case token_kind::less_equal: return x <= y;
      case token_kind::greater: return x > y;
      case token_kind::greater_equal: return x >= y;
      case token_kind::equal_equal: return x == y;
      // NaN differs from everything, itself included, so this is the one comparison that holds for
      // it.
      default: return !(x == y);
    }
  }
  if (type.signed_base()) {
    const int32_t x = a.as_int, y = b.as_int;
    switch (op) {
      case token_kind::less: return x < y;
      case token_kind::less_equal: return x <= y;
      case token_kind::greater: return x > y;
      case token_kind::greater_equal: return x >= y;
      case token_kind::equal_equal: return x == y;
      default: return x != y;
    }
  }
  const uint32_t x = a.as_uint, y = b.as_uint;
  switch (op) {
    case token_kind::less: return x < y;
    case token_kind::less_equal: return x <= y;
    case token_kind::greater: return x > y;
    case token_kind::greater_equal: return x >= y;
    case token_kind::equal_equal: return x == y;
    default: return x != y;
  }
}

bool is_comparison(token_kind op)
{
  switch (op) {
    case token_kind::less:
    case token_kind::less_equal:
    case token_kind::greater:
    case token_kind::greater_equal:
    case token_kind::equal_equal:
    case token_kind::exclaim_equal: return true;
    default: return false;
  }
}

// Integer arithmetic goes through uint32_t so that overflow wraps instead of being undefined.
constant_slot arithmetic(token_kind op, constant_slot a, constant_slot b, const fx_type& type)
{
  constant_slot r = a;
  // Shifting a 32-bit value by 32 or more is undefined in C++, so the count wraps: 33 shifts by 1,
  // and -1 by 31.
  const uint32_t shift = b.as_uint % 32;
  switch (op) {
    // Logical operators share the bitwise code. That works for bool slots because they hold
    // exactly 0 or 1.
    case token_kind::ampersand:
    case token_kind::ampersand_ampersand: r.as_uint = a.as_uint & b.as_uint; return r;
    case token_kind::pipe:
    case token_kind::pipe_pipe: r.as_uint = a.as_uint | b.as_uint; return r;
    case token_kind::caret: r.as_uint = a.as_uint ^ b.as_uint; return r;
    case token_kind::less_less: r.as_uint = a.as_uint << shift; return r;
    case token_kind::greater_greater:
      if (type.floating_base() || type.signed_base())
        r.as_int = a.as_int >> shift;  // arithmetic shift (defined since C++20)
      else
        r.as_uint = a.as_uint >> shift;
      return r;
    default: break;
  }
  if (type.floating_base()) {
    switch (op) {
      case token_kind::plus: r.as_float = a.as_float + b.as_float; break;
      case token_kind::minus: r.as_float = a.as_float - b.as_float; break;
      case token_kind::star: r.as_float = a.as_float * b.as_float; break;
      case token_kind::slash: r.as_float = a.as_float / b.as_float; break;
      case token_kind::percent:
        // A zero divisor gives one fixed quiet NaN pattern. Otherwise the result takes the sign of
        // the dividend: -5.5 % 2 is -1.5.
        r.as_float = b.as_float == 0.0f ? std::bit_cast<float>(0x7FC00000u) : std::fmod(a.as_float, b.as_float);
        break;
      default: break;
    }
    return r;
  }
  switch (op) {
    case token_kind::plus: r.as_uint = a.as_uint + b.as_uint; break;
    case token_kind::minus: r.as_uint = a.as_uint - b.as_uint; break;
    case token_kind::star: r.as_uint = a.as_uint * b.as_uint; break;
    // fold_binary has already refused zero divisors here; dividing an integer by zero would be
    // undefined.
    case token_kind::slash:
    case token_kind::percent:
      if (type.signed_base()) {
        // INT32_MIN / -1 traps in hardware: it folds to INT32_MIN with remainder 0.
        const bool overflow = a.as_int == INT32_MIN && b.as_int == -1;
        if (op == token_kind::slash)
          r.as_int = overflow ? INT32_MIN : a.as_int / b.as_int;
        else
          r.as_int = overflow ? 0 : a.as_int % b.as_int;
      } else {
        r.as_uint = op == token_kind::slash ? a.as_uint / b.as_uint : a.as_uint % b.as_uint;
      }
      break;
    default: break;
  }
  return r;
}

}  // namespace

void fx_expression::make_lvalue(const source_position& pos, uint32_t id, const fx_type& t)
{
  type = t;
  // A uniform becomes const, because the q_uniform bit that tells it apart is removed on the next
  // line.
  if (t.has_qualifiers(fx_type::q_uniform)) type.qualifiers |= fx_type::q_const;
  type.qualifiers &= ~storage_bits;
  base = id;
  position = pos;
  is_lvalue = true;
  is_constant = false;
  chain.clear();
}

void fx_expression::make_rvalue(const source_position& pos, uint32_t id, const fx_type& t)
{
  type = t;
  // A computed result is not a variable, so it is const whatever the qualifiers of t say.
  type.qualifiers = (type.qualifiers | fx_type::q_const) & ~storage_bits;
  base = id;
  position = pos;
  is_lvalue = false;
  is_constant = false;
  chain.clear();
}

void fx_expression::make_constant(const source_position& pos, constant_value value, const fx_type& t)
{
  type = t;
  type.qualifiers |= fx_type::q_const;
  // A constant has no generator id. Its value lives in the constant field until a later step needs
  // one.
  base = 0;
  constant = std::move(value);
  position = pos;
  is_lvalue = false;
  is_constant = true;
  chain.clear();
}

void fx_expression::make_constant(const source_position& pos, int32_t value)
{
  constant_value c;
  c.slots[0].as_int = value;
  make_constant(pos, std::move(c), make_type(fx_type::t_int));
}

void fx_expression::make_constant(const source_position& pos, uint32_t value)
{
  constant_value c;
  c.slots[0].as_uint = value;
  make_constant(pos, std::move(c), make_type(fx_type::t_uint));
}

void fx_expression::make_constant(const source_position& pos, float value)
{
  constant_value c;
  c.slots[0].as_float = value;
  make_constant(pos, std::move(c), make_type(fx_type::t_float));
}

void fx_expression::make_constant(const source_position& pos, bool value)
{
  constant_value c;
  // Bools are stored as 0 or 1 in as_uint, the form that the folding of ! and of the logical
  // operators depends on.
  c.slots[0].as_uint = value ? 1 : 0;
  make_constant(pos, std::move(c), make_type(fx_type::t_bool));
}

void fx_expression::make_constant(const source_position& pos, std::string text)
{
  constant_value c;
  c.text = std::move(text);
  make_constant(pos, std::move(c), make_type(fx_type::t_string, 0, 0));
}

// Converts in two stages: first the number of components, through a swizzle, then the base kind.
// Either stage may turn out to be unnecessary.
void fx_expression::convert_to(const fx_type& target)
{
  if (type.cols == 1 && target.cols == 1 && type.rows != target.rows && target.rows >= 1 && target.rows <= 4) {
    // Narrowing drops trailing components and widening repeats the last one: 4 to 2 gives {0, 1,
    // -1, -1}, 2 to 4 gives {0, 1, 1, 1}, and a scalar to 3 gives {0, 0, 0, -1}.
    std::array<int8_t, 4> components{0, 1, 2, 3};
    for (unsigned i = 0; i < 4; ++i) {
      if (i >= target.rows)
        components[i] = -1;
      else if (i >= type.rows)
        components[i] = static_cast<int8_t>(type.rows == 0 ? 0 : type.rows - 1);
    }
    apply_swizzle(components, target.rows);
  }
  // The swizzle has already updated type, so a change of width alone may end here without a
  // conversion step.
  if (type == target) return;

  if (is_constant) {
    // Array elements carry slots of their own and need the same conversion. Both calls read the
    // old type, so type is replaced only afterwards.
    for (constant_value& element : constant.elements) convert_value(element, type, target);
    convert_value(constant, type, target);
  } else {
    access_step step;
    step.kind = access_step::conversion;
    step.from = type;
    step.to = target;
    chain.push_back(step);
  }
  type = target;
  // The result is a converted value and no longer the variable's own storage, so it must not be
  // assigned to.
  type.qualifiers |= fx_type::q_const;
}

// Selects an array element, matrix row or vector component. On a constant this moves the selected
// part to the front of the value; slots behind it may keep old contents, which the smaller type no
// longer covers.
void fx_expression::index_constant(uint32_t index)
{
  const fx_type old_type = type;
  type = indexed_type(type);

  if (!is_constant) {
    access_step step;
    step.kind = access_step::constant_index;
    step.from = old_type;
    step.to = type;
    step.index = index;
    chain.push_back(step);
    return;
  }

  if (old_type.array()) {
    // Copy first: the element lives inside the value it replaces.
    constant_value element = index < constant.elements.size() ? constant.elements[index] : constant_value();
    constant = std::move(element);
  } else if (old_type.matrix_shaped()) {
    const unsigned cols = old_type.cols;
    for (unsigned c = 0; c < cols; ++c) {
      // Row 2 of a float3x4 starts at slot 2 * 4 = 8. The product is taken in 64 bits so that a
      // huge index cannot wrap back into range. Copying in place works because the source is never
      // before the target.
      const uint64_t from = uint64_t(index) * cols + c;
      constant.slots[c] = from < 16 ? constant.slots[from] : constant_slot();
    }
  } else {
    constant.slots[0] = index < 16 ? constant.slots[index] : constant_slot();
  }
}

// The index is an id whose value exists only at run time, so this records a step without looking
// at is_constant.
void fx_expression::index_dynamic(uint32_t index_id)
{
  access_step step;
  step.kind = access_step::dynamic_index;
  step.from = type;
  type = indexed_type(type);
  step.to = type;
  step.index = index_id;
  chain.push_back(step);
}

void fx_expression::select_member(uint32_t member_index, const fx_type& member_type)
{
  access_step step;
  step.kind = access_step::member;
  step.from = type;
  step.to = member_type;
  step.index = member_index;
  chain.push_back(step);
  type = member_type;
  // From here on the value is described by the chain, so the fold methods refuse it.
  is_constant = false;
}

// Picks up to four components. For matrices a component is coded as row * 4 + column whatever the
// real column count, while vectors use the plain position.
void fx_expression::apply_swizzle(const std::array<int8_t, 4>& components, unsigned count)
{
  count = std::clamp(count, 1u, 4u);
  const fx_type old_type = type;
  type.rows = count;
  type.cols = 1;
  // With a repeated component, as in v.xx, an assignment would write one place twice, so the
  // result becomes const.
  for (unsigned i = 0; i < count; ++i)
    for (unsigned j = i + 1; j < count; ++j)
      if (components[i] == components[j]) type.qualifiers |= fx_type::q_const;

  if (is_constant) {
    const bool matrix = old_type.matrix_shaped();
    // Works from a copy, since a swizzle such as yx would otherwise read slots it has just
    // overwritten.
    const std::array<constant_slot, 16> old_slots = constant.slots;
    for (unsigned k = 0; k < 16; ++k) {
      constant.slots[k] = constant_slot();
      if (k >= count || components[k] < 0) continue;
      const unsigned c = static_cast<unsigned>(components[k]);
      // Turns the fixed four-column code into the packed slot. Row 1, column 2 of a float2x3 is
      // code 6, and 6 / 4 * 3 + 6 % 4 = 5.
      const unsigned from = matrix ? (c / 4) * old_type.cols + c % 4 : c;
      if (from < 16) constant.slots[k] = old_slots[from];
    }
    return;
  }

  access_step step;
  step.from = old_type;
  step.to = type;
  // One component of a vector is recorded as a constant index, the same step that index_constant
  // produces, so v.y and v[1] give the same chain.
  if (count == 1 && old_type.vector_shaped()) {
    step.kind = access_step::constant_index;
    step.index = static_cast<uint32_t>(std::max<int8_t>(components[0], 0));
  } else {
    step.kind = old_type.matrix_shaped() ? access_step::matrix_swizzle : access_step::vector_swizzle;
    // Entries past the count are set to -1 here, whatever the caller left in them.
    step.swizzle = {-1, -1, -1, -1};
    std::copy_n(components.begin(), count, step.swizzle.begin());
  }
  chain.push_back(step);
}

// Operators other than !, - and ~ leave the slots as they are and still count as folded.
bool fx_expression::fold_unary(token_kind op)
{
  if (!is_constant) return false;
  const unsigned count = slot_count(type);
  for (unsigned i = 0; i < count; ++i) {
    constant_slot& slot = constant.slots[i];
    switch (op) {
      case token_kind::exclaim: slot.as_uint = slot.as_uint == 0 ? 1 : 0; break;
      case token_kind::minus:
        // Flipping the sign bit also turns 0.0 into -0.0, which 0 - x would not. Integers are
        // negated unsigned, so INT32_MIN wraps to itself.
        slot.as_uint = type.floating_base() ? slot.as_uint ^ 0x80000000u : 0u - slot.as_uint;
        break;
      case token_kind::tilde: slot.as_uint = ~slot.as_uint; break;
      default: break;
    }
  }
  return true;
}

bool fx_expression::fold_binary(token_kind op, const constant_value& right)
{
  if (!is_constant) return false;
  const unsigned count = slot_count(type);
  const bool integer_division = (op == token_kind::slash || op == token_kind::percent) && !type.floating_base();
  // All divisors are checked before any slot is written, so int2(4, 6) / int2(2, 0) is refused as
  // a whole. Float division goes ahead and yields infinity or NaN.
  if (integer_division)
    for (unsigned i = 0; i < count; ++i)
      if (right.slots[i].as_uint == 0) return false;

  if (is_comparison(op)) {
    for (unsigned i = 0; i < count; ++i)
      constant.slots[i].as_uint = compare(op, constant.slots[i], right.slots[i], type) ? 1 : 0;
    // The base changes after the loop, because compare needs the operand type for every component.
    type.base = fx_type::t_bool;
    return true;
  }
  for (unsigned i = 0; i < count; ++i) constant.slots[i] = arithmetic(op, constant.slots[i], right.slots[i], type);
  return true;
}

bool index_in_range(const fx_type& type, uint32_t index)
{
  if (type.array_length == -1) return true;
  if (type.array()) return index < static_cast<uint32_t>(type.array_length);
  // Indexing a matrix selects a row, so rows is the limit for matrices and vectors alike: a float3
  // accepts 0 to 2.
  if (type.matrix_shaped() || type.vector_shaped()) return index < type.rows;
  return false;
}

}  // namespace fxlang
