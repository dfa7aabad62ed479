/*
 * Checks the intrinsic table twice: first as plain data, then through the overload resolution that
 * reads it. The data tests walk intrinsic_overloads in order and pin its ids, the grouping by name
 * and the parameter qualifiers. The resolution tests turn types into rvalue expressions with t and
 * arguments_of, pass them to resolve_call on a fresh symbol table, and compare the chosen id and
 * return type. Expected ids are written as literals, so renumbering the table means updating the
 * cases here as well.
 */
#include "compiler/intrinsics/intrinsic_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace fxlang {
namespace {

TEST(IntrinsicTable, ShapeOfTheTable)
{
    // Asserted rather than expected, so that a table of the wrong size stops the test before
    // front() and back() are read.
    ASSERT_EQ(intrinsic_overloads.size(), intrinsic_overload_count);
    EXPECT_EQ(intrinsic_overloads.front().name, "abs");
    EXPECT_EQ(intrinsic_overloads.front().id, 0u);
    EXPECT_EQ(intrinsic_overloads.back().name, "atomicCompareExchange");
    EXPECT_EQ(intrinsic_overloads.back().id, 161u);
    EXPECT_EQ(intrinsic_overloads.back().parameter_list[0].type.describe(), "storage3D<uint1>");

    std::set<std::string> names;
    std::set<uint32_t> ids;
    // Names whose run has already ended. A run ends when the next record has another name, so a
    // sequence such as abs, all, abs would fail at the third record.
    std::set<std::string> finished_names;
    for (size_t i = 0; i < intrinsic_overloads.size(); ++i) {
        const fx_function &record = intrinsic_overloads[i];
        names.insert(record.name);
        ids.insert(record.id);
        EXPECT_TRUE(record.unique_name.empty());
        EXPECT_EQ(record.return_type.qualifiers, 0u) << record.name;
        EXPECT_EQ(record.return_type.array_length, 0);
        // The first record has no predecessor to compare with.
        if (i == 0)
            continue;
        const fx_function &previous = intrinsic_overloads[i - 1];
        // Ids may repeat but not fall: overloads that differ only in vector size can share one, as
        // float and float3 abs both resolve to id 1 below.
        EXPECT_GE(record.id, previous.id) << "record " << i;
        // The rule holds in one direction only. An id belongs to one name, but a name may own
        // several ids, as abs owns 0 for int and 1 for float.
        if (record.id == previous.id) {
            EXPECT_EQ(record.name, previous.name) << "id " << record.id << " belongs to one name";
        }
        if (record.name != previous.name) {
            finished_names.insert(previous.name);
            EXPECT_EQ(finished_names.count(record.name), 0u) << record.name << " records are not contiguous";
        }
    }
    EXPECT_EQ(names.size(), 104u);
    EXPECT_EQ(ids.size(), intrinsic_id_count);
    // std::set keeps its elements sorted, so the last one is the largest id.
    EXPECT_EQ(*ids.rbegin(), 161u);
}

// Jumps from run to run: each lookup must return the whole run that starts at record i, and its
// length gives the start of the next one.
TEST(IntrinsicTable, OverloadsByNameAreTheNamesRunOfTheTable)
{
    size_t covered = 0;
    for (size_t i = 0; i < intrinsic_overloads.size(); i += covered) {
        const std::span<const fx_function> named = intrinsic_overloads_named(intrinsic_overloads[i].name);
        // This has to be an assertion: an empty span would leave the step at zero and the loop
        // would never advance.
        ASSERT_FALSE(named.empty()) << intrinsic_overloads[i].name;
        // Comparing addresses, not contents, shows that the span views the table itself and begins
        // at the first record of the run.
        EXPECT_EQ(named.data(), &intrinsic_overloads[i]) << intrinsic_overloads[i].name;
        for (const fx_function &record : named)
            EXPECT_EQ(record.name, intrinsic_overloads[i].name);
        covered = named.size();
    }
    // Names are matched by case, so tex2d finds nothing although tex2D is in the table.
    EXPECT_TRUE(intrinsic_overloads_named("tex2d").empty());
    EXPECT_TRUE(intrinsic_overloads_named("").empty());
}

TEST(IntrinsicTable, QualifiersOnlyOnOutAndAtomicDestinations)
{
    for (const fx_function &record : intrinsic_overloads)
        for (size_t p = 0; p < record.parameter_list.size(); ++p) {
            const fx_type &type = record.parameter_list[p].type;
            // rfind with start position 0 can only match at the beginning, which makes it a prefix
            // test. Only the first parameter of an atomic is its destination.
            const bool atomic = record.name.rfind("atomic", 0) == 0 && p == 0;
            // sincos writes both parameters after the first, while modf and frexp write just their
            // second.
            const bool out = (record.name == "sincos" && p > 0) || ((record.name == "modf" || record.name == "frexp") && p == 1);
            // A storage object destination carries inout alone. A plain variable destination must
            // carry groupshared as well.
            if (atomic && type.storage_object())
                EXPECT_EQ(type.qualifiers, fx_type::q_inout) << record.name;
            else if (atomic)
                EXPECT_EQ(type.qualifiers, fx_type::q_inout | fx_type::q_groupshared) << record.name;
            else if (out)
                EXPECT_EQ(type.qualifiers, fx_type::q_out) << record.name;
            else
                EXPECT_EQ(type.qualifiers, 0u) << record.name << " parameter " << p;
            EXPECT_FALSE(type.texture_object() || type.base == fx_type::t_string ||
                         type.base == fx_type::t_min16float)
                << record.name;
        }
}

// Builds one rvalue argument per type, in order. An empty list gives an empty argument vector,
// which is how the barrier case makes its call.
std::vector<fx_expression> arguments_of(const std::vector<fx_type> &types)
{
    std::vector<fx_expression> arguments(types.size());
    for (size_t i = 0; i < types.size(); ++i)
        arguments[i].make_rvalue(source_position(), 1, types[i]);
    return arguments;
}

// The defaults give a scalar: t(base, 3) is a three-component vector and t(base, 2, 3) a 2x3
// matrix. For samplers and storage the row count is the number of texel components.
fx_type t(uint32_t base, uint32_t rows = 1, uint32_t cols = 1)
{
    return make_type(base, rows, cols);
}

// Covers vector, matrix, texture and atomic overloads. The matrix cases show how shapes combine:
// int2 times int2x3 gives int3 (id 83), int2x3 times int3 gives int2 (id 84), and float2x3 times
// float3x4 gives float2x4 (id 85).
TEST(IntrinsicResolution, IdsAndReturnTypes)
{
    const fx_type f1 = t(fx_type::t_float), f2 = t(fx_type::t_float, 2), f3 = t(fx_type::t_float, 3),
                  f4 = t(fx_type::t_float, 4);
    const fx_type i1 = t(fx_type::t_int), i2 = t(fx_type::t_int, 2), i3 = t(fx_type::t_int, 3);
    const fx_type u1 = t(fx_type::t_uint), b1 = t(fx_type::t_bool), b3 = t(fx_type::t_bool, 3);
    const fx_type s2f4 = t(fx_type::t_sampler2d_float, 4), s2f2 = t(fx_type::t_sampler2d_float, 2);
    const fx_type s3u1 = t(fx_type::t_sampler3d_uint, 1);
    const fx_type st1i4 = t(fx_type::t_storage1d_int, 4), st2i4 = t(fx_type::t_storage2d_int, 4);
    const fx_type st2u1 = t(fx_type::t_storage2d_uint, 1);
    // Used by the atomicAdd case. The atomicMin case passes a plain uint destination and still
    // resolves, so a missing groupshared does not rule an overload out.
    const fx_type groupshared_int = make_type(fx_type::t_int, 1, 1, fx_type::q_groupshared);

    const struct {
        const char *name;
        std::vector<fx_type> arguments;
        int64_t id; // -1: no overload
        // Compared with the text from describe(); not read when the id is -1.
        const char *returns;
    } cases[] = {
        {"abs", {i1}, 0, "int"},
        {"abs", {f1}, 1, "float"},
        {"abs", {f3}, 1, "float3"},
        {"dot", {f1, f1}, 68, "float"},
        {"dot", {f2, f2}, 69, "float"},
        {"all", {b1}, 2, "bool"},
        {"all", {b3}, 3, "bool"},
        {"any", {b1}, 4, "bool"},
        {"any", {b3}, 5, "bool"},
        {"mul", {i2, t(fx_type::t_int, 2, 3)}, 83, "int3"},
        {"mul", {t(fx_type::t_int, 2, 3), i3}, 84, "int2"},
        {"mul", {f1, f3}, 79, "float3"},
        {"mul", {t(fx_type::t_float, 4, 4), f4}, 84, "float4"},
        {"mul", {t(fx_type::t_float, 2, 3), t(fx_type::t_float, 3, 4)}, 85, "float2x4"},
        {"mul", {f1, t(fx_type::t_float, 3, 3)}, 81, "float3x3"},
        {"transpose", {t(fx_type::t_float, 3, 2)}, 74, "float2x3"},
        {"determinant", {t(fx_type::t_float, 3, 3)}, 75, "float"},
        {"determinant", {t(fx_type::t_float, 2, 3)}, -1, ""},
        {"tex3Dgrad", {t(fx_type::t_sampler3d_float, 4), f3, f3, f3, i3}, 99, "float4"},
        {"tex3Dlod", {t(fx_type::t_sampler3d_float, 4), f4, i3}, 105, "float4"},
        {"tex2D", {s2f4, f2}, 90, "float4"},
        {"tex2D", {s2f2, f2}, -1, ""},
        {"tex2Dfetch", {st2u1, i2}, 111, "uint"},
        {"tex3Dfetch", {s3u1, i3, i1}, 113, "uint"},
        {"tex2DgatherG", {s2f4, f2, i2}, 119, "float4"},
        {"tex2DgatherA", {s2f4, f2, i2, i2, i2, i2}, 126, "float4"},
        {"tex2DgatherR", {t(fx_type::t_sampler2d_float, 1), f2}, -1, ""},
        {"tex1Dstore", {st1i4, i1, t(fx_type::t_int, 4)}, -1, ""},
        {"tex2Dstore", {st2i4, i2, t(fx_type::t_int, 4)}, 128, "void"},
        {"tex2Dsize", {s2f4, i1}, 134, "int2"},
        {"tex3Dsize", {t(fx_type::t_storage3d_float, 1)}, 138, "int3"},
        {"atomicAdd", {groupshared_int, i1}, 142, "int"},
        {"atomicMin", {t(fx_type::t_uint), u1}, 151, "uint"},
        {"atomicMax", {st2u1, i2, u1}, 157, "uint"},
        {"atomicCompareExchange", {st2u1, i2, u1, u1}, 161, "uint"},
        {"barrier", {}, 139, "void"},
        {"sincos", {f2, f2, f2}, 16, "void"},
        {"frexp", {f3, i3}, 52, "float3"},
        {"min", {u1, u1}, 56, "float"}, // no uint overloads; uint converts best to float
        {"firstbitlow", {u1}, 23, "uint"},
        {"normalize", {f3}, 73, "float3"},
        {"cross", {f3, f3}, 70, "float3"},
        {"length", {f4}, 71, "float"},
        {"clamp", {f2, f2, f2}, 32, "float2"},
        {"asfloat", {u1}, 20, "float"},
        {"sin", {f1, f1}, -1, ""},
        {"sin", {t(fx_type::t_float, 2, 2)}, -1, ""},
    };
    // Nothing is declared in this table, so the calls can only resolve to intrinsics. One instance
    // serves all the cases.
    fx_symbol_table table;
    for (const auto &c : cases) {
        // Declared inside the loop so that no case sees the result or the ambiguity flag of the
        // one before.
        fx_symbol result;
        bool ambiguous = false;
        const bool found = table.resolve_call(c.name, arguments_of(c.arguments), table.current_scope(), result,
                                              ambiguous);
        // Only failure is required here, whether no overload fits or several tie.
        if (c.id < 0) {
            EXPECT_FALSE(found) << c.name;
            continue;
        }
        ASSERT_TRUE(found) << c.name << (ambiguous ? " (ambiguous)" : "");
        EXPECT_EQ(result.kind, symbol_kind::intrinsic) << c.name;
        // The id is signed to make room for -1; negative values have left the loop by now, so the
        // conversion keeps the value.
        EXPECT_EQ(result.id, uint32_t(c.id)) << c.name;
        EXPECT_EQ(result.type.describe(), c.returns) << c.name;
    }
}

// Ties between intrinsic overloads are ambiguous at top level but take the earlier record
// inside a namespace.
TEST(IntrinsicResolution, TiesDependOnNamespaceLevel)
{
    // bool2 converts equally well to int2 and float2, so the abs records with ids 0 and 1 tie.
    const std::vector<fx_expression> arguments = arguments_of({t(fx_type::t_bool, 2)});
    fx_symbol_table table;
    fx_symbol result;
    bool ambiguous = false;
    EXPECT_FALSE(table.resolve_call("abs", arguments, table.current_scope(), result, ambiguous));
    EXPECT_TRUE(ambiguous);

    // Table and arguments stay the same; only current_scope() changes, from the top level to
    // inside n. The tie now goes to id 0, the int record, hence int2.
    table.open_namespace("n");
    ASSERT_TRUE(table.resolve_call("abs", arguments, table.current_scope(), result, ambiguous));
    EXPECT_FALSE(ambiguous);
    EXPECT_EQ(result.id, 0u);
    EXPECT_EQ(result.type.describe(), "int2");
}

} // namespace
} // namespace fxlang
