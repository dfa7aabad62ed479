#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "compiler/frontend/symbol_table.hpp"

namespace fxlang {

// Every overload of the language's built-in functions, in a fixed order that overload
// resolution relies on (earlier records win ties). Each record's id is its intrinsic id,
// the number the code generator lowers. Built before main, read-only afterwards.
extern const std::vector<fx_function> intrinsic_overloads;

constexpr size_t intrinsic_overload_count = 759;
constexpr uint32_t intrinsic_id_count = 162;

} // namespace fxlang
