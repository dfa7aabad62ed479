#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compiler/frontend/expression.hpp"
#include "compiler/frontend/token.hpp"
#include "compiler/frontend/types.hpp"

namespace fxlang {

enum class fx_shader_stage : uint32_t {
  none = 0,
  vertex = 1,
  pixel = 2,
  compute = 3,
};

// A struct member or a function parameter.
struct fx_member {
  fx_type type;
  uint32_t id = 0;  // the generator's id of a parameter
  std::string name;
  std::string semantic;
  source_position position;
  bool has_default_value = false;
  constant_value default_value;
};

// A user function or one intrinsic overload (then id is the intrinsic id).
struct fx_function {
  fx_type return_type;
  uint32_t id = 0;
  std::string name;
  std::string unique_name;
  std::string return_semantic;
  std::vector<fx_member> parameter_list;
  fx_shader_stage shader_stage = fx_shader_stage::none;
  std::array<int32_t, 3> num_threads{};
  // Sorted ids of the samplers, storages and functions the function uses.
  std::vector<uint32_t> referenced_samplers;
  std::vector<uint32_t> referenced_storages;
  std::vector<uint32_t> referenced_functions;

  fx_function() = default;
  // An intrinsic overload: unnamed parameters of the given types.
  fx_function(std::string name, uint32_t intrinsic_id, const fx_type& return_type,
              const std::vector<fx_type>& parameter_types);
};

enum class symbol_kind : uint32_t {
  none = 0,
  variable = 1,
  constant = 2,
  function = 3,
  intrinsic = 4,
  structure = 5,
};

struct fx_symbol {
  symbol_kind kind = symbol_kind::none;
  uint32_t id = 0;
  fx_type type;
  constant_value constant;
  const fx_function* function = nullptr;  // not owned
};

struct scope_info {
  std::string name = "::";  // namespace path, "::" at top level, "::a::b::" inside a::b
  uint32_t level = 0;
  uint32_t namespace_level = 0;
};

struct scoped_symbol : fx_symbol {
  scope_info scope;
};

// Every name the parser has seen, by namespace and block scope.
class fx_symbol_table {
 public:
  const scope_info& current_scope() const { return current_scope_; }

  void open_scope();
  void close_scope();
  void open_namespace(const std::string& name);
  void close_namespace();

  // The innermost declaration of the name visible from the scope, or an empty symbol.
  // Exclusive: only declarations made in that very scope count.
  scoped_symbol lookup(const std::string& name, const scope_info& scope, bool exclusive = false) const;
  scoped_symbol lookup(const std::string& name, bool exclusive = false) const
  {
    return lookup(name, current_scope_, exclusive);
  }

  // False when a variable, struct or function... of that name is already taken in the
  // current scope. Global declarations are reachable by every partly qualified name.
  bool declare(const std::string& name, const fx_symbol& symbol, bool global);

  // Picks the best user overload, else the best intrinsic overload. False when none fits
  // or when several tie (then ambiguous is set).
  bool resolve_call(const std::string& name, const std::vector<fx_expression>& arguments, const scope_info& scope,
                    fx_symbol& result, bool& ambiguous) const;

 private:
  scope_info current_scope_;
  std::unordered_map<std::string, std::vector<scoped_symbol>> symbols_;
  // The lists that hold block-scope entries, by the level they were declared at (never
  // falling towards the back), so that closing a scope visits only its own names.
  std::vector<std::pair<uint32_t, std::vector<scoped_symbol>*>> block_entries_;
};

}  // namespace fxlang
