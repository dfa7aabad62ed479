/*
 * Pins down the rules of fx_type that overload resolution and expression typing rest on: the text
 * of a type, the common type of two operands, the cost of a conversion, equality and the base and
 * shape predicates. Most tests walk a table of cases and print the types involved on failure. The
 * small builders at the top derive arrays, qualified types and structs from plain ones.
 */
#include "compiler/frontend/types.hpp"

#include <gtest/gtest.h>

#include "vector_types.hpp"

namespace fxlang {
namespace {

// Works on its own copy, so the shared constants stay unchanged. A length of -1 stands for an
// array without a stated size.
fx_type array_of(fx_type type, int32_t length)
{
    type.array_length = length;
    return type;
}

// Replaces the whole qualifier set; nothing is merged with what the type had before.
fx_type with_qualifiers(fx_type type, uint32_t qualifiers)
{
    type.qualifiers = qualifiers;
    return type;
}

// Structs have no rows or columns; the definition id alone tells one from another.
fx_type struct_type(uint32_t definition)
{
    fx_type type = make_type(fx_type::t_struct, 0, 0);
    type.definition = definition;
    return type;
}

const fx_type float1 = make_type(fx_type::t_float);
const fx_type int1 = make_type(fx_type::t_int);
const fx_type uint1 = make_type(fx_type::t_uint);
const fx_type bool1 = make_type(fx_type::t_bool);

TEST(TypeDescription, NamesShapesArraysAndObjects)
{
    // A plain scalar gets no digit, as in uint[8], but a sampler or storage element always shows
    // its count, as in sampler2D<float1>. A single row with three columns is written as a matrix,
    // int1x3. Qualifiers never appear in the text, and a base value without a name gives an empty
    // string.
    const struct {
        fx_type type;
        const char *text;
    } cases[] = {
        {float3, "float3"},
        {make_type(fx_type::t_float, 4, 4), "float4x4"},
        {make_type(fx_type::t_int, 1, 3), "int1x3"},
        {array_of(uint1, 8), "uint[8]"},
        {array_of(make_type(fx_type::t_int, 2), -1), "int2[]"},
        {array_of(float3, 4), "float3[4]"},
        {struct_type(7), "struct"},
        {make_type(fx_type::t_sampler2d_int, 2), "sampler2D<int2>"},
        {make_type(fx_type::t_sampler2d_float, 4), "sampler2D<float4>"},
        {make_type(fx_type::t_sampler2d_float, 1), "sampler2D<float1>"},
        {make_type(fx_type::t_storage3d_uint, 1), "storage3D<uint1>"},
        {make_type(fx_type::t_texture2d, 0, 0), "texture2D"},
        {make_type(fx_type::t_min16uint, 2), "min16uint2"},
        {make_type(fx_type::t_void, 0, 0), "void"},
        {make_type(fx_type::t_string, 0, 0), "string"},
        {with_qualifiers(float4, fx_type::q_const | fx_type::q_uniform), "float4"},
        {make_type(31), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.type.describe(), c.text) << c.text;
}

TEST(TypeCommon, TakesHigherBaseAndScalarOrSmallerShape)
{
    // Base and shape are chosen separately: float with int3 gives float3, the base from one side
    // and the shape from the other. Between two vectors the shorter wins, so float4 with float3
    // gives float3. Array length is dropped.
    const struct {
        fx_type a, b, expected;
    } cases[] = {
        {float1, make_type(fx_type::t_int, 3), float3},
        {float4, float3, float3},
        {make_type(fx_type::t_int, 2, 2), float1, make_type(fx_type::t_float, 2, 2)},
        {bool1, bool1, bool1},
        {int1, uint1, uint1},
        {make_type(fx_type::t_min16uint), int1, make_type(fx_type::t_min16uint)},
        {array_of(float2, 3), float2, float2},
    };
    for (const auto &c : cases) {
        const fx_type result = fx_type::common_type(c.a, c.b);
        EXPECT_EQ(result, c.expected) << c.a.describe() << " and " << c.b.describe();
        EXPECT_EQ(result.array_length, 0);
    }
}

TEST(TypeCommon, KeepsOnlyThePreciseQualifier)
{
    const fx_type precise = fx_type::common_type(with_qualifiers(float1, fx_type::q_precise), float2);
    // Compares the qualifiers field itself, because equality of types ignores qualifiers. One
    // precise operand is enough to make the result precise.
    EXPECT_EQ(precise.qualifiers, fx_type::q_precise);
    const fx_type plain = fx_type::common_type(with_qualifiers(float1, fx_type::q_uniform | fx_type::q_const),
                                               with_qualifiers(float2, fx_type::q_const));
    // Const is dropped even though both operands carry it.
    EXPECT_EQ(plain.qualifiers, 0u);
}

TEST(TypeConversionCost, RanksShapesArraysAndObjects)
{
    const fx_type sampler_float4 = make_type(fx_type::t_sampler2d_float, 4);
    const fx_type sampler_float = make_type(fx_type::t_sampler2d_float, 1);
    // A higher number is a better match and 0 means no conversion. An equal shape multiplies the
    // base rank by the component count: float to float ranks 24, so float4 gives 4 * 24 = 96 and
    // float3x3 gives 9 * 24 = 216. Spreading a scalar over a vector halves the rank to 12, and
    // cutting a vector short quarters it to 6, whatever the length. Growing a vector or resizing a
    // matrix is refused. Arrays need equal lengths unless the target is unsized, and identical
    // objects or structs give 32.
    const struct {
        fx_type from, to;
        unsigned cost;
    } cases[] = {
        {float1, float1, 24},
        {int1, float1, 16},
        {float1, int1, 12},
        {uint1, int1, 4},
        {bool1, bool1, 20},
        {int1, uint1, 8},
        {float4, float4, 96},
        {float1, float4, 12},
        {float4, float1, 6},
        {float4, float3, 6},
        {float3, float4, 0},
        {make_type(fx_type::t_float, 3, 3), make_type(fx_type::t_float, 3, 3), 216},
        {make_type(fx_type::t_float, 3, 3), make_type(fx_type::t_float, 4, 4), 0},
        {make_type(fx_type::t_float, 4, 4), make_type(fx_type::t_float, 3, 3), 0},
        {float1, make_type(fx_type::t_float, 2, 2), 0},
        {array_of(float1, 4), array_of(float1, 4), 24},
        {array_of(float1, 4), array_of(float1, 3), 0},
        {array_of(float1, 4), array_of(float1, -1), 24},
        {float1, array_of(float1, 4), 0},
        {make_type(fx_type::t_texture2d, 0, 0), make_type(fx_type::t_texture2d, 0, 0), 32},
        {sampler_float4, sampler_float, 0},
        {sampler_float4, sampler_float4, 32},
        {struct_type(5), struct_type(5), 32},
        {struct_type(5), struct_type(6), 0},
        {struct_type(5), float1, 0},
        {make_type(fx_type::t_string, 0, 0), float1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fx_type::conversion_cost(c.from, c.to), c.cost) << c.from.describe() << " to " << c.to.describe();
}

TEST(TypeEquality, IgnoresQualifiersButNotLengthOrDefinition)
{
    // Types that differ only in qualifiers count as the same, while array length, struct
    // definition and shape each set them apart.
    EXPECT_EQ(with_qualifiers(float1, fx_type::q_const), float1);
    EXPECT_NE(array_of(float1, 2), array_of(float1, 3));
    EXPECT_NE(struct_type(1), struct_type(2));
    EXPECT_NE(float2, float3);
}

TEST(TypePredicates, ClassifyBasesAndShapes)
{
    EXPECT_EQ(make_type(fx_type::t_texture2d).texture_dimension(), 2u);
    EXPECT_EQ(make_type(fx_type::t_sampler3d_float).texture_dimension(), 3u);
    EXPECT_EQ(make_type(fx_type::t_storage1d_float).texture_dimension(), 1u);
    EXPECT_EQ(float1.texture_dimension(), 0u);

    // Bool counts as integral but as neither signed nor unsigned, so those two predicates don't
    // cover every integral base.
    EXPECT_TRUE(bool1.integral_base());
    EXPECT_FALSE(bool1.signed_base());
    EXPECT_FALSE(bool1.unsigned_base());
    // Samplers and storages are classified by the type of their elements, and a floating base also
    // counts as signed.
    EXPECT_TRUE(make_type(fx_type::t_sampler1d_uint).unsigned_base());
    EXPECT_TRUE(make_type(fx_type::t_storage2d_float).floating_base());
    EXPECT_TRUE(make_type(fx_type::t_storage2d_float).signed_base());

    EXPECT_TRUE(float1.single_component());
    EXPECT_FALSE(array_of(float1, 2).single_component());
    EXPECT_TRUE(float3.vector_shaped());
    EXPECT_TRUE(make_type(fx_type::t_int, 1, 3).matrix_shaped());
    // Four components don't make a sampler a vector; the shape predicate also looks at the base.
    EXPECT_FALSE(make_type(fx_type::t_sampler2d_float, 4).vector_shaped());
    // Every requested bit must be present: inout includes out, but in alone doesn't satisfy inout.
    EXPECT_TRUE(with_qualifiers(float1, fx_type::q_inout).has_qualifiers(fx_type::q_out));
    EXPECT_FALSE(with_qualifiers(float1, fx_type::q_in).has_qualifiers(fx_type::q_inout));
}

} // namespace
} // namespace fxlang
