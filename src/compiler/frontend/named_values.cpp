/*
 * Builds lookup maps from name tables and reads a value that is either such a name or an ordinary
 * expression.
 */
#include "compiler/frontend/named_values.hpp"

#include "compiler/frontend/declaration_names.hpp"
#include "compiler/frontend/parser.hpp"

namespace fxlang {

named_value_map map_named_values(std::span<const named_value> rows)
{
  named_value_map map;
  // The keys only view the rows' text, which must outlive the map; of two rows with one name the
  // first stays.
  for (const named_value& row : rows) map.emplace(row.name, row.value);
  return map;
}

bool read_named_value(fx_parser& parser, const named_value_map& table, fx_expression& value)
{
  // Names compare in any case, and lower-case "linear" is the interpolation keyword.
  const token_kind kind = parser.next.kind;
  if (kind == token_kind::identifier || kind == token_kind::linear) {
    const auto found = table.find(upper_case(parser.next.literal_text));
    if (found != table.end()) {
      parser.advance();
      value.make_constant(parser.current.position, found->second);
      return true;
    }
  }
  // A name missing from the table is still unconsumed here, so the expression reader starts with
  // it.
  return parser.read_binary(value, 0);
}

}  // namespace fxlang
