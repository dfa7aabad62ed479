// Annotation lists after declaration names and array suffixes after declarators.
#include <utility>

#include "compiler/frontend/parser.hpp"

namespace fxlang {

namespace {

using m = parser_message;

// Constancy alone is not enough: the caller goes on to read slots[0].as_int, so the type must also
// be a single integral component. A constant vector or a constant such as 4.0 is refused.
bool integral_scalar_constant(const fx_expression& expression)
{
  const fx_type& type = expression.type;
  return expression.is_constant && type.numeric_base() && type.integral_base() && type.single_component();
}

}  // namespace

// Reads one "name = value;" entry. false when the list is malformed and must be abandoned;
// a value that is not constant only clears `ok`.
bool fx_parser::read_annotation(std::vector<fx_annotation>& annotations, bool& ok)
{
  fx_type ignored;
  // A type in front of the name is reported but neither ends the entry nor clears `ok`; reading
  // goes on with the name.
  if (read_type_class(ignored)) report(current.position, m::annotation_type_prefix);

  if (!require(token_kind::identifier)) return false;
  std::string name = current.literal_text;
  fx_expression value;
  if (!require('=') || !read_binary(value, 0) || !require(';')) return false;

  // The ';' is already consumed here, so returning true lets the list continue with the following
  // entry, while this one is not stored.
  if (!value.is_constant) {
    report(value.position, m::literal_expected);
    ok = false;
    return true;
  }
  annotations.push_back(fx_annotation{value.type, std::move(name), std::move(value.constant)});
  return true;
}

bool fx_parser::read_annotations(std::vector<fx_annotation>& annotations)
{
  if (!accept('<')) return true;
  bool ok = true;
  // A missing '>' cannot loop forever: at the end of the file the identifier check in
  // read_annotation fails and the list is abandoned.
  while (next.kind != '>') {
    if (!read_annotation(annotations, ok)) {
      consume_until('>');
      return false;
    }
  }
  return require('>') && ok;
}

// Leaves 0 in array_length without a suffix, -1 for "[]" and the length itself for a constant from
// 1 to 65536. Callers that need a known length must test for the negative value.
bool fx_parser::read_array_size(fx_type& type)
{
  type.array_length = 0;
  if (accept('[')) {
    if (accept(']')) {
      type.array_length = -1;
    } else {
      fx_expression size;
      if (!read_expression(size) || !require(']')) return false;
      if (!integral_scalar_constant(size)) {
        report(size.position, m::array_dimension_literal);
        return false;
      }
      const int32_t length = size.constant.slots[0].as_int;
      if (length < 1 || length > 65536) {
        report(size.position, m::array_dimension_range);
        return false;
      }
      type.array_length = length;
    }
  }
  // Tested after either form of the first suffix, so both "[2][3]" and "[][3]" are refused.
  if (next.kind == '[') {
    report(next.position, m::multi_dimensional_array);
    return false;
  }
  return true;
}

}  // namespace fxlang
