/*
 * Resolves names and calls against lists of declarations, one list per name, each ordered from
 * shallow to deep namespaces. declare adds entries, while lookup and resolve_call walk a list
 * backwards and skip what is not visible, so the deepest namespace and its latest declaration come
 * first. A call ranks user functions and turns to intrinsics when none fits. Leaving a block
 * erases its entries; leaving a namespace keeps them.
 */
#include "compiler/frontend/symbol_table.hpp"

#include <algorithm>
#include <functional>

#include "compiler/intrinsics/intrinsic_table.hpp"

namespace fxlang {

fx_function::fx_function(std::string function_name, uint32_t intrinsic_id, const fx_type& result_type,
                         const std::vector<fx_type>& parameter_types)
    : return_type(result_type), id(intrinsic_id), name(std::move(function_name))
{
  parameter_list.reserve(parameter_types.size());
  for (const fx_type& type : parameter_types) {
    fx_member parameter;
    parameter.type = type;
    parameter_list.push_back(std::move(parameter));
  }
}

namespace {

// An inner scope sees outer names, never the reverse. At equal namespace depth the paths must
// match too: an entry of ::a:: is hidden from ::b::, as both have namespace level 1. Exclusive
// also drops outer levels, which leaves entries at exactly the level of from.
bool visible(const scope_info& entry, const scope_info& from, bool exclusive)
{
  if (entry.level > from.level || entry.namespace_level > from.namespace_level) return false;
  if (entry.namespace_level == from.namespace_level && entry.name != from.name) return false;
  return !(exclusive && entry.level < from.level);
}

// Conversion ranks of the arguments to the function's parameters, best first.
// False when some argument does not convert at all.
bool rank_arguments(const std::vector<fx_expression>& arguments, const fx_function& function,
                    std::vector<unsigned>& ranks)
{
  ranks.clear();
  for (size_t i = 0; i < arguments.size(); ++i) {
    // Cost 0 means no conversion, and a higher value a better match. The parameter index is
    // unchecked, so callers first rule out more arguments than parameters.
    const unsigned rank = fx_type::conversion_cost(arguments[i].type, function.parameter_list[i].type);
    if (rank == 0) return false;
    ranks.push_back(rank);
  }
  std::sort(ranks.begin(), ranks.end(), std::greater<>());
  return true;
}

// Keeps the best candidate of a call. Candidates are compared by their sorted ranks, so the
// best-matching argument decides first, whatever its position.
class overload_ranking {
 public:
  explicit overload_ranking(const std::vector<fx_expression>& arguments) : arguments_(arguments) {}

  // 1: better than the best so far, 0: equal, -1: worse.
  int compare(const fx_function& candidate)
  {
    const bool viable = rank_arguments(arguments_, candidate, candidate_ranks_);
    if (best == nullptr || !viable) return viable ? 1 : -1;
    // Both lists hold one rank per argument, so their lengths agree. Ranks 1 and 3, sorted to 3,
    // 1, beat 2, 2 at the first position, and the weaker 1 is not looked at.
    for (size_t i = 0; i < candidate_ranks_.size(); ++i)
      if (candidate_ranks_[i] != best_ranks_[i]) return candidate_ranks_[i] > best_ranks_[i] ? 1 : -1;
    return 0;
  }

  // Must directly follow compare on the same candidate, because the swap takes the ranks that
  // compare left in candidate_ranks_. The tie count restarts with this candidate.
  void take(const fx_function& candidate)
  {
    best = &candidate;
    best_ranks_.swap(candidate_ranks_);
    ties = 1;
  }

  const fx_function* best = nullptr;
  unsigned ties = 0;

