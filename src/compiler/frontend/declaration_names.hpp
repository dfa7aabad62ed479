#pragma once

#include <string>

#include "compiler/frontend/symbol_table.hpp"

namespace fxlang {

// Spelling rules that the declaration readers share.

// Semantics and named property or state values compare in upper case.
std::string upper_case(std::string text);

// Plain names for the generator, with every ':' replaced by '_'. Functions ('F') and structs
// ('S') carry the whole namespace path (F__main, F__a__f); global variables and objects ('V')
// the path without its leading "::" (Vtex, Va__b__tex).
std::string unique_name(char letter, const scope_info& scope, const std::string& name);
std::string variable_unique_name(const scope_info& scope, const std::string& name);

}  // namespace fxlang
