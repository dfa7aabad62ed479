// One declarator of a variable declaration: qualifier checks, initializer or property block,
// and the declaration of the texture, sampler, storage, uniform or variable it makes.
#include <algorithm>
#include <utility>

#include "compiler/codegen.hpp"
#include "compiler/frontend/declaration_names.hpp"
#include "compiler/frontend/named_values.hpp"
#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/parser_shared.hpp"

namespace fxlang {

namespace {

using m = parser_message;

// Turns one declarator, read up to its name, into a symbol in the current scope plus whatever the
// code generator must hold for it. `fx_parser::read_variable` drives the work: it checks and
// completes the qualifiers, then reads a semantic, an initializer or a property block, and finally
// picks one of four outcomes: folded constant, object, uniform or plain variable. A property block
// fills one `object_records`, which `declare_object` then checks and hands to the generator. The
// helpers report their own errors and return false, so a caller only has to stop. The type is
// passed by reference and changes on the way, so later steps rely on the earlier ones having run.
constexpr uint8_t format_rgba32_uint = 3;
constexpr uint8_t format_rgba32_sint = 4;
constexpr uint8_t format_r32_uint = 42;
constexpr uint8_t format_r32_sint = 43;

// Several names may carry one number, such as RG8 and R8G8, both 49, and unrelated names may share
// one too, such as LINEAR and WRAP, both 1. A setter sees only the number, so nothing here ties a
// name to the property it is meant for.
constexpr named_value property_values[] = {
    {"NONE", 0},          {"POINT", 0},         {"LINEAR", 1},        {"ANISOTROPIC", 0x55}, {"WRAP", 1},
    {"REPEAT", 1},        {"MIRROR", 2},        {"CLAMP", 3},         {"BORDER", 4},         {"R8", 61},
    {"R16", 56},          {"R16F", 54},         {"R32I", 43},         {"R32U", 42},          {"R32F", 41},
    {"RG8", 49},          {"R8G8", 49},         {"RG16", 35},         {"R16G16", 35},        {"RG16F", 34},
    {"R16G16F", 34},      {"RG32F", 16},        {"R32G32F", 16},      {"RGBA8", 28},         {"R8G8B8A8", 28},
    {"RGBA16", 11},       {"R16G16B16A16", 11}, {"RGBA16F", 10},      {"R16G16B16A16F", 10}, {"RGBA32I", 4},
    {"R32G32B32A32I", 4}, {"RGBA32U", 3},       {"R32G32B32A32U", 3}, {"RGBA32F", 2},        {"R32G32B32A32F", 2},
    {"RGB10A2", 24},      {"R10G10B10A2", 24},  {"RG11B10F", 26},     {"R11G11B10F", 26},
};

// The records of the object being declared, filled by its property block.
struct object_records {
  // For a texture declaration this is the record being built. For a sampler or storage it is a
  // copy of the texture named by the "Texture" property, so changes to it do not reach the
  // module's own record.
  fx_texture texture;
  fx_sampler sampler;
  fx_storage storage;
  // Set only once a sampler's or storage's "Texture" has been found in the module. Until then
  // `texture` does not describe a real texture.
  bool texture_given = false;
};

// Selects which rows of `property_rules` apply to a declaration.
enum class object_kind { texture, sampler, storage };

using property_setter = void (*)(object_records&, int32_t);

// One row ties a property name, for one kind of object, to the code that stores its number. The
// setters capture nothing, which is what lets the lambdas in the table convert to plain function
// pointers.
struct property_rule {
  object_kind object;
  const char* name;
  // With a 2D texture, "Height" (2) is accepted while "Depth" (3) is treated as an unknown
  // property.
  uint32_t min_dimension;  // the property exists from this texture dimension on
  property_setter set;
};

// Replaces an out-of-range number instead of clamping it: a "Depth" of 70000 becomes the fallback
// 1, not 65535. The bounds passed in must fit 16 bits, or the cast would lose part of the value.
uint16_t in_range_or(int32_t value, int32_t low, int32_t high, uint16_t fallback)
{
  return value >= low && value <= high ? static_cast<uint16_t>(value) : fallback;
}

// Zero and negative sizes become 1. The test comes before the cast, because a negative number cast
// to unsigned would turn into a huge size.
uint32_t at_least_one(int32_t value)
{
  return value < 1 ? 1 : static_cast<uint32_t>(value);
}

// Sets a filter's two bits. Anisotropy is only ever added, never taken away.
uint8_t with_filter(uint8_t filter, int32_t value, int shift)
{
  // Clears the two bits at `shift`, keeps the other fields and bit 0x40, then puts in the low two
  // bits of the value. For example, MinFilter = POINT on 0x15 clears 0x30 and gives 0x05.
  // MinFilter = ANISOTROPIC (0x55) on 0x15 puts 1 back in that field, and the next line adds 0x40,
  // giving 0x55.
  uint32_t result = (filter & ~(3u << shift) & 0x7Fu) | ((static_cast<uint32_t>(value) & 3u) << shift);
  if (value & 0x40) result |= 0x40;
  return static_cast<uint8_t>(result);
}

// Alternative spellings are separate rows with the same effect, for example "MinLOD" and
// "MaxMipLevel", which both write `min_lod`. Entries are applied in the order they are written in
// the block, so when both appear the later one wins. A new property needs only a new row here.
constexpr property_rule property_rules[] = {
    {object_kind::texture, "Width", 1, [](object_records& r, int32_t v) { r.texture.width = at_least_one(v); }},
    {object_kind::texture, "Height", 2, [](object_records& r, int32_t v) { r.texture.height = at_least_one(v); }},
    {object_kind::texture, "Depth", 3,
     [](object_records& r, int32_t v) { r.texture.depth = in_range_or(v, 1, 65535, 1); }},
    {object_kind::texture, "MipLevels", 1,
     [](object_records& r, int32_t v) { r.texture.mip_levels = in_range_or(v, 1, 65535, 1); }},
    {object_kind::texture, "Format", 1,
     [](object_records& r, int32_t v) { r.texture.format = static_cast<uint8_t>(v); }},
    {object_kind::sampler, "SRGBTexture", 1, [](object_records& r, int32_t v) { r.sampler.srgb = v != 0; }},
    {object_kind::sampler, "SRGBReadEnable", 1, [](object_records& r, int32_t v) { r.sampler.srgb = v != 0; }},
    {object_kind::sampler, "AddressU", 1,
     [](object_records& r, int32_t v) { r.sampler.address_u = static_cast<uint8_t>(v); }},
    {object_kind::sampler, "AddressV", 1,
     [](object_records& r, int32_t v) { r.sampler.address_v = static_cast<uint8_t>(v); }},
    {object_kind::sampler, "AddressW", 1,
     [](object_records& r, int32_t v) { r.sampler.address_w = static_cast<uint8_t>(v); }},
    {object_kind::sampler, "MinFilter", 1,
     [](object_records& r, int32_t v) { r.sampler.filter = with_filter(r.sampler.filter, v, 4); }},
    {object_kind::sampler, "MagFilter", 1,
     [](object_records& r, int32_t v) { r.sampler.filter = with_filter(r.sampler.filter, v, 2); }},
    {object_kind::sampler, "MipFilter", 1,
     [](object_records& r, int32_t v) { r.sampler.filter = with_filter(r.sampler.filter, v, 0); }},
    {object_kind::sampler, "MinLOD", 1, [](object_records& r, int32_t v) { r.sampler.min_lod = float(v); }},
    {object_kind::sampler, "MaxMipLevel", 1, [](object_records& r, int32_t v) { r.sampler.min_lod = float(v); }},
    {object_kind::sampler, "MaxLOD", 1, [](object_records& r, int32_t v) { r.sampler.max_lod = float(v); }},
    {object_kind::sampler, "MipLODBias", 1, [](object_records& r, int32_t v) { r.sampler.lod_bias = float(v); }},
    {object_kind::sampler, "MipMapLodBias", 1, [](object_records& r, int32_t v) { r.sampler.lod_bias = float(v); }},
    {object_kind::storage, "MipLOD", 1,
     [](object_records& r, int32_t v) { r.storage.mip_level = in_range_or(v, 0, 65534, 0); }},
    {object_kind::storage, "MipLevel", 1,
     [](object_records& r, int32_t v) { r.storage.mip_level = in_range_or(v, 0, 65534, 0); }},
};

// The range tests need the 1D to 3D enumerators of each group to stay next to each other in
// `fx_type`; an unrelated type placed between them would count as integral.
bool signed_element(const fx_type& type)
{
  return (type.base >= fx_type::t_sampler1d_int && type.base <= fx_type::t_sampler3d_int) ||
         (type.base >= fx_type::t_storage1d_int && type.base <= fx_type::t_storage3d_int);
}

bool unsigned_element(const fx_type& type)
{
  return (type.base >= fx_type::t_sampler1d_uint && type.base <= fx_type::t_sampler3d_uint) ||
         (type.base >= fx_type::t_storage1d_uint && type.base <= fx_type::t_storage3d_uint);
}

// Vectors keep their component count in `rows` with `cols` at 1, so a scalar is 1 by 1 and a
// four-component vector is 4 by 1.
bool one_component(const fx_type& type)
{
  return type.rows == 1 && type.cols == 1;
}
bool four_components(const fx_type& type)
{
  return type.rows == 4 && type.cols == 1;
}

// Whether a texture of this format can be read or written through an object of this type.
bool format_fits(uint8_t format, const fx_type& type)
{
  // The 32-bit integer formats demand both the matching signedness and the exact component count,
  // so RGBA32U (3) suits an unsigned four-component sampler but not a signed or a one-component
  // one. Every other format is only for objects whose elements are not integers.
  switch (format) {
    // No format was given, so nothing can conflict; `declare_object` fills one in afterwards.
    case 0: return true;
    case format_rgba32_uint: return unsigned_element(type) && four_components(type);
    case format_rgba32_sint: return signed_element(type) && four_components(type);
    case format_r32_uint: return unsigned_element(type) && one_component(type);
    case format_r32_sint: return signed_element(type) && one_component(type);
    default: return !signed_element(type) && !unsigned_element(type);
  }
}

// An integral object over a texture without a format reads it as 32-bit integers.
uint8_t inferred_format(const fx_type& type)
{
  // Any type with more than one row gets the four-component format, so a two-component signed
  // sampler yields 4 and a scalar one 43. Types that are not integral get 0, which leaves the
  // format unset.
  if (signed_element(type)) return type.rows > 1 ? format_rgba32_sint : format_r32_sint;
  if (unsigned_element(type)) return type.rows > 1 ? format_rgba32_uint : format_r32_uint;
  return 0;
}

// Anything that is neither sampler nor storage counts as a texture, so callers must first make
// sure that the type is an object at all.
object_kind kind_of(const fx_type& type)
{
  if (type.sampler_object()) return object_kind::sampler;
  if (type.storage_object()) return object_kind::storage;
  return object_kind::texture;
}

const property_rule* find_property(const fx_type& type, const std::string& name)
{
  // Without this test a type that is no object would be matched against the texture rows, because
  // of the fallback in `kind_of`.
  if (!type.any_object()) return nullptr;
  for (const property_rule& rule : property_rules) {
    // The name must match exactly, including upper and lower case.
    if (rule.object == kind_of(type) && name == rule.name && type.texture_dimension() >= rule.min_dimension)
      return &rule;
  }
  return nullptr;
}

// `read_property` looks at the first constant slot alone, so vectors, arrays and values not known
// at compile time have to be turned away before that.
bool single_number(const fx_expression& value)
{
  return value.is_constant && value.type.numeric_base() && value.type.element_count() == 1 && !value.type.array();
}

// The "Texture" property: the texture that a sampler or storage reads.
bool read_texture_property(fx_parser& parser, const fx_type& type, const fx_expression& value, object_records& records)
{
  if (!value.type.texture_object()) {
    parser.report(value.position, m::expected_texture_name);
    return false;
  }
  // A texture whose own declaration failed has been reported already.
  if (value.base == failed_declaration_id) return false;
  // Inside a texture's own block the property is accepted and has no effect.
  if (type.texture_object()) return true;

  const auto texture = parser.generator->find_texture(value.base);
  if (texture == parser.generator->module.textures.end()) {
    parser.report(value.position, m::expected_texture_name);
    return false;
  }
  // This marks the module's own texture, not a copy, and it comes before the copy below so that
  // both records carry the mark.
  if (type.storage_object()) texture->used_as_storage = 1;
  // Replaces the whole record, including the default format that `read_property_block` put there,
  // so the later checks see the format, dimension and mip count of the real texture.
  records.texture = *texture;
  records.sampler.texture = texture->unique_name;
  records.storage.texture = texture->unique_name;
  records.texture_given = true;
  return true;
}

// One "Name = value;" entry; false when the block must be abandoned.
bool read_property(fx_parser& parser, const fx_type& type, object_records& records)
{
  if (!parser.require(token_kind::identifier)) return false;
  const std::string name = parser.current.literal_text;
  const source_position name_position = parser.current.position;
  fx_expression value;
  if (!parser.require('=') || !read_named_value(parser, property_value_table(), value)) return false;

  // Handled ahead of the number check, since its value names an object and would fail that check.
  if (name == "Texture") return read_texture_property(parser, type, value, records) && parser.require(';');

  if (!single_number(value)) {
    parser.report(value.position, m::literal_scalar_expected);
    return false;
  }
  // Converting first makes `as_int` the right slot to read, even when the number was written as a
  // float.
  value.convert_to(make_type(fx_type::t_int));
  const int32_t number = value.constant.slots[0].as_int;
  // Reporting a negative number does not stop the entry: the setter still runs, and a "Width" of
  // -4, for instance, is stored as 1.
  if (number < 0) parser.report(value.position, m::negative_property, {name});

  // An unknown property is reported but does not fail the declaration.
  if (const property_rule* rule = find_property(type, name))
    rule->set(records, number);
  else
    parser.report(name_position, m::unrecognized_property, {name});
  return parser.require(';');
}

bool read_property_block(fx_parser& parser, const std::string& name, const fx_type& type,
                         const source_position& position, object_records& records)
{
  // Takes the opening brace, which the caller has only seen as the next token.
  parser.advance();
  if (type.has_qualifiers(fx_type::q_const)) {
    parser.report(position, m::type_const, {name});
    return false;
  }
  // Defaults go in before the entries are read, so that an entry can override them. The filter
  // 0x15 holds 1 (LINEAR) in each of its three two-bit fields; integral types start at 0 (POINT)
  // in all three.
  records.texture.format = format_rgba8;
  records.sampler.filter = type.integral_base() ? 0 : 0x15;
  // An empty block ends here at once and is fine for a texture; a sampler or storage then fails in
  // `check_object_texture` for want of a texture. At the end of the input `read_property` fails on
  // the missing identifier, so the loop cannot run on.
  while (parser.next.kind != '}') {
    if (!read_property(parser, type, records)) {
      parser.consume_until('}');
      return false;
    }
  }
  return parser.require('}');
}

// The qualifier rules that come before anything else is read; false after an error.
bool check_qualifiers(fx_parser& parser, fx_type& type, const std::string& name, bool global,
                      const source_position& position)
{
  auto fail = [&](parser_message message) {
    parser.report(position, message, {name});
    return false;
  };
  if (type.base == fx_type::t_void) return fail(m::variable_void);
  if ((type.qualifiers & fx_type::q_inout) != 0) return fail(m::variable_in_out);

  if (!global) {
    // "static" on a local is dropped without a message, so later tests for it can only succeed for
    // globals.
    type.qualifiers &= ~fx_type::q_static;
    if (type.has_qualifiers(fx_type::q_extern)) return fail(m::local_extern);
    if (type.has_qualifiers(fx_type::q_uniform)) return fail(m::local_uniform);
    if (type.has_qualifiers(fx_type::q_groupshared)) return fail(m::local_groupshared);
    if (type.any_object()) return fail(m::local_object);
    return true;
  }
  // Must come before the uniform rule below: a static global stays an ordinary variable, and so
  // does a groupshared one.
  if (type.has_qualifiers(fx_type::q_static)) {
    if (type.has_qualifiers(fx_type::q_uniform)) return fail(m::uniform_static);
    if (type.has_qualifiers(fx_type::q_volatile)) return fail(m::global_volatile);
    return true;
  }
  if (type.has_qualifiers(fx_type::q_groupshared)) return true;
  if (!type.has_qualifiers(fx_type::q_uniform) && !type.any_object())
    parser.report(position, m::implicit_uniform, {name});
  // Every remaining global becomes a uniform, written so or not. That is why a global `const
  // float` without "static" is refused on the next line, while `static const float` has already
  // returned above.
  type.qualifiers |= fx_type::q_extern | fx_type::q_uniform;
  if (type.has_qualifiers(fx_type::q_const)) return fail(m::uniform_const);
  return true;
}

bool read_initializer(fx_parser& parser, fx_type& type, const std::string& name, bool global,
                      fx_expression& initializer)
{
  if (type.has_qualifiers(fx_type::q_precise)) initializer.type.qualifiers |= fx_type::q_precise;
  // While a braced list is read, the parser holds the type of a single element: the array's type
  // without its length and qualifiers.
  if (type.array() && parser.next.kind == '{') {
    parser.list_element_type = type;
    parser.list_element_type.array_length = 0;
    parser.list_element_type.qualifiers = 0;
  }
  const bool read = parser.read_assignment(initializer);
  // Reset before the result is looked at, so that a failed read does not leave the element type
  // behind for later expressions.
  parser.list_element_type = fx_type();
  if (!read) return false;
  if (type.has_qualifiers(fx_type::q_groupshared)) {
    parser.report(initializer.position, m::groupshared_initializer, {name});
    return false;
  }
  if (global && !initializer.is_constant) {
    parser.report(initializer.position, m::initial_value_literal_expected, {name});
    return false;
  }
  // Copied because `convert_to` below changes the initializer's type, while the checks and
  // messages need the type as written.
  const fx_type from = initializer.type;
  // A length of -1 means the array was declared without a size, so any length is accepted.
  // Otherwise the lengths must be equal: three values for an array of four are a mismatch and are
  // not padded.
  if ((type.array_length != -1 && type.array_length != from.array_length) ||
      fx_type::conversion_cost(from, type) == 0) {
    parser.report(initializer.position, m::initial_value_mismatch, {name, from.describe(), type.describe()});
    return false;
  }
  // A narrower value is refused unless it is a single scalar: a `float4` can start from 1.0 but
  // not from a `float2`.
  if ((from.rows < type.rows || from.cols < type.cols) && !one_component(from)) {
    parser.report(initializer.position, m::vector_conversion, {name, from.describe(), type.describe()});
    return false;
  }
  // An unsized array takes its length from the list, so three values make it an array of three.
  // This has to happen before the conversion, which needs the final type.
  if (from.array()) type.array_length = from.array_length;
  if (from.element_count() > type.element_count()) parser.report(initializer.position, m::implicit_truncation);
  initializer.convert_to(type);
  if (type.has_qualifiers(fx_type::q_static)) initializer.type.qualifiers |= fx_type::q_static;
  return true;
}

// The zero value of the type, element by element for arrays.
void zero_initializer(const fx_type& type, const source_position& position, fx_expression& initializer)
{
  // An array still unsized (-1) gets no elements here; `read_variable` rejects it shortly
  // afterwards.
  constant_value zero;
  if (type.array_length > 0) zero.elements.resize(static_cast<size_t>(type.array_length));
  initializer.make_constant(position, std::move(zero), type);
}

// Checks a sampler or storage against its texture; false after an error.
bool check_object_texture(fx_parser& parser, const fx_type& type, const std::string& name,
                          const source_position& position, object_records& records)
{
  const bool sampler = type.sampler_object();
  const fx_texture& texture = records.texture;
  // The order of the tests matters: the later ones read the copied texture, which means something
  // only once the first has passed. Only the first failure is reported.
  parser_message message;
  if (!records.texture_given)
    message = m::missing_texture_property;
  else if (texture.dimensions != type.texture_dimension())
    message = sampler ? m::texture_sampler_type : m::texture_storage_type;
  else if (sampler && texture.format != 0 && records.sampler.srgb && texture.format != format_rgba8)
    message = m::srgb_sampling;
  else if (!format_fits(texture.format, type))
    message = sampler ? m::sampler_format_mismatch : m::storage_format_mismatch;
  else
    return true;
  parser.report(position, message, {name});
  return false;
}

// Declares a texture, sampler or storage; false after an error.
bool declare_object(fx_parser& parser, const fx_type& type, const std::string& name, const source_position& position,
                    object_records& records, std::vector<fx_annotation>& annotations, uint32_t& id)
{
  codegen& generator = *parser.generator;
  fx_texture& texture = records.texture;
  // Built from the current scope as well as the name; this, not the plain name, is what samplers
  // and storages store to refer to their texture.
  const std::string unique = variable_unique_name(parser.current_scope(), name);

  if (type.texture_object()) {
    texture.name = name;
    texture.dimensions = static_cast<uint8_t>(type.texture_dimension());
    texture.unique_name = unique;
    texture.annotations = std::move(annotations);
    id = generator.declare_texture(position, texture);
    return true;
  }
  if (!check_object_texture(parser, type, name, position, records)) return false;
  // Only the generator's copy learns the inferred format; the module's texture keeps its own.
  if (texture.format == 0) texture.format = inferred_format(type);

  if (type.sampler_object()) {
    fx_sampler& sampler = records.sampler;
    sampler.type = type;
    sampler.name = name;
    sampler.unique_name = unique;
    sampler.annotations = std::move(annotations);
    id = generator.declare_sampler(position, texture, sampler);
    return true;
  }
  fx_storage& storage = records.storage;
  // Keeps the chosen level inside the texture: with 3 mip levels a "MipLevel" of 5 becomes 2. A
  // count of zero is skipped, because subtracting 1 from it would not give a usable last level.
  if (texture.mip_levels > 0)
    storage.mip_level = std::min<uint16_t>(storage.mip_level, static_cast<uint16_t>(texture.mip_levels - 1));
  storage.type = type;
  storage.name = name;
  storage.unique_name = unique;
  id = generator.declare_storage(position, texture, storage);
  return true;
}

}  // namespace

// Built on the first call and shared from then on, so callers may keep the reference.
const named_value_map& property_value_table()
{
  static const named_value_map table = map_named_values(property_values);
  return table;
}

// Expects `current` to be the declarator's name, since its position is used in the messages. The
// caller's `type` may come back with other qualifiers and a settled array length.
bool fx_parser::read_variable(fx_type& type, std::string name, bool global)
{
  const source_position position = current.position;
  if (!check_qualifiers(*this, type, name, global, position) || !read_array_size(type)) return false;

  object_records records;
  fx_expression initializer;
  std::vector<fx_annotation> annotations;
  bool annotations_ok = true;

  if (accept(':')) {
    // A declaration with a semantic has neither annotations nor initializer nor properties.
    if (!require(token_kind::identifier)) return false;
    if (!global) {
      report(current.position, m::local_semantic, {name});
      return false;
    }
    // Stored in upper case, so the case used in the source does not matter.
    records.texture.semantic = upper_case(current.literal_text);
  } else {
    // A failed annotation block does not stop the declaration. The symbol is still declared, so
    // later uses of the name resolve, and the failure is returned at the very end.
    if (global) annotations_ok = read_annotations(annotations);
    if (accept('=')) {
      if (!read_initializer(*this, type, name, global, initializer)) return false;
    } else if (type.numeric_base() || type.struct_type()) {
      if (type.has_qualifiers(fx_type::q_const)) {
        report(position, m::missing_initial_value, {name});
        return false;
      }
      // Variables without an initializer, locals included, start at zero. A uniform is left out,
      // because `has_value` below is taken from the initializer and would otherwise claim a value
      // that the source never gave.
      if (!type.has_qualifiers(fx_type::q_uniform)) zero_initializer(type, position, initializer);
    } else if (global && next.kind == '{') {
      if (!read_property_block(*this, name, type, position, records)) return false;
    }
  }

  // Still -1 here means that no initializer supplied a length.
  if (type.array_length == -1) {
    report(position, m::implicit_array_initial_value, {name});
    return false;
  }

  fx_symbol symbol;
  symbol.type = type;
  // A const array of 99 elements is folded, while one of 100 becomes a generated variable. So does
  // a local const whose initializer is not known at compile time.
  if (type.numeric_base() && type.has_qualifiers(fx_type::q_const) && initializer.is_constant &&
      type.array_length < 100) {
    // A compile-time constant: folded wherever it is used, nothing is generated.
    symbol.kind = symbol_kind::constant;
    symbol.constant = std::move(initializer.constant);
  } else if (type.any_object()) {
    symbol.kind = symbol_kind::variable;
    if (!declare_object(*this, type, name, position, records, annotations, symbol.id)) return false;
  } else if (type.has_qualifiers(fx_type::q_uniform)) {
    fx_uniform uniform;
    uniform.type = type;
    uniform.name = name;
    uniform.unique_name = variable_unique_name(current_scope(), name);
    uniform.annotations = std::move(annotations);
    uniform.has_value = initializer.is_constant;
    uniform.value = std::move(initializer.constant);
    symbol.kind = symbol_kind::variable;
    symbol.id = generator->declare_uniform(position, uniform);
  } else {
    // A groupshared variable cannot have an initializer, as `read_initializer` refuses one, so 0
    // is passed in place of a value.
    const uint32_t value = type.has_qualifiers(fx_type::q_groupshared) ? 0 : generator->load_value(initializer, false);
    const std::string variable_name = global ? variable_unique_name(current_scope(), name) : name;
    symbol.kind = symbol_kind::variable;
    symbol.id = generator->declare_variable(position, type, variable_name, global, value);
  }

  // Comes last because the symbol needs the id from the generator. On a redefinition the generator
  // has therefore already received the second object.
  if (!declare(name, symbol, global)) {
    report(position, m::redefinition, {name});
    return false;
  }
  return annotations_ok;
}

}  // namespace fxlang
