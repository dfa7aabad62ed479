// The entry of the effect parser and the grammar of the top level: pragmas, namespaces,
// attributes, and the choice between a function and a list of global variables.
#include <array>
#include <memory>
#include <utility>

#include "compiler/codegen.hpp"
#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/parser_shared.hpp"

namespace fxlang {

namespace {

using m = parser_message;

// The shader and numthreads attributes in front of one declaration.
struct item_attributes {
  fx_shader_stage stage = fx_shader_stage::none;
  int32_t num_threads[3] = {0, 0, 0};
  source_position position;
  bool given = false;
  bool failed = false;
};

fx_shader_stage stage_named(const std::string& text, fx_shader_stage otherwise)
{
  if (text == "vertex") return fx_shader_stage::vertex;
  if (text == "pixel") return fx_shader_stage::pixel;
  if (text == "compute") return fx_shader_stage::compute;
  return otherwise;
}

bool read_numthreads(fx_parser& parser, item_attributes& attributes)
{
  if (!parser.require('(')) return false;
  for (int axis = 0; axis < 3; ++axis) {
    if (axis > 0 && !parser.require(',')) return false;
    fx_expression size;
    // Precedence 8 keeps comparisons out, so the arguments are plain arithmetic.
    if (!parser.read_binary(size, 8)) return false;
    if (!size.is_constant) {
      parser.report(size.position, m::literal_expected);
      attributes.failed = true;
    }
    size.convert_to(make_type(fx_type::t_int));
    attributes.num_threads[axis] = size.constant.slots[0].as_int;
  }
  return parser.require(')');
}

// One bracketed attribute after its '['; false when it is malformed.
bool read_attribute(fx_parser& parser, item_attributes& attributes)
{
  if (!parser.require(token_kind::identifier)) return false;
  const std::string name = parser.current.literal_text;

  if (name == "shader") {
    attributes.position = parser.next.position;
    attributes.given = true;
    if (!parser.require('(') || !parser.require(token_kind::string_literal)) return false;
    attributes.stage = stage_named(parser.current.literal_text, attributes.stage);
    if (!parser.require(')')) return false;
  } else if (name == "numthreads") {
    attributes.position = parser.next.position;
    attributes.given = true;
    if (!read_numthreads(parser, attributes)) return false;
  } else {
    parser.report(parser.current.position, m::unknown_attribute, {name});
  }
  return parser.require(']');
}

void declare_placeholder(fx_parser& parser, const std::string& name, symbol_kind kind, const fx_type& type)
{
  fx_symbol placeholder;
  placeholder.kind = kind;
  placeholder.id = failed_declaration_id;
  placeholder.type = type;
  parser.declare(name, placeholder, true);
}

}  // namespace

bool fx_parser::parse_effect(std::string text, codegen* target)
{
  lexer = std::make_unique<fx_lexer>(std::move(text), source_position(), parser_lexer_options());
  generator = target;
  advance();

  bool status = true;
  bool result = true;
  while (next.kind != token_kind::end_of_file) {
    if (!read_top_level(status)) {
      result = false;
      break;
    }
    if (!status) result = false;
  }
  lexer.reset();

  if (result) generator->assign_bindings();
  break_targets.clear();
  continue_targets.clear();
  return result;
}

bool fx_parser::read_top_level(bool& status)
{
  // A pragma is an item of its own: the preprocessor writes one per line, so runs of them,
  // one before a namespace's '}' and one at the end of the text must all be accepted.
  if (next.kind == token_kind::pragma_operator) {
    if (!read_pragma()) return false;
    status = true;
    return true;
  }
  if (next.kind == token_kind::namespace_) return read_namespace(status);
  if (accept(token_kind::struct_)) {
    // After a failed struct the reader has already skipped its '}' and ';'.
    status = read_struct() && require(';');
    return true;
  }
  if (accept(token_kind::technique)) {
    status = read_technique();
    return true;
  }
  return read_declaration(status);
}

bool fx_parser::read_pragma()
{
  advance();
  if (!require('(') || !require(token_kind::string_literal)) return false;
  generator->take_pragma(current.literal_text);
  return require(')');
}

bool fx_parser::read_namespace(bool& status)
{
  const nesting_guard nesting(*this);
  if (!nesting.entered()) return false;
  advance();
  if (!require(token_kind::identifier)) return false;
  const std::string name = current.literal_text;
  if (!require('{')) return false;

  open_namespace(name);
  bool inner_status = true;
  bool all_clean = true;
  while (next.kind != '}' && next.kind != token_kind::end_of_file) {
    if (!read_top_level(inner_status)) return false;
    if (!inner_status) all_clean = false;
  }
  close_namespace();
  status = require('}') && all_clean;
  return true;
}

bool fx_parser::read_declaration(bool& status)
{
  item_attributes attributes;
  while (accept('[')) {
    if (!read_attribute(*this, attributes)) return false;
  }

  fx_type type;
  if (!read_full_type(type)) {
    if (accept(';')) {
      status = true;
      return true;
    }
    advance();
    // One message for a run of unusable tokens.
    if (status) report(current.position, m::syntax_unexpected, {token_kind_name(current.kind)});
    status = false;
    return true;
  }

  if (!require(token_kind::identifier)) {
    status = false;
    return true;
  }
  std::string name = current.literal_text;

  if (next.kind == '(') {
    if (!read_function(type, name, static_cast<uint32_t>(attributes.stage), attributes.num_threads)) {
      declare_placeholder(*this, name, symbol_kind::function, make_type(function_symbol_base, 0, 0));
      status = false;
      return true;
    }
    status = !attributes.failed;
    return true;
  }

  if (attributes.given) {
    report(attributes.position, m::attribute_only_on_functions);
    attributes.failed = true;
  }
  for (bool first = true; first || next.kind != ';'; first = false) {
    if (!first) {
      if (!require_separator(';') || !require(token_kind::identifier)) {
        status = false;
        return false;
      }
      name = current.literal_text;
    }
    fx_type declarator_type = type;
    if (!read_variable(declarator_type, name, true)) {
      declare_placeholder(*this, name, symbol_kind::variable, type);
      consume_until(';');
      status = false;
      return true;
    }
  }
  advance();
  status = !attributes.failed;
  return true;
}

}  // namespace fxlang
