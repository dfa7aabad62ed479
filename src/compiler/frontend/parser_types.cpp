// Type names and qualifiers in front of declarations, casts and constructors.
#include "compiler/frontend/parser.hpp"

namespace fxlang {

namespace {

using m = parser_message;

struct qualifier_word {
  token_kind kind;
  uint32_t bit;
};

// In token order: one pass of the qualifier reader takes them in this order only.
constexpr qualifier_word qualifier_words[] = {
    {token_kind::extern_, fx_type::q_extern},
    {token_kind::static_, fx_type::q_static},
    {token_kind::uniform, fx_type::q_uniform},
    {token_kind::volatile_, fx_type::q_volatile},
    {token_kind::precise, fx_type::q_precise},
    {token_kind::groupshared, fx_type::q_groupshared},
    {token_kind::in, fx_type::q_in},
    {token_kind::out, fx_type::q_out},
    {token_kind::inout, fx_type::q_inout},
    {token_kind::const_, fx_type::q_const},
    {token_kind::linear, fx_type::q_linear},
    {token_kind::noperspective, fx_type::q_noperspective},
    {token_kind::centroid, fx_type::q_centroid},
    {token_kind::nointerpolation, fx_type::q_nointerpolation},
};

constexpr uint32_t shapes_per_family = 13;

// Base kinds of the numeric type-name families in token order.
constexpr uint8_t family_base[] = {fx_type::t_bool,      fx_type::t_int,   fx_type::t_min16int,  fx_type::t_uint,
                                   fx_type::t_min16uint, fx_type::t_float, fx_type::t_min16float};

uint32_t kind_number(token_kind kind)
{
  return static_cast<uint32_t>(kind);
}

bool between(token_kind kind, token_kind first, token_kind last)
{
  return kind_number(kind) >= kind_number(first) && kind_number(kind) <= kind_number(last);
}

// Sets base, rows and columns from a numeric type name: scalar, vectors 2-4, then the
// matrices 2x2 to 4x4 row count first.
void set_numeric_type(fx_type& type, token_kind kind)
{
  const uint32_t index = kind_number(kind) - kind_number(token_kind::bool_);
  const uint32_t shape = index % shapes_per_family;
  type.base = family_base[index / shapes_per_family];
  if (shape == 0) {
    type.rows = 1;
    type.cols = 1;
  } else if (shape <= 3) {
    type.rows = shape + 1;
    type.cols = 1;
  } else {
    type.rows = 2 + (shape - 4) / 3;
    type.cols = 2 + (shape - 4) % 3;
  }
}

struct object_family {
  token_kind first_name;
  uint8_t first_base;  // the signed-integer kind of one dimension; unsigned +3, float +6
  parser_message no_element;
  parser_message element_size;
};

constexpr object_family sampler_family = {token_kind::sampler1D, fx_type::t_sampler1d_int,
                                          m::syntax_expected_sampler_element, m::sampler_element_size};
constexpr object_family storage_family = {token_kind::storage1D, fx_type::t_storage1d_int,
                                          m::syntax_expected_storage_element, m::storage_element_size};

// The element type of a vector<...> or matrix<...> template: a single numeric value.
bool read_template_element(fx_parser& parser, fx_type& type, bool matrix)
{
  if (!parser.read_type_class(type)) {
    parser.report(parser.next.position, matrix ? m::syntax_expected_matrix_element : m::syntax_expected_vector_element,
                  {token_kind_name(parser.next.kind)});
    return false;
  }
  if (!type.numeric_base() || type.rows > 1 || type.cols > 1 || type.array()) {
    parser.report(parser.current.position, matrix ? m::matrix_element_scalar : m::vector_element_scalar);
    return false;
  }
  return true;
}

// ", N" of a template: an int literal from 1 to 4.
bool read_template_dimension(fx_parser& parser, uint32_t& dimension, parser_message out_of_range)
{
  if (!parser.require(',') || !parser.require(token_kind::int_literal)) return false;
  const int32_t value = parser.current.literal.as_int;
  if (value < 1 || value > 4) {
    parser.report(parser.current.position, out_of_range);
    return false;
  }
  dimension = static_cast<uint32_t>(value);
  return true;
}

// vector<T, N> or matrix<T, R, C> after the '<'.
bool read_template(fx_parser& parser, fx_type& type, bool matrix)
{
  if (!read_template_element(parser, type, matrix)) return false;
  uint32_t rows = 0;
  uint32_t cols = 1;
  if (matrix) {
    if (!read_template_dimension(parser, rows, m::matrix_dimensions) ||
        !read_template_dimension(parser, cols, m::matrix_dimensions))
      return false;
  } else if (!read_template_dimension(parser, rows, m::vector_dimension)) {
    return false;
  }
  type.rows = rows;
  type.cols = cols;
  return parser.require('>');
}

// The optional <element> of a sampler or storage name, which has just been consumed. The
// element's integer class picks the object kind; rows and columns stay the element's.
bool read_object_element(fx_parser& parser, fx_type& type, const object_family& family)
{
  const uint32_t dimension = kind_number(parser.current.kind) - kind_number(family.first_name);
  if (!parser.accept('<')) {
    type.base = family.first_base + 6 + dimension;
    type.rows = 4;
    type.cols = 1;
    return true;
  }
  if (!parser.read_type_class(type)) {
    parser.report(parser.next.position, family.no_element, {token_kind_name(parser.next.kind)});
    return false;
  }
  if (type.any_object()) {
    parser.report(parser.current.position, m::object_element);
    return false;
  }
  if (!type.numeric_base() || type.cols >= 2) {
    parser.report(parser.current.position, family.element_size);
    return false;
  }
  if (type.base == fx_type::t_int || type.base == fx_type::t_min16int)
    type.base = family.first_base + dimension;
  else if (type.base == fx_type::t_uint || type.base == fx_type::t_min16uint)
    type.base = family.first_base + 3 + dimension;
  else
    type.base = family.first_base + 6 + dimension;
  return parser.require('>');
}

}  // namespace

bool fx_parser::read_qualified_name(std::string& name, scoped_symbol& symbol)
{
  const bool global = accept(token_kind::colon_colon);
  if (global) {
    if (!require(token_kind::identifier)) return false;
  } else if (!accept(token_kind::identifier)) {
    report(next.position, m::syntax_unexpected, {token_kind_name(next.kind)});
    return false;
  }

  name = current.literal_text;
  while (accept(token_kind::colon_colon)) {
    if (!require(token_kind::identifier)) return false;
    name += "::";
    name += current.literal_text;
  }
  // A leading '::' names the top level only, even inside a namespace with its own name.
  symbol = global ? lookup(name, scope_info{}, true) : lookup(name);
  return true;
}

bool fx_parser::read_type_class(fx_type& type)
{
  type.rows = 0;
  type.cols = 0;
  const token_kind kind = next.kind;

  if (kind == token_kind::identifier || kind == token_kind::colon_colon) {
    // Only a struct name is a type; anything else is given back untouched.
    type.base = fx_type::t_struct;
    save_position();
    std::string name;
    scoped_symbol symbol;
    if (read_qualified_name(name, symbol) && symbol.kind == symbol_kind::structure && symbol.id != 0) {
      type.definition = symbol.id;
      return true;
    }
    restore_position();
    return false;
  }

  if (kind == token_kind::void_ || kind == token_kind::string ||
      between(kind, token_kind::texture1D, token_kind::texture3D)) {
    if (kind == token_kind::void_)
      type.base = fx_type::t_void;
    else if (kind == token_kind::string)
      type.base = fx_type::t_string;
    else
      type.base = fx_type::t_texture1d + (kind_number(kind) - kind_number(token_kind::texture1D));
    advance();
    return true;
  }

  if (between(kind, token_kind::bool_, token_kind::min16float4x4)) {
    advance();
    set_numeric_type(type, kind);
    return true;
  }

  if (kind == token_kind::vector || kind == token_kind::matrix) {
    const bool matrix = kind == token_kind::matrix;
    advance();
    type.base = fx_type::t_float;
    type.rows = 4;
    type.cols = matrix ? 4 : 1;
    return !accept('<') || read_template(*this, type, matrix);
  }

  if (between(kind, token_kind::sampler1D, token_kind::sampler3D)) {
    advance();
    return read_object_element(*this, type, sampler_family);
  }
  if (between(kind, token_kind::storage1D, token_kind::storage3D)) {
    advance();
    return read_object_element(*this, type, storage_family);
  }
  return false;
}

bool fx_parser::read_qualifiers(fx_type& type)
{
  bool any = false;
  for (;;) {
    uint32_t read = 0;
    for (const qualifier_word& word : qualifier_words) {
      if (accept(word.kind)) read |= word.bit;
    }
    if (read == 0) return any;
    // Warn only when a whole pass repeats what is there: "in out" is no repetition.
    if (type.has_qualifiers(read)) report(current.position, m::duplicate_usages);
    type.qualifiers |= read;
    any = true;
  }
}

bool fx_parser::read_full_type(fx_type& type)
{
  type.qualifiers = 0;
  read_qualifiers(type);
  if (!read_type_class(type)) return false;
  if (type.integral_base() &&
      (type.has_qualifiers(fx_type::q_noperspective) || type.has_qualifiers(fx_type::q_centroid))) {
    report(current.position, m::integer_interpolation_mode);
    return false;
  }
  if (type.has_qualifiers(fx_type::q_centroid) && !type.has_qualifiers(fx_type::q_noperspective))
    type.qualifiers |= fx_type::q_linear;
  return true;
}

}  // namespace fxlang
