#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "compiler/frontend/symbol_table.hpp"
#include "compiler/intrinsics/intrinsic_ids.hpp"

namespace fxlang {

// Every overload of the language's built-in functions, in a fixed order that overload
// resolution relies on (earlier records win ties). Each record's id is its intrinsic id,
// what the code generator lowers. Built before main, read-only afterwards.
extern const std::vector<fx_function> &intrinsic_overloads;

// The overloads of one name, in table order; empty for a name that is no intrinsic.
std::span<const fx_function> intrinsic_overloads_named(std::string_view name);

constexpr size_t intrinsic_overload_count = 759;

} // namespace fxlang
