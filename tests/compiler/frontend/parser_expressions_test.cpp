/*
 * Checks how expressions are read: the messages given, the type and constant value that result,
 * and the generator operations issued on the way. Three tables drive the broad tests; a loop gives
 * each row its own parser_context, calls expression() on the row's text and compares what is left
 * in the parser, the result or the recording generator. The context supplies the names used in the
 * texts, so a change to its declarations or ids reaches into the tables. Single tests cover what a
 * row can't set up, such as a missing current function or a precise result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_context.hpp"

namespace fxlang {
namespace {

using fxlang_test::lines;
using fxlang_test::message_case;
using fxlang_test::parser_context;

// Errors and warnings of the operator, operand and postfix readers, with their positions.
const message_case expression_messages[] = {
    // assignments
    {"v3 = v4", "(1, 6): warning X3206: implicit truncation of vector type\n"},
    {"v4 = v3", "(1, 6): error X3020: cannot convert these types (from float3 to float4)\n"},
    {"f &= 1", "(1, 1): error X3082: int or unsigned int type required\n"},
    {"f %= 2", ""},
    {"cf = 1", "(1, 1): error X3025: l-value specifies const object\n"},
    {"1 = f", "(1, 1): error X3025: l-value specifies const object\n"},
    {"v4.xx = v2", "(1, 1): error X3025: l-value specifies const object\n"},
    // binary operators
    {"v3 == a", "(1, 7): error X3020: type mismatch\n"},
    {"f | 1", "(1, 1): error X3082: int or unsigned int type required\n"},
    {"1 ^ f", "(1, 5): error X3082: int or unsigned int type required\n"},
    {"st + 1", "(1, 1): error X3022: scalar, vector, or matrix expected\n"},
    {"1 * a", "(1, 5): error X3022: scalar, vector, or matrix expected\n"},
    {"v3 + v4", "(1, 6): warning X3206: implicit truncation of vector type\n"},
    {"1 +", "(1, 4): error X3000: syntax error: unexpected 'end of file'\n"},
    // conditional
    {"f ? m : m", "(1, 1): error X3020: dimension of conditional does not match value\n"},
    {"b ? f : a", "(1, 9): error X3020: type mismatch between conditional values\n"},
    {"st ? 1 : 2", "(1, 1): error X3022: boolean or vector expression expected\n"},
    {"b ? v4 : v3", "(1, 5): warning X3206: implicit truncation of vector type\n"},
    {"b ? 1 2", "(1, 7): error X3000: syntax error: unexpected 'integral literal', expected ':'\n"},
    // prefix and postfix operators
    {"-st", "(1, 2): error X3022: scalar, vector, or matrix expected\n"},
    {"~f", "(1, 2): error X3082: int or unsigned int type required\n"},
    {"++cf", "(1, 1): error X3025: l-value specifies const object\n"},
    {"- -cf++", "(1, 4): error X3025: l-value specifies const object\n"},
    {"1++", "(1, 1): error X3025: l-value specifies const object\n"},
    {"st--", "(1, 1): error X3022: scalar, vector, or matrix expected\n"},
    // casts, constructors and lists
    {"float3(1, 2)", "(1, 1): error X3014: incorrect number of arguments to numeric-type constructor\n"},
    {"float2()", "(1, 1): error X3014: incorrect number of arguments to numeric-type constructor\n"},
    {"texture2D(1)", "(1, 1): error X3037: constructors only defined for numeric base types\n"},
    {"float2(1, \"a\")", "(1, 11): error X3017: cannot convert non-numeric types\n"},
    {"(float4)v3", "(1, 1): error X3017: cannot convert these types (from float3 to float4)\n"},
    {"{1, a}", "(1, 5): error X3119: arrays cannot be multi-dimensional\n"},
    {"{1, st}", "(1, 5): error X3017: cannot convert these types (from struct to int)\n"},
    {"float2(1 2)", "(1, 10): error X3000: syntax error: unexpected 'integral literal', expected ')' or ','\n"},
    {"{1 2}", "(1, 4): error X3000: syntax error: unexpected 'integral literal', expected '}' or ','\n"},
    {"(f", "(1, 3): error X3000: syntax error: unexpected 'end of file', expected ')'\n"},
    // arrays and structs are no scalar, vector or matrix values
    {"float4(a, 1)", "(1, 8): error X3017: cannot convert these types (from float[3] to float4)\n"},
    {"float(a)", "(1, 7): error X3017: cannot convert these types (from float[3] to float)\n"},
    {"b ? a : a", "(1, 1): error X3020: dimension of conditional does not match value\n"},
    {"b ? st : st", "(1, 1): error X3020: dimension of conditional does not match value\n"},
    {"a ? 1 : 2", "(1, 1): error X3022: boolean or vector expression expected\n"},
    {"a += a", "(1, 1): error X3022: scalar, vector, or matrix expected\n"},
    {"st *= st", "(1, 1): error X3022: scalar, vector, or matrix expected\n"},
    {"a = a", ""},
    // members and swizzles
    {"v4.xg", "(1, 4): error X3018: invalid subscript 'xg', mixed swizzle sets\n"},
    {"v4.xq", "(1, 4): error X3018: invalid subscript 'xq', mixed swizzle sets\n"},
    {"v3.w", "(1, 4): error X3018: invalid subscript 'w', swizzle out of range\n"},
    {"v4.xyzwx", "(1, 4): error X3018: invalid subscript 'xyzwx', swizzle too long\n"},
    {"v4.k", "(1, 4): error X3018: invalid subscript 'k'\n"},
    {"f.xx", ""},
    {"f.xy", "(1, 3): error X3018: invalid subscript 'xy'\n"},
    {"f.xrs", ""},
    {"f.y", "(1, 3): error X3018: invalid subscript 'y'\n"},
    {"f.xxxxx", "(1, 3): error X3018: invalid subscript 'xxxxx', swizzle too long\n"},
    {"m._m00_011", "(1, 3): error X3018: invalid subscript '_m00_011', mixed swizzle sets\n"},
    {"m._m00_11", "(1, 3): error X3018: invalid subscript '_m00_11'\n"},
    {"m._11_22_33_44_11", "(1, 3): error X3018: invalid subscript '_11_22_33_44_11', swizzle out of range\n"},
    {"m2._33", "(1, 4): error X3018: invalid subscript '_33', swizzle out of range\n"},
    {"m._50", "(1, 3): error X3018: invalid subscript '_50'\n"},
    {"m.x", "(1, 3): error X3018: invalid subscript 'x'\n"},
    {"a.x", "(1, 3): error X3018: invalid subscript on array\n"},
    {"st.z", "(1, 4): error X3018: invalid subscript 'z'\n"},
    {"st.x()", "(1, 4): error X3088: structures do not have methods\n"},
    {"v4.x()", "(1, 4): error X3087: object does not have methods\n"},
    {"st.y.zyx", ""},
    // subscripts: a constant index must lie inside arrays, vectors and matrices alike
    {"a[2]", ""},
    {"a[3]", "(1, 3): error X3504: array index out of bounds\n"},
    {"a[-1]", "(1, 4): error X3504: array index out of bounds\n"},
    {"v4[4]", "(1, 4): error X3504: array index out of bounds\n"},
    {"m[1][4]", "(1, 6): error X3504: array index out of bounds\n"},
    {"m2[2]", "(1, 4): error X3504: array index out of bounds\n"},
    {"a[1.5]", "(1, 3): error X3120: invalid type for index - index must be an integer scalar\n"},
    {"a[v2]", "(1, 3): error X3120: invalid type for index - index must be an integer scalar\n"},
    {"f[0]", "(1, 2): error X3121: array, matrix, vector, or indexable object type expected in index expression\n"},
    // names and calls
    {"nothing", "(1, 1): error X3004: undeclared identifier 'nothing'\n"},
    {"nothing(1)", "(1, 1): error X3004: undeclared identifier or no matching intrinsic overload for 'nothing'\n"},
    {"f(1)", "(1, 1): error X3005: identifier 'f' represents a variable, not a function\n"},
    {"k + 1", "(1, 1): error X3005: identifier 'k' represents a function, not a variable\n"},
    {"h(v4)", "(1, 1): error X3067: ambiguous function call to 'h'\n"},
    {"h(1, 2)", "(1, 1): error X3013: no matching function overload for 'h'\n"},
    {"g(1)", "(1, 3): error X3025: l-value specifies const object for an 'out' parameter\n"},
    {"g(cf)", "(1, 3): error X3025: l-value specifies const object for an 'out' parameter\n"},
    {"h(f, )", "(1, 6): error X3000: syntax error: unexpected ')'\n"},
    // a list that goes on without its comma names both tokens that could follow an item
    {"h(f v3)", "(1, 5): error X3000: syntax error: unexpected 'identifier', expected ')' or ','\n"},
    {"sincos(1.0, 1.0, f)", "(1, 13): error X3025: l-value specifies const object for an 'out' parameter\n"},
};

// Columns count from 1 and depend on the rule that is broken. "v4 = v3" gives column 6, where v3
// starts, and "- -cf++" gives column 4, where cf starts, while "++cf" gives column 1, where the
// operator stands. A minus in front of a constant leaves the position at its operand, so "a[-1]"
// is reported at column 4 although the minus stands at 3.
TEST(parser_expressions, messages) {
  for (const message_case& c : expression_messages) {
    // A context for each row keeps the messages and generator state of one text out of the next.
    parser_context context;
    const bool ok = context.expression(c.text);
    // The whole text is compared, so a follow-on error after the expected one fails the row too,
    // and an empty string demands that neither an error nor a warning was given. The end of input
    // has a position as well: for the three characters of "1 +" it is column 4.
    EXPECT_EQ(context.parser.messages, c.messages) << c.text;
    // Text and return value are checked apart, since a reader could report an error and still
    // return true.
    EXPECT_EQ(ok, !c.fails()) << c.text;
  }
}

// The order table further down reads the same call, h(v3), with success, so the refusal here comes
// from the missing function and not from the arguments.
TEST(parser_expressions, call_outside_a_function) {
  parser_context context;
  // The context starts out inside a function, so the pointer has to be cleared before the call is
  // read.
  context.generator.current_function = nullptr;
  EXPECT_FALSE(context.expression("h(v3)"));
  EXPECT_EQ(context.parser.messages, "(1, 1): error X3005: invalid function call outside of a function\n");
}

struct value_case {
  const char* text;
  // The text that describe() must give for the result. It shows how operands widen: "b ? f : v3"
  // becomes a float3 and "i & true" an int.
  const char* type;
  // Raw 32-bit patterns, so that int, bool and float rows can share one list: -(1.5) is 0xBFC00000
  // and 1 - 2 - 3 is uint32_t(-4). Left empty where type and constancy are enough.
  std::vector<uint32_t> slots;  // compared when the result is constant
  // Literal operands alone don't make a constant: "1 ? 2 : 0 ? 3 : 4" is expected to be none. With
  // the comma operator the last operand decides, so "f++, 5" is constant although f++ is not.
  bool constant;
};

// Precedence, grouping, folding and the result types of the readers.
const value_case expression_values[] = {
    {"1 + 2 * 3", "int", {7}, true},
    {"1 - 2 - 3", "int", {uint32_t(-4)}, true},
    {"2 * (3 + 4) % 5", "int", {4}, true},
    {"1 << 2 + 1", "int", {8}, true},
    {"5 > 3 == true", "bool", {1}, true},
    {"1 | 2 ^ 3 & 1", "int", {3}, true},
    {"1 || 0 && 0", "bool", {1}, true},
    {"1 ? 2 : 0 ? 3 : 4", "int", {}, false},
    {"7u / 2", "uint", {3}, true},
    {"(int)2.7", "int", {2}, true},
    {"-(1.5)", "float", {0xBFC00000}, true},
    {"!2", "bool", {0}, true},
    {"~0u", "uint", {0xFFFFFFFF}, true},
    {"float4(1, 2, int2(3, 4))", "float4", {0x3F800000, 0x40000000, 0x40400000, 0x40800000}, true},
    {"float2x2(1, 2, 3, 4)[1]", "float2", {0x40400000, 0x40800000}, true},
    {"int3(1, 2, 3).zy", "int2", {3, 2}, true},
    {"f.xxx", "float3", {}, false},
    {"!v3", "bool3", {}, false},
    {"b ? f : v3", "float3", {}, false},
    {"v3 < 1", "bool3", {}, false},
    {"i & true", "int", {}, false},
    {"m._m00_m11", "float2", {}, false},
    {"m._11_22_34", "float3", {}, false},
    {"st.y", "float3", {}, false},
    {"m[2]", "float4", {}, false},
    {"v4[i]", "float", {}, false},
    {"f++, 5", "int", {5}, true},
    {"{1, 2.5, 3,}", "float[3]", {}, true},
    {"{}", "void", {}, true},
    {"\"ab\" \"cd\"", "string", {}, true},
};

// The values are chosen so that wrong grouping gives another number. "2 * (3 + 4) % 5" is 14 % 5 =
// 4 from left to right. "1 << 2 + 1" shifts by 3 and gives 8. In "1 | 2 ^ 3 & 1" the & comes first
// with 1, then 2 ^ 1 = 3, then 1 | 3 = 3.
TEST(parser_expressions, values) {
  for (const value_case& c : expression_values) {
    parser_context context;
    // A failed read ends the whole test here, because the result would hold nothing worth
    // comparing. The checks below only note a failure and let the next row run.
    ASSERT_TRUE(context.expression(c.text)) << c.text << "\n" << context.parser.messages;
    EXPECT_EQ(context.parser.messages, "") << c.text;
    const fx_expression& result = context.result;
    EXPECT_EQ(result.type.describe(), c.type) << c.text;
    EXPECT_EQ(result.is_constant, c.constant) << c.text;
    // as_uint reads the bits of a slot whatever its type, so floats are compared exactly. Only as
    // many slots as the row lists are looked at: "int3(1, 2, 3).zy" checks two, and a row with an
    // empty list checks none.
    for (size_t i = 0; i < c.slots.size(); ++i) EXPECT_EQ(result.constant.slots[i].as_uint, c.slots[i]) << c.text;
  }
}

// The items of a list are kept as elements, each with slots of its own. The integers in it take on
// the type of 2.5, which is why the table above expects float[3], and the trailing comma adds no
// fourth element.
TEST(parser_expressions, list_and_string_constants) {
  parser_context context;
  ASSERT_TRUE(context.expression("{1, 2.5, 3,}"));
  // Has to stop the test on a wrong count, since the next lines index into elements.
  ASSERT_EQ(context.result.constant.elements.size(), 3u);
  EXPECT_EQ(context.result.constant.elements[1].slots[0].as_float, 2.5f);
  // The 3 was written as an integer, so reading 3.0f back proves that its bits were converted and
  // not just its type changed.
  EXPECT_EQ(context.result.constant.elements[2].slots[0].as_float, 3.0f);

  // The same context reads a second text, so the new result must replace the list from before.
  // Adjacent literals are joined without anything between them.
  ASSERT_TRUE(context.expression("\"ab\" \"cd\""));
  EXPECT_EQ(context.result.constant.text, "abcd");
}

// A text and the exact calls it must cause. Values are numbered as they are made, so one added or
// dropped load shifts the later ids. In "f = f + i * 2" the loads of i and 2 give ids 2 and 3, the
// product is 4, the loads of f and of 4 give 5 and 6, the sum is 7, its load 8, and 8 is stored in
// 100. store_value takes no id itself.
struct order_case {
  const char* text;
  // Out parameters go through temporaries, copied back after the call. "g(f)" declares variables 2
  // and 3, stores a constant in 3 for the argument that is left out, calls with two arguments,
  // then loads 2 and stores it in f. "sincos(f, f, v2.y)" copies back from left to right, to f
  // first and then to v2.
  lines calls;
};

// The generator sees each construct's operations in the documented order. The context's
// variables have ids from 100 (f 100, i 101, b 103, v3 105, m 107, a 110); the generator's
// own ids start at 2.
const order_case expression_orders[] = {
    {"1 + 2 * 3", {}},
    {"f = f + i * 2",
     {"load_value 101", "load_value const", "apply_binary 42 int 2 3", "load_value 100", "load_value 4",
      "apply_binary 43 float 5 6", "load_value 7", "store_value 100 8"}},
    {"f += 1", {"load_value const", "load_value 100", "apply_binary 262 float 3 2", "store_value 100 4"}},
    {"f = i = 3", {"load_value const", "store_value 101 2", "load_value 2", "store_value 100 3"}},
    {"b ? f : v3",
     {"load_value 103", "load_value 100", "load_value 105", "apply_ternary 63 float3 2 3 4"}},
    {"++f", {"make_constant float", "load_value 100", "apply_binary 261 float 3 2", "store_value 100 4"}},
    {"f--", {"make_constant float", "load_value 100", "apply_binary 263 float 3 2", "store_value 100 4"}},
    {"-f", {"load_value 100", "apply_unary 45 float 2"}},
    {"float4(v3, 1.0)",
     {"load_value 105", "load_value 105", "load_value 105", "load_value const", "build_composite float4 4"}},
    {"{f, 2}", {"load_value 100", "load_value const", "build_composite float[2] 2"}},
    {"false && k()", {"call_function 203 0", "load_value const", "load_value 2", "apply_binary 258 bool 3 4"}},
    {"g(f)",
     {"declare_variable float - 0 0", "declare_variable float - 0 0", "make_constant float", "store_value 3 4",
      "call_function 200 2", "load_value 2", "store_value 100 6"}},
    {"h(v3)", {"declare_variable float3 - 0 0", "load_value 105", "store_value 2 3", "call_function 201 1"}},
    {"abs(i)", {"load_value 101", "call_intrinsic 0 1"}},
    {"sincos(f, f, v2.y)",
     {"load_value 100", "declare_variable float - 0 0", "declare_variable float - 0 0", "call_intrinsic 16 3",
      "load_value 3", "store_value 100 5", "load_value 4", "store_value 104 6"}},
    {"a[i]", {"load_value 101"}},
    {"a[f > 0]",
     {"load_value 100", "load_value const", "apply_binary 62 bool 2 3", "load_value 4"}},
};

// The rows fix choices that a check of the result would miss. "false && k()" still calls k and
// combines both sides, so there is no short circuit. "++f" and "f--" make their constant before
// they load f. "float4(v3, 1.0)" loads v3 three times, once for each component. "a[i]" loads just
// the index, because the result still refers to the element and has not read it.
TEST(parser_expressions, generator_operations_in_order) {
  for (const order_case& c : expression_orders) {
    // The expected ids count up from 2, which holds only for a generator that has not handed out
    // any yet.
    parser_context context;
    ASSERT_TRUE(context.expression(c.text)) << c.text << "\n" << context.parser.messages;
    // Order and number of calls must both match. The empty list of "1 + 2 * 3" therefore proves
    // that folding issues no operation at all.
    EXPECT_EQ(context.generator.calls, c.calls) << c.text;
  }
}

// An index known only at run time can't pick an element while parsing, so the constant is written
// to a variable first. The constant gets id 2 and the variable, initialised with it, id 3; the
// load of i comes after both.
TEST(parser_expressions, constant_indexed_at_run_time_is_placed_in_a_variable) {
  parser_context context;
  fx_symbol table;
  table.kind = symbol_kind::constant;
  table.type = fxlang_test::array_of(make_type(fx_type::t_float), 2);
  // Keeps the number of elements equal to the array length of 2 given in the type.
  table.constant.elements.resize(2);
  // Has to come before the read, or "table" would be an undeclared identifier.
  context.parser.declare("table", table, false);
  ASSERT_TRUE(context.expression("table[i]"));
  EXPECT_EQ(context.generator.calls,
            (lines{"make_constant float[2]", "declare_variable float[2] - 0 2", "load_value 101"}));
  EXPECT_TRUE(context.result.is_lvalue);
  // 3 is the id of the new variable, not the 2 of the constant it was filled from.
  EXPECT_EQ(context.result.base, 3u);
}

// Calls pass on what the callee uses, so that passes can bind the right objects.
TEST(parser_expressions, functions_collect_used_samplers_and_callees) {
  parser_context context;
  // The comma operator lets one read touch the objects and the call in turn. Their values don't
  // matter here, only that they were named.
  ASSERT_TRUE(context.expression("lsmp, sto, smp, k()"));
  // Whole vectors are compared, so an object listed twice would fail. One entry is expected
  // although the text names both lsmp and smp.
  EXPECT_EQ(context.function.referenced_samplers, (std::vector<uint32_t>{parser_context::sampler_id}));
  EXPECT_EQ(context.function.referenced_storages, (std::vector<uint32_t>{parser_context::storage_id}));
  // The order counts too: 150 must stand before the id of k itself.
  EXPECT_EQ(context.function.referenced_functions, (std::vector<uint32_t>{150, parser_context::k_id}));
}

// The result object is input as well as output: a qualifier set on its type before the read must
// be found on the value computed from it.
TEST(parser_expressions, precise_context_reaches_computed_values) {
  parser_context context;
  context.result.type.qualifiers = fx_type::q_precise;
  ASSERT_TRUE(context.expression("f * 2"));
  EXPECT_TRUE(context.result.type.has_qualifiers(fx_type::q_precise));

  // A new context is needed, since the result of the first one still carries the flag. Without
  // this half, a reader that marked every value precise would pass.
  parser_context plain;
  ASSERT_TRUE(plain.expression("f * 2"));
  EXPECT_FALSE(plain.result.type.has_qualifiers(fx_type::q_precise));
}

}  // namespace
}  // namespace fxlang
