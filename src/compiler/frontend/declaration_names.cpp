/*
 * Builds generator identifiers from a scope path and a name, flattening colons into underscores,
 * and upper-cases text for comparisons.
 */
#include "compiler/frontend/declaration_names.hpp"

#include <algorithm>
#include <cctype>

namespace fxlang {

std::string upper_case(std::string text)
{
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

namespace {

std::string plain(std::string text)
{
  std::replace(text.begin(), text.end(), ':', '_');
  return text;
}

}  // namespace

std::string unique_name(char letter, const scope_info& scope, const std::string& name)
{
  return plain(letter + scope.name + name);
}

std::string variable_unique_name(const scope_info& scope, const std::string& name)
{
  // The scope name needs at least two characters, because substr throws past the end.
  return plain("V" + scope.name.substr(2) + name);
}

}  // namespace fxlang