 private:
  const std::vector<fx_expression>& arguments_;
  std::vector<unsigned> candidate_ranks_;
  std::vector<unsigned> best_ranks_;
};

// Tests only the first omitted parameter, so it relies on defaults being trailing: f(a, b = 1, c =
// 2) accepts one argument because b has a default.
bool accepts_argument_count(const fx_function& function, size_t count)
{
  const size_t parameters = function.parameter_list.size();
  return count <= parameters && (count == parameters || function.parameter_list[count].has_default_value);
}

// Goes in before the first deeper namespace, hence after entries of equal depth: among levels 0,
// 1, 1, 2 a new 1 lands just before the 2. Backward walks depend on this order.
void insert_entry(std::vector<scoped_symbol>& list, scoped_symbol entry)
{
  const auto after = std::find_if(list.begin(), list.end(), [&](const scoped_symbol& existing) {
    return existing.scope.namespace_level > entry.scope.namespace_level;
  });
  list.insert(after, std::move(entry));
}

void set_call_result(fx_symbol& result, symbol_kind kind, const fx_function& function)
{
  result.kind = kind;
  result.id = function.id;
  result.type = function.return_type;
  result.constant = constant_value();
  result.function = &function;
}

}  // namespace

void fx_symbol_table::open_scope()
{
  ++current_scope_.level;
}

void fx_symbol_table::close_scope()
{
  const uint32_t level = current_scope_.level;
  while (!block_entries_.empty() && block_entries_.back().first >= level) {
    // Block entries have a level above their namespace level, while namespace entries have both
    // equal and stay. A block inside ::a:: has level 2 and namespace level 1, so its locals go. A
    // list recorded twice is scanned again with nothing left to erase.
    std::erase_if(*block_entries_.back().second, [level](const scoped_symbol& entry) {
      return entry.scope.level > entry.scope.namespace_level && entry.scope.level >= level;
    });
    block_entries_.pop_back();
  }
  if (current_scope_.level > 0) --current_scope_.level;
}

void fx_symbol_table::open_namespace(const std::string& name)
{
  current_scope_.name += name + "::";
  ++current_scope_.level;
  ++current_scope_.namespace_level;
}

void fx_symbol_table::close_namespace()
{
  std::string& path = current_scope_.name;
  if (path.size() > 2) {
    // Starting at size - 3 skips the closing separator: in ::a::b:: (8 characters) the search from
    // 5 finds the separator at 3, and resizing to 5 leaves ::a::.
    const size_t cut = path.rfind("::", path.size() - 3);
    path.resize(cut == std::string::npos ? 2 : cut + 2);
  }
  if (current_scope_.level > 0) --current_scope_.level;
  if (current_scope_.namespace_level > 0) --current_scope_.namespace_level;
}

scoped_symbol fx_symbol_table::lookup(const std::string& name, const scope_info& scope, bool exclusive) const
{
  const auto found = symbols_.find(name);
  if (found == symbols_.end()) return {};
  const scoped_symbol* function = nullptr;
  for (auto entry = found->second.rbegin(); entry != found->second.rend(); ++entry) {
    if (!visible(entry->scope, scope, exclusive)) continue;
    if (entry->kind == symbol_kind::function) {
      // Only remembered for now: a visible variable, constant or struct wins over a function, even
      // from further out.
      if (function == nullptr) function = &*entry;
      continue;
    }
    if (entry->kind == symbol_kind::variable || entry->kind == symbol_kind::constant ||
        entry->kind == symbol_kind::structure)
      return *entry;
  }
  return function != nullptr ? *function : scoped_symbol();
}

bool fx_symbol_table::declare(const std::string& name, const fx_symbol& symbol, bool global)
{
  // Functions skip this test so that overloads can share a name. Other kinds are refused when the
  // name has a nonzero id here, a function's included.
  if (symbol.kind != symbol_kind::function && lookup(name, current_scope_, true).id != 0) return false;

  scoped_symbol entry;
  static_cast<fx_symbol&>(entry) = symbol;
  if (!global) {
    entry.scope = current_scope_;
    std::vector<scoped_symbol>& list = symbols_[name];
    insert_entry(list, std::move(entry));
    // Addresses of unordered_map values survive rehashing, so close_scope can use the pointer
    // later. Entries made directly in a namespace are not recorded.
    if (current_scope_.level > current_scope_.namespace_level) block_entries_.emplace_back(current_scope_.level, &list);
    return true;
  }

  // One entry per namespace on the path, so every partly qualified name reaches it:
  // in ::a::b:: these are a::b::N from "::", b::N from ::a:: and N from ::a::b::.
  std::vector<std::string> parts;
  for (size_t start = 2; start < current_scope_.name.size();) {
    const size_t end = current_scope_.name.find("::", start);
    parts.push_back(current_scope_.name.substr(start, end - start));
    start = end + 2;
  }
  std::string scope_name = "::";
  for (size_t k = 0; k <= parts.size(); ++k) {
    std::string qualified;
    for (size_t i = k; i < parts.size(); ++i) qualified += parts[i] + "::";
    entry.scope.name = scope_name;
    // Equal levels mark a namespace entry, so close_scope keeps it even if it was declared inside
    // a block.
    entry.scope.level = static_cast<uint32_t>(k);
    entry.scope.namespace_level = static_cast<uint32_t>(k);
    insert_entry(symbols_[qualified + name], entry);
    if (k < parts.size()) scope_name += parts[k] + "::";
  }
  return true;
}

bool fx_symbol_table::resolve_call(const std::string& name, const std::vector<fx_expression>& arguments,
                                   const scope_info& scope, fx_symbol& result, bool& ambiguous) const
{
  ambiguous = false;
  overload_ranking ranking(arguments);

  const auto found = symbols_.find(name);
  if (found != symbols_.end()) {
    uint32_t best_namespace_level = 0;
    for (auto entry = found->second.rbegin(); entry != found->second.rend(); ++entry) {
      if (entry->kind != symbol_kind::function || entry->function == nullptr || !visible(entry->scope, scope, false))
        continue;
      const fx_function& function = *entry->function;
      // Without arguments, a function that takes none wins at once, ahead of overloads whose
      // parameters all have defaults.
      if (function.parameter_list.empty()) {
        if (!arguments.empty()) continue;
        set_call_result(result, symbol_kind::function, function);
        return true;
      }
      if (!accepts_argument_count(function, arguments.size())) continue;
      const int order = ranking.compare(function);
      if (order > 0) {
        ranking.take(function);
        // Kept so that an equal match in an outer namespace is hidden instead of counted as a tie.
        // A strictly better outer overload still replaces this one.
        best_namespace_level = entry->scope.namespace_level;
      } else if (order == 0 && entry->scope.namespace_level == best_namespace_level) {
        ++ranking.ties;
      }
    }
    if (ranking.best != nullptr) {
      // Filled in even when the call is ambiguous. One fitting user function keeps intrinsics out,
      // however well they would match.
      set_call_result(result, symbol_kind::function, *ranking.best);
      ambiguous = ranking.ties > 1;
      return !ambiguous;
    }
  }

  // The ranking is still empty here, since a user match would have returned. Equal intrinsics tie
  // only for calls at top level; inside a namespace the first one stays.
  for (const fx_function& intrinsic : intrinsic_overloads_named(name)) {
    if (intrinsic.parameter_list.size() != arguments.size()) continue;
    const int order = ranking.compare(intrinsic);
    if (order > 0)
      ranking.take(intrinsic);
    else if (order == 0 && scope.namespace_level == 0)
      ++ranking.ties;
  }
  if (ranking.best == nullptr) return false;
  set_call_result(result, symbol_kind::intrinsic, *ranking.best);
  ambiguous = ranking.ties > 1;
  return !ambiguous;
}

}  // namespace fxlang
