#pragma once

// Parses a whole effect text into a recording generator, as the effect runtime does.

#include <string>

#include "compiler/frontend/parser.hpp"
#include "recording_codegen.hpp"

namespace fxlang_test {

using namespace fxlang;

struct effect_parse {
  explicit effect_parse(std::string text) { ok = parser.parse_effect(std::move(text), &generator); }

  const std::string& messages() const { return parser.messages; }
  bool called(const std::string& operation) const { return !generator.calls_of(operation).empty(); }
  const fx_module& module() const { return generator.module; }

  fx_parser parser;
  recording_codegen generator;
  bool ok = false;
};

}  // namespace fxlang_test
