#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

#include "compiler/frontend/expression.hpp"

namespace fxlang {

class fx_parser;

// Upper-case names that stand for numbers in property blocks and pass states.
using named_value_map = std::unordered_map<std::string_view, uint32_t>;

// One row of a constant table of such names.
struct named_value {
  const char* name;
  uint32_t value;
};

named_value_map map_named_values(std::span<const named_value> rows);

// Filters, address modes and texture formats of texture, sampler and storage properties.
const named_value_map& property_value_table();
// Blend factors and operations, stencil operations, comparisons and primitive topologies.
const named_value_map& pass_state_value_table();

// Reads a property or state value: an identifier found in the table (in any case) becomes
// an unsigned constant; anything else is read as one expression.
bool read_named_value(fx_parser& parser, const named_value_map& table, fx_expression& value);

}  // namespace fxlang
