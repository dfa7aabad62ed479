/*
 * Holds the parser's error and warning texts and turns an entry into a finished message. A
 * parser_message id doubles as the index of its row, so a lookup is a plain array access with no
 * search. Two compile-time checks keep the enum and the table in step, and both have to hold for
 * that indexing to be right. message_info hands out a row, and format_message takes the text from
 * that row and fills its '{}' holes from left to right with the caller's arguments. The table is
 * constant, so calls can come in any order.
 */
#include "compiler/frontend/parser_messages.hpp"

#include <array>

namespace fxlang {
namespace {

using m = parser_message;

// Goes into the third field of a row. The flag describes the message and does not steer the
// statement readers: they stop at an error because their own code returns false after the report,
// as read_return does for missing_return_value. Turning a row from E to W therefore leaves their
// control flow as it is.
constexpr bool E = false;  // error
// Used for messages such as unknown_attribute and implicit_truncation, after which the statement
// readers carry on: read_statement_attributes moves to the next bracket, and read_return still
// converts and returns the value.
constexpr bool W = true;   // warning

// A row gives the id, a number, the E or W flag and the text. Rows stand in enum order, not in
// order of the number: the last row has 0 again after 5002. The number does not identify a row,
// since several ids can share one, as cannot_convert and type_mismatch share 3020. The order of
// the holes is a contract with the callers: return_type_mismatch gets the expression's type first
// and the function's return type second, so a reworded text must keep that order.
constexpr parser_message_info message_table[] = {
    {m::attribute_only_on_functions, 0, E, "attribute is valid only on functions"},
    {m::unreachable_code, 0, E, "unreachable code"},
    {m::unknown_attribute, 0, W, "unknown attribute '{}'"},
    {m::syntax_unexpected_expected, 3000, E, "syntax error: unexpected '{}', expected '{}'"},
    {m::syntax_unexpected_expected_either, 3000, E, "syntax error: unexpected '{}', expected '{}' or '{}'"},
    {m::syntax_unexpected, 3000, E, "syntax error: unexpected '{}'"},
    {m::syntax_expected_vector_element, 3000, E, "syntax error: unexpected '{}', expected vector element type"},
    {m::syntax_expected_matrix_element, 3000, E, "syntax error: unexpected '{}', expected matrix element type"},
    {m::syntax_expected_sampler_element, 3000, E, "syntax error: unexpected '{}', expected sampler element type"},
    {m::syntax_expected_storage_element, 3000, E, "syntax error: unexpected '{}', expected storage element type"},
    {m::syntax_expected_parameter_type, 3000, E, "syntax error: unexpected '{}', expected parameter type"},
    {m::syntax_expected_member_type, 3000, E, "syntax error: unexpected '{}', expected struct member type"},
    {m::redefinition, 3003, E, "redefinition of '{}'"},
    {m::undeclared_identifier, 3004, E, "undeclared identifier '{}'"},
    {m::undeclared_or_no_intrinsic, 3004, E, "undeclared identifier or no matching intrinsic overload for '{}'"},
    {m::no_matching_intrinsic, 3004, E, "no matching intrinsic overload for '{}'"},
    {m::undeclared_expected_texture, 3004, E, "undeclared identifier '{}', expected texture name"},
    {m::unrecognized_pass_state, 3004, E, "unrecognized pass state '{}'"},
    {m::unrecognized_property, 3004, E, "unrecognized property '{}'"},
    {m::variable_not_function, 3005, E, "identifier '{}' represents a variable, not a function"},
    {m::function_not_variable, 3005, E, "identifier '{}' represents a function, not a variable"},
    {m::call_outside_function, 3005, E, "invalid function call outside of a function"},
    {m::parameter_extern, 3006, E, "'{}': function parameters cannot be declared 'extern'"},
    {m::member_extern, 3006, E, "'{}': struct members cannot be declared 'extern'"},
    {m::local_extern, 3006, E, "'{}': local variables cannot be declared 'extern'"},
    {m::parameter_static, 3007, E, "'{}': function parameters cannot be declared 'static'"},
    {m::member_static, 3007, E, "'{}': struct members cannot be declared 'static'"},
    {m::uniform_static, 3007, E, "'{}': uniform global variables cannot be declared 'static'"},
    {m::global_volatile, 3008, E, "'{}': global variables cannot be declared 'volatile'"},
    {m::groupshared_initializer, 3009, E, "'{}': variables declared 'groupshared' cannot have an initializer"},
    {m::parameter_groupshared, 3010, E, "'{}': function parameters cannot be declared 'groupshared'"},
    {m::member_groupshared, 3010, E, "'{}': struct members cannot be declared 'groupshared'"},
    {m::local_groupshared, 3010, E, "'{}': local variables cannot be declared 'groupshared'"},
    {m::literal_expected, 3011, E, "value must be a literal expression"},
    {m::named_literal_expected, 3011, E, "'{}': value must be a literal expression"},
    {m::initial_value_literal_expected, 3011, E, "'{}': initial value must be a literal expression"},
    {m::pass_state_literal_expected, 3011, E, "pass state value must be a literal scalar expression"},
    {m::missing_initial_value, 3012, E, "'{}': missing initial value"},
    {m::missing_texture_property, 3012, E, "'{}': missing 'Texture' property"},
    {m::missing_vertex_shader, 3012, E, "pass is missing 'VertexShader' property"},
    {m::missing_dispatch_size, 3012, E, "pass is missing 'DispatchSizeX' or 'DispatchSizeY' property"},
    {m::no_matching_overload, 3013, E, "no matching function overload for '{}'"},
    {m::constructor_argument_count, 3014, E, "incorrect number of arguments to numeric-type constructor"},
    {m::cannot_convert_argument, 3017, E, "cannot convert these types (from {} to {})"},
    {m::non_numeric_conversion, 3017, E, "cannot convert non-numeric types"},
    {m::return_type_mismatch, 3017, E, "expression ({}) does not match function return type ({})"},
    {m::initial_value_mismatch, 3017, E, "'{}': initial value ({}) does not match variable type ({})"},
    {m::vector_conversion, 3017, E, "'{}': cannot implicitly convert these vector types (from {} to {})"},
    {m::invalid_subscript, 3018, E, "invalid subscript '{}'"},
    {m::swizzle_too_long, 3018, E, "invalid subscript '{}', swizzle too long"},
    {m::mixed_swizzle_sets, 3018, E, "invalid subscript '{}', mixed swizzle sets"},
    {m::swizzle_out_of_range, 3018, E, "invalid subscript '{}', swizzle out of range"},
    {m::subscript_on_array, 3018, E, "invalid subscript on array"},
    {m::if_condition_scalar, 3019, E, "if statement conditional expressions must evaluate to a scalar"},
    {m::switch_selector_scalar, 3019, E, "switch statement expression must evaluate to a scalar"},
    {m::scalar_expected, 3019, E, "scalar value expected"},
    {m::cannot_convert, 3020, E, "cannot convert these types (from {} to {})"},
    {m::type_mismatch, 3020, E, "type mismatch"},
    {m::conditional_dimension, 3020, E, "dimension of conditional does not match value"},
    {m::conditional_type_mismatch, 3020, E, "type mismatch between conditional values"},
    {m::case_type, 3020, E, "invalid type for case expression - value must be an integer scalar"},
    {m::expected_texture_name, 3020, E, "type mismatch, expected texture name"},
    {m::expected_function_name, 3020, E, "type mismatch, expected function name"},
    {m::expected_vertex_shader, 3020, E, "type mismatch, expected vertex shader function"},
    {m::expected_pixel_shader, 3020, E, "type mismatch, expected pixel shader function"},
    {m::expected_compute_shader, 3020, E, "type mismatch, expected compute shader function"},
    {m::render_target_dimension, 3020, E, "cannot use texture{}D as render target"},
    {m::render_target_semantic, 3020, E, "cannot use texture with semantic as render target"},
    {m::sample_render_target, 3020, E,
     "'{}': cannot sample from texture that is also used as render target in the same pass"},
    {m::numeric_expected, 3022, E, "scalar, vector, or matrix expected"},
    {m::boolean_or_vector_expected, 3022, E, "boolean or vector expression expected"},
    {m::const_lvalue, 3025, E, "l-value specifies const object"},
    {m::const_out_argument, 3025, E, "l-value specifies const object for an 'out' parameter"},
    {m::member_const, 3035, E, "'{}': struct members cannot be declared 'const'"},
    {m::uniform_const, 3035, E, "'{}': variables which are 'uniform' cannot be declared 'const'"},
    {m::type_const, 3035, E, "'{}': this variable type cannot be declared 'const'"},
    {m::constructor_non_numeric, 3037, E, "constructors only defined for numeric base types"},
    {m::parameter_void, 3038, E, "'{}': function parameters cannot be void"},
    {m::member_void, 3038, E, "'{}': struct members cannot be void"},
    {m::variable_void, 3038, E, "'{}': variables cannot be void"},
    {m::local_object, 3038, E, "'{}': local variables cannot be texture, sampler or storage objects"},
    {m::local_semantic, 3043, E, "'{}': local variables cannot have semantics"},
    {m::missing_default_value, 3044, E, "'{}': missing default value for parameter '{}'"},
    {m::out_parameter_const, 3046, E, "'{}': output parameters cannot be declared 'const'"},
    {m::return_type_qualifiers, 3047, E, "'{}': function return type cannot have any qualifiers"},
    {m::parameter_uniform, 3047, E,
     "'{}': function parameters cannot be declared 'uniform', consider placing in global scope instead"},
    {m::member_uniform, 3047, E, "'{}': struct members cannot be declared 'uniform'"},
    {m::local_uniform, 3047, E, "'{}': local variables cannot be declared 'uniform'"},
    {m::duplicate_usages, 3048, W, "duplicate usages specified"},
    {m::vector_dimension, 3052, E, "vector dimension must be between 1 and 4"},
    {m::matrix_dimensions, 3053, E, "matrix dimensions must be between 1 and 4"},
    {m::member_in_out, 3055, E, "'{}': struct members cannot be declared 'in' or 'out'"},
    {m::variable_in_out, 3055, E, "'{}': variables cannot be declared 'in' or 'out'"},
    {m::array_dimension_literal, 3058, E, "array dimensions must be literal scalar expressions"},
    {m::array_dimension_range, 3059, E, "array dimension must be between 1 and 65536"},
    {m::ambiguous_call, 3067, E, "ambiguous function call to '{}'"},
    {m::ambiguous_function, 3067, E, "ambiguous function '{}'"},
    {m::parameter_array_implicit, 3072, E, "'{}': array dimensions of function parameters must be explicit"},
    {m::member_array_implicit, 3072, E, "'{}': array dimensions of struct members must be explicit"},
    {m::implicit_array_initial_value, 3074, E, "'{}': implicit array missing initial value"},
    {m::void_function_semantic, 3076, E, "'{}': void function cannot have a semantic"},
    {m::void_return_value, 3079, E, "void functions cannot return a value"},
    {m::missing_return_value, 3080, E, "function must return a value"},
    {m::integral_required, 3082, E, "int or unsigned int type required"},
    {m::object_methods, 3087, E, "object does not have methods"},
    {m::struct_methods, 3088, E, "structures do not have methods"},
    {m::vertex_and_compute, 3089, W,
     "pass is specifying both 'VertexShader' and 'ComputeShader' which cannot be used together"},
    {m::pixel_and_compute, 3089, W,
     "pass is specifying both 'PixelShader' and 'ComputeShader' which cannot be used together"},
    {m::nested_struct, 3090, E, "'{}': nested struct members are not supported"},
    {m::multi_dimensional_array, 3119, E, "arrays cannot be multi-dimensional"},
    {m::index_type, 3120, E, "invalid type for index - index must be an integer scalar"},
    {m::index_target, 3121, E, "array, matrix, vector, or indexable object type expected in index expression"},
    {m::vector_element_scalar, 3122, E, "vector element type must be a scalar type"},
    {m::matrix_element_scalar, 3123, E, "matrix element type must be a scalar type"},
    {m::object_element, 3124, E, "object element type cannot be an object type"},
    {m::implicit_truncation, 3206, W, "implicit truncation of vector type"},
    {m::recursive_call, 3500, E, "'{}': recursive function calls are not allowed"},
    {m::undeclared_function_name, 3501, E, "undeclared identifier '{}', expected function name"},
    {m::input_semantic_missing, 3502, E, "'{}': input parameter '{}' is missing semantics"},
    {m::output_semantic_missing, 3503, E, "'{}': output parameter '{}' is missing semantics"},
    {m::return_semantic_missing, 3503, E, "'{}': function return value is missing semantics"},
    {m::index_out_of_bounds, 3504, E, "array index out of bounds"},
    {m::missing_implementation, 3510, E, "'{}': function is missing an implementation"},
    {m::break_outside_loop, 3518, E, "break must be inside loop"},
    {m::continue_outside_loop, 3519, E, "continue must be inside loop"},
    {m::sampler_element_size, 3521, E, "sampler element type must fit in four 32-bit quantities"},
    {m::storage_element_size, 3521, E, "storage element type must fit in four 32-bit quantities"},
    {m::texture_sampler_type, 3521, E, "'{}': type mismatch between texture and sampler type"},
    {m::texture_storage_type, 3521, E, "'{}': type mismatch between texture and storage type"},
    {m::loop_and_unroll, 3524, E, "can't use loop and unroll attributes together"},
    {m::branch_and_flatten, 3524, E, "can't use branch and flatten attributes together"},
    {m::duplicate_case, 3532, E, "duplicate case {}"},
    {m::duplicate_default, 3532, E, "duplicate default in switch statement"},
    {m::case_fall_through, 3533, E, "non-empty case statements must have break or return"},
    {m::literal_scalar_expected, 3538, E, "value must be a literal scalar expression"},
    {m::negative_property, 3571, W, "negative value specified for property '{}'"},
    {m::storage_write_stage, 3667, E, "storage writes are only valid in compute shaders"},
    {m::render_target_size, 4545, E,
     "cannot use multiple render targets with different texture dimensions (is {}x{}, but expected {}x{})"},
    {m::integer_parameter_interpolation, 4568, W,
     "'{}': integer parameters have the 'nointerpolation' qualifier by default"},
    {m::integer_field_interpolation, 4568, W, "'{}': integer fields have the 'nointerpolation' qualifier by default"},
    {m::interpolation_mismatch, 4568, E,
     "'{}': input parameter '{}' interpolation qualifiers do not match vertex shader ones"},
    {m::integer_interpolation_mode, 4576, E,
     "signature specifies invalid interpolation mode for integer component type"},
    {m::semantic_mismatch, 4576, W, "'{}': input parameter '{}' semantic does not match vertex shader one"},
    {m::sampler_format_mismatch, 4582, E, "'{}': type mismatch between texture format and sampler element type"},
    {m::storage_format_mismatch, 4582, E, "'{}': type mismatch between texture format and storage element type"},
    {m::srgb_sampling, 4582, E, "'{}': texture does not support sRGB sampling (only textures with RGBA8 format do)"},
    {m::srgb_writes, 4582, E,
     "one or more render target(s) do not support sRGB writes (only textures with RGBA8 format do)"},
    {m::annotation_type_prefix, 4717, W, "type prefixes for annotations are deprecated and ignored"},
    {m::implicit_uniform, 5000, W, "'{}': global variables are considered 'uniform' by default"},
    {m::empty_struct, 5001, W, "struct has no members"},
    {m::switch_without_labels, 5002, W, "switch statement contains no 'case' or 'default' labels"},
    {m::nesting_too_deep, 0, E, "nesting is too deep: more than {} levels"},
};

// Compares the id in a row with the row's position, for the whole table. Being constexpr, it can
// run inside the static_assert below, so a misplaced row stops the build and costs nothing at run
// time. It proves that the rows present have no gaps, duplicates or swaps, but not that the last
// rows are there; the size check covers that.
constexpr bool table_in_enum_order()
{
  // The bound is counted from the array itself, so a new row is checked without a constant to
  // update.
  for (size_t i = 0; i < std::size(message_table); ++i) {
    // The first row must have the value 0, the next 1 and so on. With redefinition and
    // undeclared_identifier swapped, row 12 would hold id 13 and the check would fail at i = 12.
    if (static_cast<size_t>(message_table[i].id) != i) return false;
  }
  return true;
}
// An enumerator inserted in the middle without its row shifts the later ids up by one, so the
// first row after the gap no longer matches its index. A new message therefore goes to the same
// place in the enum and in the table.
static_assert(table_in_enum_order(), "message table rows must follow the enum order");
// Catches rows missing at the end, which the order check cannot see: without the last row, the
// remaining ids would still match their positions. It takes nesting_too_deep as the last
// enumerator, whose value plus one is the number of rows. Keep that id last and put new messages
// before it, or name the new last one here.
static_assert(std::size(message_table) == static_cast<size_t>(m::nesting_too_deep) + 1);

}  // namespace

// Returns a reference into the static table, so it stays valid for the whole run and the caller
// has nothing to copy or free. The id must be an enumerator that has a row, since its value is
// used as the index as it stands.
const parser_message_info& message_info(parser_message id)
{
  // Relies on the two static_asserts above. unknown_attribute, for example, has the value 2 and
  // yields the third row.
  return message_table[static_cast<size_t>(id)];
}

// Copies the row's text piece by piece and puts the next argument in at each '{}'. With fewer
// arguments than holes the remaining holes come out empty, and surplus arguments are ignored. A
// '{}' inside an argument is kept as it is, since the search runs over the row's text and not over
// the result. The arguments are views whose characters are copied into the returned string, so
// they need to live only until the call returns.
std::string format_message(parser_message id, std::initializer_list<std::string_view> args)
{
  // A view is enough here, because the text outlives the call and its pieces are copied into the
  // result.
  std::string_view text = message_info(id).text;
  std::string result;
  // Moves on by one at each filled hole, so arguments are matched by position: render_target_size
  // has four holes and takes four arguments in the order in which its text names them. To show a
  // value twice, the caller passes it twice.
  auto arg = args.begin();
  // Has no end condition because the exit lies inside, after the tail is appended. For
  // "redefinition of '{}'" with the argument x, the first pass finds the hole at 17, appends the
  // 17 characters before it and then x. The second pass starts at 19, finds no hole, appends the
  // closing quote and returns.
  for (size_t start = 0;;) {
    size_t hole = text.find("{}", start);
    // With no hole left, hole is npos and the count is far larger than the rest of the text, so
    // substr cuts it down and gives the tail. start may equal the text's length, as for "duplicate
    // case {}", where the hole at 15 puts start at 17; substr then gives an empty view.
    result.append(text.substr(start, hole - start));
    // Tested after the append, so that the tail is not lost, and before the step below, where
    // adding 2 to npos would wrap around to 1 and the search would begin again.
    if (hole == std::string_view::npos) return result;
    // The check keeps the iterator from running past the end when there are more holes than
    // arguments.
    if (arg != args.end()) result.append(*arg++);
    // Steps over the two characters of '{}'. start grows with each hole, which is what brings the
    // loop to its end.
    start = hole + 2;
  }
}

}  // namespace fxlang
