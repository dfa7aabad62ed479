// Techniques and their passes: shader entry points, render targets, fixed-function states and
// the checks that a pass's shaders fit together.
#include <algorithm>
#include <string_view>
#include <utility>

#include "compiler/codegen.hpp"
#include "compiler/frontend/named_values.hpp"
#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/parser_shared.hpp"

namespace fxlang {

namespace {

using m = parser_message;

// Vertex outputs and pixel inputs differ in their in/out bits by nature, so check_pixel_inputs
// masks both sides with these four before comparing.
constexpr uint32_t interpolation_qualifiers =
    fx_type::q_linear | fx_type::q_noperspective | fx_type::q_centroid | fx_type::q_nointerpolation;

// One table serves the numeric states of all kinds, so a number has meaning only together with the
// state that takes it: ONE, ADD, KEEP, LESS and POINTS are all 1. Aliases such as LEQUAL and
// LESSEQUAL must keep equal numbers.
constexpr named_value pass_state_values[] = {
    {"NONE", 0},         {"ZERO", 0},          {"ONE", 1},          {"ADD", 1},         {"SUBTRACT", 2},
    {"REVSUBTRACT", 3},  {"MIN", 4},           {"MAX", 5},          {"SRCCOLOR", 2},    {"INVSRCCOLOR", 3},
    {"DESTCOLOR", 4},    {"INVDESTCOLOR", 5},  {"SRCALPHA", 6},     {"INVSRCALPHA", 7}, {"DESTALPHA", 8},
    {"INVDESTALPHA", 9}, {"KEEP", 1},          {"REPLACE", 2},      {"INCRSAT", 3},     {"DECRSAT", 4},
    {"INVERT", 5},       {"INCR", 6},          {"DECR", 7},         {"NEVER", 0},       {"LESS", 1},
    {"EQUAL", 2},        {"LEQUAL", 3},        {"LESSEQUAL", 3},    {"GREATER", 4},     {"NEQUAL", 5},
    {"NOTEQUAL", 5},     {"GEQUAL", 6},        {"GREATEREQUAL", 6}, {"ALWAYS", 7},      {"POINTS", 1},
    {"POINTLIST", 1},    {"LINES", 2},         {"LINELIST", 2},     {"LINESTRIP", 3},   {"TRIANGLES", 4},
    {"TRIANGLELIST", 4}, {"TRIANGLESTRIP", 5},
};

using target_bytes = decltype(fx_pass::blend_on);

// How a numeric state keeps its value: a 0/1 flag, the low 8 bits or all 32 bits.
enum class store { flag, byte, word };

// One numeric pass state and the field it sets. States with a per-target field also accept
// the name followed by a digit 0-7, which sets only that render target's entry.
struct pass_state {
  // Matched exactly, including case, which is why GenerateMipmaps and GenerateMipMaps each have a
  // row.
  const char* name;
  store how;
  // Each row sets exactly one of the three member pointers, and store_state picks the destination
  // by which one is not null. A row with none would end in the per-target branch and go through a
  // null member pointer.
  uint8_t fx_pass::*single = nullptr;
  target_bytes fx_pass::*per_target = nullptr;
  // Goes with store::word; the value is written whole, without passing through the 8-bit
  // conversion.
  uint32_t fx_pass::*word = nullptr;
};

// In matching order: an indexed name is tested before its longer relatives, which a
// following letter (not a digit) sets apart.
constexpr pass_state pass_states[] = {
    {"GenerateMipmaps", store::flag, &fx_pass::auto_mipmaps},
    {"GenerateMipMaps", store::flag, &fx_pass::auto_mipmaps},
    {"ClearRenderTargets", store::flag, &fx_pass::clear_targets},
    {"BlendEnable", store::flag, nullptr, &fx_pass::blend_on},
    {"SrcBlend", store::byte, nullptr, &fx_pass::color_src},
    {"SrcBlendAlpha", store::byte, nullptr, &fx_pass::alpha_src},
    {"BlendOp", store::byte, nullptr, &fx_pass::color_op},
    {"DestBlend", store::byte, nullptr, &fx_pass::color_dst},
    {"DestBlendAlpha", store::byte, nullptr, &fx_pass::alpha_dst},
    {"BlendOpAlpha", store::byte, nullptr, &fx_pass::alpha_op},
    {"SRGBWriteEnable", store::flag, &fx_pass::srgb_output},
    {"ColorWriteMask", store::byte, nullptr, &fx_pass::color_mask},
    {"RenderTargetWriteMask", store::byte, nullptr, &fx_pass::color_mask},
    {"StencilEnable", store::flag, &fx_pass::stencil_on},
    {"StencilReadMask", store::byte, &fx_pass::stencil_read},
    {"StencilMask", store::byte, &fx_pass::stencil_read},
    {"StencilWriteMask", store::byte, &fx_pass::stencil_write},
    {"StencilRef", store::byte, &fx_pass::stencil_ref},
    {"StencilFunc", store::byte, &fx_pass::stencil_compare},
    {"StencilPass", store::byte, &fx_pass::stencil_pass},
    {"StencilPassOp", store::byte, &fx_pass::stencil_pass},
    {"StencilFail", store::byte, &fx_pass::stencil_fail},
    {"StencilFailOp", store::byte, &fx_pass::stencil_fail},
    {"StencilZFail", store::byte, &fx_pass::stencil_depth_fail},
    {"StencilDepthFail", store::byte, &fx_pass::stencil_depth_fail},
    {"StencilDepthFailOp", store::byte, &fx_pass::stencil_depth_fail},
    {"PrimitiveType", store::byte, &fx_pass::topology},
    {"PrimitiveTopology", store::byte, &fx_pass::topology},
    {"VertexCount", store::word, nullptr, nullptr, &fx_pass::vertex_count},
    {"DispatchSizeX", store::word, nullptr, nullptr, &fx_pass::size_x},
    {"DispatchSizeY", store::word, nullptr, nullptr, &fx_pass::size_y},
    {"DispatchSizeZ", store::word, nullptr, nullptr, &fx_pass::size_z},
};

// Lies outside the 0-7 that an indexed name can give, so a plain name such as "BlendEnable" can be
// told from "BlendEnable0".
constexpr int all_targets = -1;

bool target_digit(char c)
{
  return c >= '0' && c <= '7';
}

bool starts_with(const std::string& text, std::string_view prefix)
{
  // A text shorter than the prefix compares unequal rather than out of range. A text equal to the
  // prefix passes too, so callers check the length before they look at the character after it.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The state of a name; `target` gets the render target that an indexed form names.
const pass_state* find_pass_state(const std::string& name, int& target)
{
  for (const pass_state& state : pass_states) {
    const std::string_view base = state.name;
    // The exact name comes first: "SrcBlend" sets the whole array, while "SrcBlend3" falls through
    // to the indexed test below and gives target 3.
    if (name == base) {
      target = all_targets;
      return &state;
    }
    // The length test must stay ahead of the index into the name. For "SrcBlendAlpha2" the
    // SrcBlend row is passed over because 'A' is no digit, and the SrcBlendAlpha row then matches
    // with target 2.
    if (state.per_target && name.size() > base.size() && starts_with(name, base) && target_digit(name[base.size()])) {
      target = name[base.size()] - '0';
      return &state;
    }
  }
  // `target` is left as the caller set it when no row matches.
  return nullptr;
}

void store_state(fx_pass& pass, const pass_state& state, int target, uint32_t value)
{
  // The two narrow forms differ for large values: 256 becomes 1 as a flag but 0 as a byte, and 300
  // as a byte keeps 44.
  const uint8_t byte = state.how == store::flag ? static_cast<uint8_t>(value != 0) : static_cast<uint8_t>(value);
  // The word and single branches ignore `target`, since find_pass_state gives an index only for
  // rows that have a per-target field.
  if (state.word)
    pass.*state.word = value;
  else if (state.single)
    pass.*state.single = byte;
  else if (target == all_targets)
    (pass.*state.per_target).fill(byte);
  else
    (pass.*state.per_target)[target] = byte;
}

bool is_shader_state(const std::string& name)
{
  constexpr std::string_view suffix = "Shader";
  // The name must be longer than the suffix, so a bare "Shader" is not a shader state and
  // apply_shader_state has a stage letter to read from the first character.
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// 0-7 for "RenderTarget" and its indexed forms, -1 for any other name.
int render_target_index(const std::string& name)
{
  constexpr std::string_view prefix = "RenderTarget";
  if (!starts_with(name, prefix)) return -1;
  // The bare name means target 0, and returning here also keeps the index on the next line within
  // the name.
  if (name.size() == prefix.size()) return 0;
  // A letter after the prefix gives -1, which sends "RenderTargetWriteMask" on to the numeric
  // states.
  return target_digit(name[prefix.size()]) ? name[prefix.size()] - '0' : -1;
}

// What a pass has named so far, kept for the checks after its last state.
struct pass_shaders {
  // These are copies of the entry functions with their stage set. A stage the pass does not name
  // keeps a default-constructed function, which the graphics checks still walk through.
  fx_function vertex;
  fx_function pixel;
  fx_function compute;
  // Starts true and is only ever cleared, so one unsuitable render target decides for the whole
  // pass, whatever the order of its states.
  bool srgb_capable = true;
};

// Ties the first letter of a state name to the stage it stands for, the pass field that gets the
// entry point's name, the record kept for later checks and the error for a function of another
// stage.
struct shader_stage_rule {
  char first_letter;
  fx_shader_stage stage;
  std::string fx_pass::*entry_point;
  fx_function pass_shaders::*record;
  parser_message wrong_stage;
};

constexpr shader_stage_rule shader_stage_rules[] = {
    {'V', fx_shader_stage::vertex, &fx_pass::vertex_shader, &pass_shaders::vertex, m::expected_vertex_shader},
    {'P', fx_shader_stage::pixel, &fx_pass::pixel_shader, &pass_shaders::pixel, m::expected_pixel_shader},
    {'C', fx_shader_stage::compute, &fx_pass::compute_shader, &pass_shaders::compute, m::expected_compute_shader},
};

struct name_value {
  std::string name;
  // An id of 0 means the name was not found. That is not a syntax error, so the apply functions
  // report it with a message that fits what they expected.
  scoped_symbol symbol;
  source_position position;
  // x and y have no usable default and stay 0 until read; z may be left out and then counts as 1.
  int32_t threads[3] = {0, 0, 1};
  bool threads_given = false;
};

// The thread-group size after a compute shader's name: '<' x, y [, z] '>'. Each size is read
// above the comparisons, so the '>' closes the list.
bool read_thread_group_size(fx_parser& parser, int32_t threads[3])
{
  for (int axis = 0; axis < 3; ++axis) {
    // The second comma is optional and the first is not: "<8, 8>" gives 8, 8, 1, while "<8>" fails
    // at the missing comma.
    if (axis == 2 && !parser.accept(',')) break;
    if (axis == 1 && !parser.require(',')) return false;
    fx_expression size;
    if (!parser.read_binary(size, 8)) return false;
    if (!size.is_constant) {
      parser.report(size.position, m::literal_expected);
      return false;
    }
    // The constant may have been written with another numeric type, so it is converted before its
    // slot is read as an integer.
    size.convert_to(make_type(fx_type::t_int));
    threads[axis] = size.constant.slots[0].as_int;
  }
  return parser.require('>');
}

bool read_name_value(fx_parser& parser, name_value& value)
{
  // Taken before the name is read, so that errors about a name like A::B point at its start and
  // not at its last part.
  value.position = parser.next.position;
  if (!parser.read_qualified_name(value.name, value.symbol)) return false;
  // The list is accepted after any name in this position; apply_shader_state uses the sizes just
  // for the compute stage.
  value.threads_given = parser.accept('<');
  return !value.threads_given || read_thread_group_size(parser, value.threads);
}

bool apply_shader_state(fx_parser& parser, fx_pass& pass, pass_shaders& shaders, const std::string& state,
                        const name_value& value)
{
  const fx_symbol& symbol = value.symbol;
  if (symbol.id == 0) {
    parser.report(value.position, m::undeclared_function_name, {value.name});
    return false;
  }
  if (symbol.kind != symbol_kind::function || symbol.function == nullptr) {
    parser.report(value.position, m::expected_function_name);
    return false;
  }
  // A pass names its entry point without arguments, so nothing could choose between several
  // definitions that share a unique name. A count above 1 is therefore an error.
  if (const auto found = parser.definitions_by_unique_name.find(symbol.function->unique_name);
      found != parser.definitions_by_unique_name.end() && found->second > 1) {
    parser.report(value.position, m::ambiguous_function, {value.name});
    return false;
  }

  const auto rule = std::find_if(std::begin(shader_stage_rules), std::end(shader_stage_rules),
                                 [&](const shader_stage_rule& r) { return r.first_letter == state[0]; });
  // A state that ends in "Shader" but has no row for its first letter still gets its function name
  // checked, then changes nothing in the pass.
  if (rule == std::end(shader_stage_rules)) return true;

  // Work on a copy: setting the stage on the symbol's own function would make a function without a
  // declared stage fail when another state uses it for a different one.
  fx_function entry = *symbol.function;
  if (entry.shader_stage != fx_shader_stage::none && entry.shader_stage != rule->stage) {
    parser.report(value.position, rule->wrong_stage);
    return false;
  }
  entry.shader_stage = rule->stage;
  if (rule->stage == fx_shader_stage::compute) {
    // Sizes at the state replace those declared on the function as a group, provided x is not 0.
    // "<8, 8>" gives 8, 8, 1; without a list, declared sizes of 0, 0, 0 are raised to 1, 1, 1.
    const bool given = value.threads_given && value.threads[0] != 0;
    for (int axis = 0; axis < 3; ++axis)
      entry.num_threads[axis] = given ? value.threads[axis] : std::max(entry.num_threads[axis], 1);
  }
  parser.generator->declare_entry_point(entry);
  pass.*rule->entry_point = entry.unique_name;
  // The move comes last because the entry's unique name is still needed for the pass above.
  shaders.*rule->record = std::move(entry);
  return true;
}

bool apply_render_target(fx_parser& parser, fx_pass& pass, pass_shaders& shaders, int index, const name_value& value)
{
  const fx_symbol& symbol = value.symbol;
  if (symbol.id == 0) {
    parser.report(value.position, m::undeclared_expected_texture, {value.name});
    return false;
  }
  // The iterator points into the module's own texture list, so the mark set further down changes
  // the module's texture and not a copy. It must be compared with end() before any use.
  const auto texture = parser.generator->find_texture(symbol.id);
  if (symbol.kind != symbol_kind::variable || !symbol.type.texture_object() ||
      texture == parser.generator->module.textures.end()) {
    parser.report(value.position, m::expected_texture_name);
    return false;
  }
  if (texture->dimensions != 2) {
    parser.report(value.position, m::render_target_dimension, {std::to_string(texture->dimensions)});
    return false;
  }
  if (!texture->semantic.empty()) {
    parser.report(value.position, m::render_target_semantic);
    return false;
  }

  texture->used_as_target = 1;
  // A size conflict fails the pass but does not stop the recording below, so later states are
  // still read and checked.
  bool ok = true;
  // Every render target of a pass shares one size, kept in the dispatch size.
  if (pass.size_x != 0 && pass.size_y != 0 && (pass.size_x != texture->width || pass.size_y != texture->height)) {
    parser.report(value.position, m::render_target_size,
                  {std::to_string(texture->width), std::to_string(texture->height), std::to_string(pass.size_x),
                   std::to_string(pass.size_y)});
    ok = false;
  }
  pass.size_x = texture->width;
  pass.size_y = texture->height;
  pass.target_names[index] = texture->unique_name;
  // Just recorded here, because SRGBWriteEnable may come before or after the render targets;
  // check_graphics_pass combines the two.
  if (texture->format != format_rgba8) shaders.srgb_capable = false;
  return ok;
}

// A state whose value is a shader or a render-target name. false after a syntax failure;
// errors about the name itself only clear `ok`.
bool read_name_state(fx_parser& parser, fx_pass& pass, pass_shaders& shaders, const std::string& state, int target,
                     bool& ok)
{
  name_value value;
  if (!read_name_value(parser, value)) return false;
  // A name whose own declaration failed has been reported there.
  if (value.symbol.id == failed_declaration_id) {
    ok = false;
    return true;
  }
  // `target` is the result of render_target_index, so -1 here means that the state name ended in
  // "Shader".
  const bool applied = target >= 0 ? apply_render_target(parser, pass, shaders, target, value)
                                   : apply_shader_state(parser, pass, shaders, state, value);
  if (!applied) ok = false;
  return true;
}

// A state whose value is a number or a name from the value table.
bool read_numeric_state(fx_parser& parser, fx_pass& pass, const std::string& state,
                        const source_position& state_position, bool& ok)
{
  fx_expression value;
  if (!read_named_value(parser, pass_state_value_table(), value)) return false;
  // The state needs one number known at compile time, so vectors, matrices, arrays and run-time
  // expressions are refused. Reading goes on, but the cleared `ok` keeps the pass out of the
  // technique.
  if (!value.is_constant || !value.type.numeric_base() || value.type.element_count() != 1 || value.type.array()) {
    parser.report(value.position, m::pass_state_literal_expected);
    ok = false;
  }
  // Must come before the slot is read as unsigned: the raw bits of a float 1.0 would read as
  // 1065353216, not 1.
  value.convert_to(make_type(fx_type::t_uint));

  int target = all_targets;
  if (const pass_state* known = find_pass_state(state, target))
    store_state(pass, *known, target, value.constant.slots[0].as_uint);
  else
    parser.report(state_position, m::unrecognized_pass_state, {state});
  return true;
}

bool read_pass_state(fx_parser& parser, fx_pass& pass, pass_shaders& shaders, bool& ok)
{
  if (!parser.require(token_kind::identifier)) return false;
  // Name and position are copied now because the next accepted token replaces `current`.
  const std::string state = parser.current.literal_text;
  const source_position state_position = parser.current.position;
  if (!parser.require('=')) return false;

  // "RenderTarget2" gives 2 and "VertexShader" gives -1 but passes the suffix test, so both read a
  // name; "StencilRef" fails both tests and reads a number.
  const int target = render_target_index(state);
  const bool read = target >= 0 || is_shader_state(state) ? read_name_state(parser, pass, shaders, state, target, ok)
                                                          : read_numeric_state(parser, pass, state, state_position, ok);
  return read && parser.require(';');
}

// What the vertex shader hands on under one semantic, gathered by check_signature and searched by
// check_pixel_inputs.
struct signature_output {
  std::string semantic;
  fx_type type;
};

// Every value a shader passes in or out needs a semantic; structs carry their members' own.
bool check_signature(fx_parser& parser, const fx_function& shader, const source_position& position,
                     std::vector<signature_output>& outputs)
{
  bool ok = true;
  const uint32_t return_base = shader.return_type.base;
  // A void return has nothing to label and a struct return is let through, so just plain values
  // without a semantic are reported.
  if (shader.return_semantic.empty() && return_base != fx_type::t_void && return_base != fx_type::t_struct) {
    parser.report(position, m::return_semantic_missing, {shader.name});
    ok = false;
  }
  if (!shader.return_semantic.empty()) outputs.push_back({shader.return_semantic, shader.return_type});
  for (const fx_member& parameter : shader.parameter_list) {
    if (parameter.semantic.empty() && !parameter.type.struct_type()) {
      // An inout parameter also carries the in bit, so a missing semantic on it is reported as an
      // input.
      const bool input = parameter.type.has_qualifiers(fx_type::q_in);
      parser.report(position, input ? m::input_semantic_missing : m::output_semantic_missing,
                    {shader.name, parameter.name});
      ok = false;
    }
    if (parameter.type.has_qualifiers(fx_type::q_out) && !parameter.semantic.empty())
      outputs.push_back({parameter.semantic, parameter.type});
  }
  return ok;
}

// Pixel shader inputs must come from a vertex shader output of the same type and interpolation.
bool check_pixel_inputs(fx_parser& parser, const fx_function& pixel,
                        const std::vector<signature_output>& vertex_outputs, const source_position& position)
{
  bool ok = true;
  for (const fx_member& parameter : pixel.parameter_list) {
    // Parameters without a semantic are skipped: check_signature has either reported them or let
    // them through as structs.
    if (!parameter.type.has_qualifiers(fx_type::q_in) || parameter.semantic.empty()) continue;
    const auto match = std::find_if(vertex_outputs.begin(), vertex_outputs.end(), [&](const signature_output& output) {
      return output.semantic == parameter.semantic;
    });
    if (match == vertex_outputs.end() || match->type != parameter.type) {
      parser.report(position, m::semantic_mismatch, {pixel.name, parameter.name});
    } else if ((match->type.qualifiers & interpolation_qualifiers) !=
               (parameter.type.qualifiers & interpolation_qualifiers)) {
      parser.report(position, m::interpolation_mismatch, {pixel.name, parameter.name});
      ok = false;
    }
  }
  return ok;
}

// Reading a render target of the same pass is reported but does not fail the pass.
void check_sampled_targets(fx_parser& parser, const fx_function& shader, const fx_pass& pass,
                           const source_position& position)
{
  const auto& samplers = parser.generator->module.samplers;
  for (const uint32_t id : shader.referenced_samplers) {
    const auto sampler =
        std::find_if(samplers.begin(), samplers.end(), [&](const fx_sampler& candidate) { return candidate.id == id; });
    // A sampler without a texture must be skipped, since its empty name would equal the empty name
    // of an unused target slot.
    if (sampler == samplers.end() || sampler->texture.empty()) continue;
    const auto& targets = pass.target_names;
    if (std::find(targets.begin(), targets.end(), sampler->texture) != targets.end())
      parser.report(position, m::sample_render_target, {sampler->texture});
  }
}

bool check_graphics_pass(fx_parser& parser, const fx_pass& pass, const pass_shaders& shaders,
                         const source_position& position)
{
  bool ok = true;
  if (pass.vertex_shader.empty()) {
    parser.report(position, m::missing_vertex_shader);
    ok = false;
  }
  std::vector<signature_output> vertex_outputs;
  std::vector<signature_output> pixel_outputs;
  // The call stands to the left of && so that it runs even when `ok` is already false; swapped,
  // the first error would hide those found by the later checks.
  ok = check_signature(parser, shaders.vertex, position, vertex_outputs) && ok;
  ok = check_signature(parser, shaders.pixel, position, pixel_outputs) && ok;
  // Needs the vertex outputs, so it has to follow the vertex signature check.
  ok = check_pixel_inputs(parser, shaders.pixel, vertex_outputs, position) && ok;

  check_sampled_targets(parser, shaders.vertex, pass, position);
  check_sampled_targets(parser, shaders.pixel, pass, position);

  // A storage object referenced by either graphics stage fails the pass; check_compute_pass has no
  // such test.
  if (!shaders.vertex.referenced_storages.empty() || !shaders.pixel.referenced_storages.empty()) {
    parser.report(position, m::storage_write_stage);
    ok = false;
  }
  if (pass.srgb_output && !shaders.srgb_capable) {
    parser.report(position, m::srgb_writes);
    ok = false;
  }
  return ok;
}

bool check_compute_pass(fx_parser& parser, const fx_pass& pass, const source_position& position)
{
  // x and y must both be given. z is not checked, and a vertex or pixel shader beside the compute
  // shader is reported without changing the result.
  const bool sized = pass.size_x != 0 && pass.size_y != 0;
  if (!sized) parser.report(position, m::missing_dispatch_size);
  if (!pass.vertex_shader.empty()) parser.report(position, m::vertex_and_compute);
  if (!pass.pixel_shader.empty()) parser.report(position, m::pixel_and_compute);
  return sized;
}

}  // namespace

const named_value_map& pass_state_value_table()
{
  // Built on the first call and shared from then on, so callers may hold the reference.
  static const named_value_map table = map_named_values(pass_state_values);
  return table;
}

bool fx_parser::read_technique()
{
  if (!require(token_kind::identifier)) return false;
  fx_technique technique;
  technique.name = current.literal_text;
  // Bad annotations make the result false, but the passes are still read so that their errors are
  // reported too.
  bool ok = read_annotations(technique.annotations);
  if (!require('{')) return false;

  while (next.kind != '}') {
    fx_pass pass;
    if (read_pass(pass)) {
      technique.passes.push_back(std::move(pass));
      continue;
    }
    ok = false;
    // After a failed pass, reading resumes if the next token starts another pass or closes the
    // technique. Otherwise the parser has lost its place: it skips ahead and leaves without adding
    // the technique to the module.
    if (next.kind != token_kind::pass && next.kind != '}') {
      consume_until('}');
      return false;
    }
  }
  // A technique with a failed pass still stands with its other passes.
  generator->module.techniques.push_back(std::move(technique));
  return require('}') && ok;
}

bool fx_parser::read_pass(fx_pass& pass)
{
  if (!require(token_kind::pass)) return false;
  // Errors about the pass as a whole, such as a missing vertex shader, are reported at its
  // keyword.
  const source_position position = current.position;
  if (accept(token_kind::identifier)) pass.name = current.literal_text;
  if (!require('{')) return false;

  pass_shaders shaders;
  bool ok = true;
  while (next.kind != '}') {
    // False here means broken syntax, so the rest of the pass is skipped. An error in a value only
    // clears `ok`, and the loop goes on to the next state.
    if (!read_pass_state(*this, pass, shaders, ok)) {
      consume_until('}');
      return false;
    }
  }
  // The checks across shaders run only when the states were fine. After an undeclared vertex
  // shader name, for example, the field is still empty and the check would add a misleading
  // missing-shader error.
  if (ok) {
    ok = pass.compute_shader.empty() ? check_graphics_pass(*this, pass, shaders, position)
                                     : check_compute_pass(*this, pass, position);
  }
  return require('}') && ok;
}

}  // namespace fxlang
