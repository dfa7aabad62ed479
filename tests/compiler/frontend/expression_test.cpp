/*
 * Tests how an fx_expression is built, converted, indexed, swizzled and folded. Constants are
 * computed at once in their slots, and the tests compare those slots, often as raw 32-bit words so
 * that NaN and negative zero can be told apart. Runtime values instead collect steps in a chain,
 * whose order, kinds and types are checked. The helpers at the top build both sorts of operand and
 * read the slots back.
 */
#include "compiler/frontend/expression.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace fxlang {
namespace {

const source_position here;

// Slots without a given value keep the default of constant_value, so a short list such as {1} for
// a 4x4 matrix is allowed. The list must not be longer than the slots.
fx_expression float_constant(fx_type type, std::vector<float> values)
{
    constant_value value;
    for (size_t i = 0; i < values.size(); ++i)
        value.slots[i].as_float = values[i];
    fx_expression e;
    e.make_constant(here, value, type);
    return e;
}

fx_expression int_constant(fx_type type, std::vector<int32_t> values)
{
    constant_value value;
    for (size_t i = 0; i < values.size(); ++i)
        value.slots[i].as_int = values[i];
    fx_expression e;
    e.make_constant(here, value, type);
    return e;
}

// The id 42 is arbitrary. The result is not a constant, so conversions and indexing have to be
// recorded in the chain instead of being computed.
fx_expression runtime_value(fx_type type)
{
    fx_expression e;
    e.make_rvalue(here, 42, type);
    return e;
}

// The count is independent of the expression's type, so a test can read past the last component
// and check that the rest was cleared.
std::vector<float> floats(const fx_expression &e, unsigned count)
{
    std::vector<float> result;
    for (unsigned i = 0; i < count; ++i)
        result.push_back(e.constant.slots[i].as_float);
    return result;
}

std::vector<uint32_t> words(const fx_expression &e, unsigned count)
{
    std::vector<uint32_t> result;
    for (unsigned i = 0; i < count; ++i)
        result.push_back(e.constant.slots[i].as_uint);
    return result;
}

// These are complete scalar types, unlike the enumerators of the same names inside fx_type, which
// name only a base kind.
const fx_type t_float = make_type(fx_type::t_float);
const fx_type t_int = make_type(fx_type::t_int);
const fx_type t_uint = make_type(fx_type::t_uint);
const fx_type t_bool = make_type(fx_type::t_bool);
// A NaN compares unequal even to itself, so results that involve it are checked through their
// bits.
const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

TEST(ExpressionMake, SetsFlagsAndStripsStorageQualifiers)
{
    fx_expression e;
    EXPECT_EQ(e.position.line, 1u);
    EXPECT_EQ(e.position.column, 1u);

    // Storage qualifiers do not survive on the expression's type: uniform and static are dropped,
    // and const is left because a uniform cannot be written.
    const fx_type uniform_float = make_type(fx_type::t_float, 1, 1, fx_type::q_uniform | fx_type::q_static);
    e.make_lvalue(here, 9, uniform_float);
    EXPECT_TRUE(e.is_lvalue);
    EXPECT_EQ(e.type.qualifiers, fx_type::q_const);

    // Reuses the same object, so the const from the previous call must be gone as well. Only
    // precise remains.
    e.make_lvalue(here, 9, make_type(fx_type::t_float, 1, 1, fx_type::q_groupshared | fx_type::q_precise));
    EXPECT_EQ(e.type.qualifiers, fx_type::q_precise);

    e.make_rvalue(here, 10, make_type(fx_type::t_int, 2, 1, fx_type::q_extern));
    EXPECT_FALSE(e.is_lvalue);
    EXPECT_FALSE(e.is_constant);
    EXPECT_EQ(e.type.qualifiers, fx_type::q_const);
    EXPECT_EQ(e.base, 10u);

    // The expression still holds base 10 from the call above, and making a constant has to reset
    // it to 0. A string literal could also convert to bool, so the t_string check shows that the
    // text overload was chosen.
    e.make_constant(here, "text");
    EXPECT_TRUE(e.is_constant);
    EXPECT_EQ(e.base, 0u);
    EXPECT_EQ(e.type.base, fx_type::t_string);
    EXPECT_EQ(e.type.rows, 0u);
    EXPECT_EQ(e.constant.text, "text");

    e.make_constant(here, true);
    EXPECT_EQ(e.type, t_bool);
    EXPECT_EQ(e.constant.slots[0].as_uint, 1u);
}

// Float to integer conversions of values C++ cannot convert must still give fixed results.
TEST(ExpressionConvert, ScalarKindsIncludingOutOfRangeFloats)
{
    // For int, a value out of range, an infinity or a NaN gives 0x80000000. For uint the result is
    // clamped, so -2.5 gives 0 and 5e9 gives 0xFFFFFFFF, while NaN gives 0. Conversion to bool
    // tests for nonzero without truncating first, so 0.5 becomes 1, but NaN becomes 0. The largest
    // uint rounds to 4294967296.0f because a float has too few mantissa bits to hold it.
    const struct {
        fx_type from;
        uint32_t bits;
        fx_type to;
        uint32_t expected;
    } cases[] = {
        {t_float, std::bit_cast<uint32_t>(2.5f), t_int, 2},
        {t_float, std::bit_cast<uint32_t>(-2.5f), t_int, uint32_t(-2)},
        {t_float, std::bit_cast<uint32_t>(3e9f), t_int, 0x80000000u},
        {t_float, std::bit_cast<uint32_t>(-3e9f), t_int, 0x80000000u},
        {t_float, std::bit_cast<uint32_t>(nan), t_int, 0x80000000u},
        {t_float, std::bit_cast<uint32_t>(inf), t_int, 0x80000000u},
        {t_float, std::bit_cast<uint32_t>(3e9f), t_uint, 3000000000u},
        {t_float, std::bit_cast<uint32_t>(-2.5f), t_uint, 0},
        {t_float, std::bit_cast<uint32_t>(nan), t_uint, 0},
        {t_float, std::bit_cast<uint32_t>(5e9f), t_uint, 0xFFFFFFFFu},
        {t_float, std::bit_cast<uint32_t>(2.9f), make_type(fx_type::t_min16uint), 2},
        {t_int, uint32_t(-1), t_float, std::bit_cast<uint32_t>(-1.0f)},
        {t_uint, 0xFFFFFFFFu, t_float, std::bit_cast<uint32_t>(4294967296.0f)},
        {t_bool, 1, t_float, std::bit_cast<uint32_t>(1.0f)},
        {t_int, 5, t_bool, 1},
        {t_float, std::bit_cast<uint32_t>(0.5f), t_bool, 1},
        {t_float, std::bit_cast<uint32_t>(-0.0f), t_bool, 0},
        {t_float, std::bit_cast<uint32_t>(nan), t_bool, 0},
        {t_bool, 1, t_int, 1},
        {t_int, uint32_t(-7), t_uint, uint32_t(-7)},
    };
    for (const auto &c : cases) {
        constant_value value;
        // Written as a raw word so that one table can carry float, integer and bool inputs.
        value.slots[0].as_uint = c.bits;
        fx_expression e;
        e.make_constant(here, value, c.from);
        e.convert_to(c.to);
        EXPECT_EQ(e.constant.slots[0].as_uint, c.expected) << c.from.describe() << " 0x" << std::hex << c.bits
                                                           << " to " << c.to.describe();
        EXPECT_EQ(e.type, c.to);
        EXPECT_TRUE(e.type.has_qualifiers(fx_type::q_const));
    }
}

TEST(ExpressionConvert, ConstantShapes)
{
    fx_expression splat = float_constant(t_float, {1.5f});
    splat.convert_to(make_type(fx_type::t_float, 3));
    EXPECT_EQ(floats(splat, 3), (std::vector<float>{1.5f, 1.5f, 1.5f}));

    // Reads four slots although the result has two components: the values 3 and 4 that were cut
    // off must be zeroed, not left behind.
    fx_expression cut = float_constant(make_type(fx_type::t_float, 4), {1, 2, 3, 4});
    cut.convert_to(make_type(fx_type::t_float, 2));
    EXPECT_EQ(floats(cut, 4), (std::vector<float>{1, 2, 0, 0}));

    // Widening a vector repeats its last component, so {1, 2} becomes {1, 2, 2, 2}.
    fx_expression widened = float_constant(make_type(fx_type::t_float, 2), {1, 2});
    widened.convert_to(make_type(fx_type::t_float, 4));
    EXPECT_EQ(floats(widened, 4), (std::vector<float>{1, 2, 2, 2}));

    fx_expression matrix = float_constant(t_float, {7});
    matrix.convert_to(make_type(fx_type::t_float, 2, 2));
    EXPECT_EQ(floats(matrix, 4), (std::vector<float>{7, 7, 7, 7}));

    // Changes the kind and the width together. The added third slot must hold 4.0f, not the
    // integer bits of 4.
    fx_expression mixed = int_constant(make_type(fx_type::t_int, 2), {-3, 4});
    mixed.convert_to(make_type(fx_type::t_float, 3));
    EXPECT_EQ(floats(mixed, 3), (std::vector<float>{-3, 4, 4}));
}

TEST(ExpressionConvert, ArrayElementsAreConverted)
{
    // An array constant keeps each element as a constant_value of its own, so the conversion has
    // to visit the elements and not just the slots of the outer value.
    constant_value value;
    value.elements.resize(2);
    value.elements[0].slots[0].as_int = 3;
    value.elements[1].slots[0].as_int = -4;
    fx_type int_array = t_int;
    int_array.array_length = 2;
    fx_type float_array = t_float;
    float_array.array_length = 2;
    fx_expression e;
    e.make_constant(here, value, int_array);
    e.convert_to(float_array);
    EXPECT_EQ(e.constant.elements[0].slots[0].as_float, 3.0f);
    EXPECT_EQ(e.constant.elements[1].slots[0].as_float, -4.0f);
}

TEST(ExpressionConvert, RuntimeValueGetsSwizzleThenConversion)
{
    fx_expression e = runtime_value(make_type(fx_type::t_int, 4));
    e.convert_to(make_type(fx_type::t_float, 2));
    // The order of the steps matters: the int4 is first cut to an int2, and only those two
    // components are converted to float. The from type of the second step shows this. In the
    // swizzle, -1 marks an unused position.
    ASSERT_EQ(e.chain.size(), 2u);
    EXPECT_EQ(e.chain[0].kind, access_step::vector_swizzle);
    EXPECT_EQ(e.chain[0].swizzle, (std::array<int8_t, 4>{0, 1, -1, -1}));
    EXPECT_EQ(e.chain[1].kind, access_step::conversion);
    EXPECT_EQ(e.chain[1].from, make_type(fx_type::t_int, 2));
    EXPECT_EQ(e.chain[1].to, make_type(fx_type::t_float, 2));
}

TEST(ExpressionConvert, SameTypeChangesNothing)
{
    fx_expression e;
    e.make_lvalue(here, 3, make_type(fx_type::t_float, 2));
    // The types differ only in const, so no step is added, and the type is not replaced either.
    // The lvalue therefore stays writable.
    e.convert_to(make_type(fx_type::t_float, 2, 1, fx_type::q_const));
    EXPECT_TRUE(e.chain.empty());
    EXPECT_EQ(e.type.qualifiers, 0u);
}

TEST(ExpressionIndex, ConstantMatrixRowAndVectorComponent)
{
    // Matrix constants are packed row by row without padding, so row 1 of a 2x3 starts at slot 1 *
    // 3 = 3 and holds 4, 5 and 6.
    fx_expression matrix = float_constant(make_type(fx_type::t_float, 2, 3), {1, 2, 3, 4, 5, 6});
    matrix.index_constant(1);
    EXPECT_EQ(matrix.type, make_type(fx_type::t_float, 3));
    EXPECT_EQ(floats(matrix, 3), (std::vector<float>{4, 5, 6}));

    fx_expression vector = float_constant(make_type(fx_type::t_float, 3), {7, 8, 9});
    vector.index_constant(2);
    EXPECT_EQ(vector.type, t_float);
    EXPECT_EQ(vector.constant.slots[0].as_float, 9.0f);

    // The chosen element takes the place of the whole value, its text included, and the element
    // list must be empty afterwards because the result is a scalar.
    constant_value array;
    array.elements.resize(3);
    array.elements[2].slots[0].as_float = 5.0f;
    array.elements[2].text = "kept";
    fx_type float_array = t_float;
    float_array.array_length = 3;
    fx_expression e;
    e.make_constant(here, array, float_array);
    e.index_constant(2);
    EXPECT_EQ(e.type, t_float);
    EXPECT_EQ(e.constant.slots[0].as_float, 5.0f);
    EXPECT_EQ(e.constant.text, "kept");
    EXPECT_TRUE(e.constant.elements.empty());
}

// Indexes past the value read zeros instead of memory outside it.
TEST(ExpressionIndex, OutOfRangeConstantIndexReadsNothingOutside)
{
    fx_expression vector = float_constant(make_type(fx_type::t_float, 4), {1, 2, 3, 4});
    vector.index_constant(1000);
    EXPECT_EQ(vector.constant.slots[0].as_uint, 0u);

    // Multiplying this index by the four columns gives 2^32, which wraps to 0 in 32 bits. Slot 0
    // holds 1, so a bounds check made after such a wrap would return that 1 instead of zeros.
    fx_expression matrix = float_constant(make_type(fx_type::t_float, 4, 4), {1});
    matrix.index_constant(0x40000000);
    EXPECT_EQ(words(matrix, 4), (std::vector<uint32_t>{0, 0, 0, 0}));

    // An array_length of -1 means unsized, so the declared length sets no limit. Only the two
    // stored elements can show that index 5 is outside.
    fx_type float_array = t_float;
    float_array.array_length = -1;
    constant_value array;
    array.elements.resize(2);
    fx_expression e;
    e.make_constant(here, array, float_array);
    e.index_constant(5);
    EXPECT_EQ(e.constant.slots[0].as_uint, 0u);
}

TEST(ExpressionIndex, RangeOfArraysMatricesAndVectors)
{
    // An unsized array accepts any index, and a scalar accepts none, not even 0. A matrix is
    // indexed by row, so a 2x3 allows 1 but not 2, while a 3x2 allows 2. The last case would pass
    // as -1 if the index were compared as a signed number.
    fx_type array3 = t_float;
    array3.array_length = 3;
    fx_type unsized = make_type(fx_type::t_float, 4);
    unsized.array_length = -1;
    const struct {
        fx_type type;
        uint32_t index;
        bool in_range;
    } cases[] = {
        {array3, 2, true},
        {array3, 3, false},
        {unsized, 100, true},
        {make_type(fx_type::t_float, 4), 3, true},
        {make_type(fx_type::t_float, 4), 4, false},
        {make_type(fx_type::t_float, 2, 3), 1, true},
        {make_type(fx_type::t_float, 2, 3), 2, false},
        {make_type(fx_type::t_int, 3, 2), 2, true},
        {t_float, 0, false},
        {make_type(fx_type::t_float, 2), 0xFFFFFFFFu, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(index_in_range(c.type, c.index), c.in_range) << c.type.describe() << "[" << c.index << "]";
}

TEST(ExpressionIndex, RuntimeStepsAndTypes)
{
    // The first index selects a row of the 3x4 matrix, a float4, and the second selects one
    // component of it.
    fx_expression e = runtime_value(make_type(fx_type::t_float, 3, 4));
    e.index_constant(2);
    EXPECT_EQ(e.type, make_type(fx_type::t_float, 4));
    // The argument is the id of a runtime value, not a position, so 77 is stored as it is and not
    // checked against the four components.
    e.index_dynamic(77);
    EXPECT_EQ(e.type, t_float);
    ASSERT_EQ(e.chain.size(), 2u);
    EXPECT_EQ(e.chain[0].kind, access_step::constant_index);
    EXPECT_EQ(e.chain[0].index, 2u);
    EXPECT_EQ(e.chain[1].kind, access_step::dynamic_index);
    EXPECT_EQ(e.chain[1].index, 77u);
    EXPECT_EQ(e.chain[1].from, make_type(fx_type::t_float, 4));

    const fx_type member = make_type(fx_type::t_int, 2, 1, fx_type::q_precise);
    // The struct starts as a constant, yet selecting a member turns it into a runtime access with
    // a step in the chain. The type is taken from the member as given, so precise is its only
    // qualifier.
    fx_expression s = float_constant(make_type(fx_type::t_struct, 0, 0), {});
    s.select_member(1, member);
    EXPECT_FALSE(s.is_constant);
    EXPECT_EQ(s.type.qualifiers, fx_type::q_precise);
    EXPECT_EQ(s.chain.back().kind, access_step::member);
    EXPECT_EQ(s.chain.back().index, 1u);
}

TEST(ExpressionSwizzle, RepeatsMakeConstAndStepsFollowTheShape)
{
    // The qualifiers are cleared first so that const can only come from the swizzle. Naming
    // component 0 twice leaves no single value to store there, so the result must not be
    // assignable.
    fx_expression repeated = runtime_value(make_type(fx_type::t_float, 2));
    repeated.type.qualifiers = 0;
    repeated.apply_swizzle({0, 0, -1, -1}, 2);
    EXPECT_TRUE(repeated.type.has_qualifiers(fx_type::q_const));

    fx_expression distinct;
    distinct.make_lvalue(here, 5, make_type(fx_type::t_float, 2));
    distinct.apply_swizzle({0, 1, -1, -1}, 2);
    EXPECT_FALSE(distinct.type.has_qualifiers(fx_type::q_const));
    EXPECT_EQ(distinct.chain.back().kind, access_step::vector_swizzle);

    // A swizzle of one component is recorded as a constant index, so later code meets a single
    // form for v.w and v[3].
    fx_expression single;
    single.make_lvalue(here, 5, make_type(fx_type::t_float, 4));
    single.apply_swizzle({3, -1, -1, -1}, 1);
    EXPECT_EQ(single.chain.back().kind, access_step::constant_index);
    EXPECT_EQ(single.chain.back().index, 3u);

    fx_expression matrix;
    matrix.make_lvalue(here, 5, make_type(fx_type::t_float, 3, 3));
    // Matrix positions are encoded as row * 4 + column whatever the matrix width, so 4 is row 1,
    // column 0 and 9 is row 2, column 1.
    matrix.apply_swizzle({4, 9, -1, -1}, 2);
    EXPECT_EQ(matrix.chain.back().kind, access_step::matrix_swizzle);
    EXPECT_EQ(matrix.chain.back().swizzle, (std::array<int8_t, 4>{4, 9, -1, -1}));
    EXPECT_EQ(matrix.type, make_type(fx_type::t_float, 2));
}

TEST(ExpressionSwizzle, ConstantComponents)
{
    // The encoded position 4 has to be translated into the packed slot: row 1, column 0 of a 2x2
    // is slot 1 * 2 + 0 = 2, which holds 3.
    fx_expression matrix = float_constant(make_type(fx_type::t_float, 2, 2), {1, 2, 3, 4});
    matrix.apply_swizzle({4, -1, -1, -1}, 1); // row 1, column 0
    EXPECT_EQ(matrix.constant.slots[0].as_float, 3.0f);

    fx_expression vector = float_constant(make_type(fx_type::t_float, 4), {1, 2, 3, 4});
    // The components must be read from the original value. Slot 0 is overwritten with 4 before the
    // third position asks for component 0, which has to give 1. The unused fourth slot ends up as
    // zero.
    vector.apply_swizzle({3, 3, 0, -1}, 3);
    EXPECT_EQ(floats(vector, 4), (std::vector<float>{4, 4, 1, 0}));
}

// A folding case: left value, operator, right value, expected slots (as 32-bit words).
struct fold_case {
    const char *name;
    // The type of both operands, which says how the raw words on each side are to be read.
    fx_type type;
    std::vector<uint32_t> left;
    token_kind op;
    std::vector<uint32_t> right;
    // The expected return value of fold_binary. When it is false, the expected slots repeat the
    // left operand, since a refused fold must leave the expression as it was.
    bool folds;
    std::vector<uint32_t> expected;
    // Differs from the operand kind for comparisons, which yield bool.
    uint32_t result_base;
};

// Gives the bits of a float, so that the tables can hold floats next to integers and NaN results
// can be compared exactly.
uint32_t f(float v)
{
    return std::bit_cast<uint32_t>(v);
}

uint32_t i(int32_t v)
{
    return static_cast<uint32_t>(v);
}

TEST(ExpressionFold, BinaryOperatorsWrapAndNeverTrap)
{
    // Integer division or remainder by zero is refused, and a single zero component is enough: {4,
    // 6} / {2, 0} leaves {4, 6}. Signed overflow wraps instead, so the smallest int divided by -1
    // gives itself with remainder 0, and 0x7FFFFFFF + 1 gives 0x80000000.
    const fx_type int2 = make_type(fx_type::t_int, 2);
    // Comparisons work per component: {1, NaN} == {1, NaN} gives {1, 0}, and != gives {0, 1}.
    const fx_type float2 = make_type(fx_type::t_float, 2);
    // Shift counts keep only their low five bits: 33 shifts by 1, and 0xFFFFFFFF shifts by 31. A
    // right shift copies the sign bit for int and brings in zeros for uint. Float division by zero
    // does fold, to infinity, and the float remainder takes the sign of the left operand, so -5.5
    // % 2 is -1.5. An operator with no folding rule still returns true and leaves the left value
    // in place.
    const fold_case cases[] = {
        {"int div", t_int, {7}, token_kind::slash, {2}, true, {3}, fx_type::t_int},
        {"negative div", t_int, {i(-7)}, token_kind::slash, {2}, true, {i(-3)}, fx_type::t_int},
        {"negative rem", t_int, {i(-7)}, token_kind::percent, {2}, true, {i(-1)}, fx_type::t_int},
        {"uint rem by zero", t_uint, {7}, token_kind::percent, {0}, false, {7}, fx_type::t_uint},
        {"vector div by zero", int2, {4, 6}, token_kind::slash, {2, 0}, false, {4, 6}, fx_type::t_int},
        {"int min div", t_int, {0x80000000u}, token_kind::slash, {i(-1)}, true, {0x80000000u}, fx_type::t_int},
        {"int min rem", t_int, {0x80000000u}, token_kind::percent, {i(-1)}, true, {0}, fx_type::t_int},
        {"int overflow add", t_int, {0x7FFFFFFFu}, token_kind::plus, {1}, true, {0x80000000u}, fx_type::t_int},
        {"int overflow mul", t_int, {0x10000u}, token_kind::star, {0x10000u}, true, {0}, fx_type::t_int},
        {"int underflow sub", t_int, {0x80000000u}, token_kind::minus, {1}, true, {0x7FFFFFFFu}, fx_type::t_int},
        {"uint wrap", t_uint, {0}, token_kind::minus, {1}, true, {0xFFFFFFFFu}, fx_type::t_uint},
        {"float div by zero", t_float, {f(1)}, token_kind::slash, {f(0)}, true, {f(INFINITY)}, fx_type::t_float},
        {"float rem by zero", t_float, {f(5)}, token_kind::percent, {f(0)}, true, {0x7FC00000u}, fx_type::t_float},
        {"float rem", t_float, {f(-5.5f)}, token_kind::percent, {f(2)}, true, {f(-1.5f)}, fx_type::t_float},
        {"shift wraps count", t_int, {1}, token_kind::less_less, {33}, true, {2}, fx_type::t_int},
        {"shift sign bit", t_int, {1}, token_kind::less_less, {31}, true, {0x80000000u}, fx_type::t_int},
        {"negative shift left", t_int, {i(-1)}, token_kind::less_less, {4}, true, {i(-16)}, fx_type::t_int},
        {"huge shift count", t_uint, {1}, token_kind::less_less, {0xFFFFFFFFu}, true, {0x80000000u},
         fx_type::t_uint},
        {"arithmetic shift", t_int, {i(-8)}, token_kind::greater_greater, {1}, true, {i(-4)}, fx_type::t_int},
        {"logical shift", t_uint, {0xFFFFFFF8u}, token_kind::greater_greater, {1}, true, {0x7FFFFFFCu},
         fx_type::t_uint},
        {"and and", t_bool, {1}, token_kind::ampersand_ampersand, {1}, true, {1}, fx_type::t_bool},
        {"or or", t_bool, {0}, token_kind::pipe_pipe, {1}, true, {1}, fx_type::t_bool},
        {"xor", t_uint, {0xF0}, token_kind::caret, {0xFF}, true, {0x0F}, fx_type::t_uint},
        {"signed less", t_int, {i(-1)}, token_kind::less, {1}, true, {1}, fx_type::t_bool},
        {"unsigned less", t_uint, {0xFFFFFFFFu}, token_kind::less, {1}, true, {0}, fx_type::t_bool},
        {"float nan equal", float2, {f(1), f(nan)}, token_kind::equal_equal, {f(1), f(nan)}, true, {1, 0},
         fx_type::t_bool},
        {"float nan unequal", float2, {f(1), f(nan)}, token_kind::exclaim_equal, {f(1), f(nan)}, true, {0, 1},
         fx_type::t_bool},
        {"float nan greater", t_float, {f(nan)}, token_kind::greater_equal, {f(0)}, true, {0}, fx_type::t_bool},
        {"unknown operator", t_int, {5}, token_kind::comma, {3}, true, {5}, fx_type::t_int},
    };
    for (const fold_case &c : cases) {
        // The right operand is a bare constant_value without a type. It is read as the type of the
        // left one, so callers must convert both to a common type before folding.
        constant_value left, right;
        for (size_t k = 0; k < c.left.size(); ++k)
            left.slots[k].as_uint = c.left[k];
        for (size_t k = 0; k < c.right.size(); ++k)
            right.slots[k].as_uint = c.right[k];
        fx_expression e;
        e.make_constant(here, left, c.type);
        EXPECT_EQ(e.fold_binary(c.op, right), c.folds) << c.name;
        EXPECT_EQ(words(e, unsigned(c.expected.size())), c.expected) << c.name;
        EXPECT_EQ(e.type.base, c.result_base) << c.name;
        // Comparisons change the base kind but keep the width, so comparing two float2 values
        // gives a bool2.
        EXPECT_EQ(e.type.rows, c.type.rows) << c.name;
    }
}

TEST(ExpressionFold, IntToBoolThenLogicalAnd)
{
    fx_expression e = int_constant(t_int, {5});
    // The conversion turns 5 into 1 before the fold, so both sides of the logical operator are
    // proper bools.
    e.convert_to(t_bool);
    constant_value yes;
    yes.slots[0].as_uint = 1;
    EXPECT_TRUE(e.fold_binary(token_kind::ampersand_ampersand, yes));
    EXPECT_EQ(e.constant.slots[0].as_uint, 1u);
}

TEST(ExpressionFold, UnaryOperators)
{
    // Negating 0.0f must set the sign bit, which 0 - x would not do, and only the comparison by
    // bits can tell. Negating the smallest int wraps back to itself. Logical not gives 1 for zero
    // and 0 for anything else, and unary plus leaves the value alone.
    const struct {
        fx_type type;
        uint32_t value;
        token_kind op;
        uint32_t expected;
    } cases[] = {
        {t_float, f(0.0f), token_kind::minus, f(-0.0f)},
        {t_float, f(2.5f), token_kind::minus, f(-2.5f)},
        {t_int, 0x80000000u, token_kind::minus, 0x80000000u},
        {t_int, 5, token_kind::minus, i(-5)},
        {t_int, 0, token_kind::exclaim, 1},
        {t_int, 9, token_kind::exclaim, 0},
        {t_uint, 0x0F0F0F0Fu, token_kind::tilde, 0xF0F0F0F0u},
        {t_int, 9, token_kind::plus, 9},
    };
    for (const auto &c : cases) {
        constant_value value;
        value.slots[0].as_uint = c.value;
        fx_expression e;
        e.make_constant(here, value, c.type);
        EXPECT_TRUE(e.fold_unary(c.op));
        EXPECT_EQ(e.constant.slots[0].as_uint, c.expected) << static_cast<uint32_t>(c.op);
    }

    // The fourth slot lies outside the int3 and must stay 0. Applying the operator to every slot
    // would turn it into 1.
    fx_expression vector = int_constant(make_type(fx_type::t_int, 3), {0, 1, 2});
    ASSERT_TRUE(vector.fold_unary(token_kind::exclaim));
    EXPECT_EQ(words(vector, 4), (std::vector<uint32_t>{1, 0, 0, 0}));
}

TEST(ExpressionFold, RuntimeValuesAreNotFolded)
{
    // A refused fold returns false and adds no step to the chain, so the caller can tell that the
    // operation still has to be generated.
    fx_expression e = runtime_value(t_int);
    EXPECT_FALSE(e.fold_unary(token_kind::minus));
    EXPECT_FALSE(e.fold_binary(token_kind::plus, constant_value()));
    EXPECT_TRUE(e.chain.empty());
}

} // namespace
} // namespace fxlang
