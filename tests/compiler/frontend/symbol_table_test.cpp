/*
 * Exercises name lookup and overload resolution against a fresh table for each test. Symbols are
 * told apart by the ids the tests give them, so a lookup is checked by the id it returns, and 0
 * means that nothing was found. Block scopes and namespaces must be opened and closed in matching
 * order, since lookup and declare work from the table's current scope. For calls, the fixture
 * declares functions with chosen parameter types, and resolve() folds the found flag, the
 * ambiguity flag and the id into one number that a table of cases can compare.
 */
#include "compiler/frontend/symbol_table.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "vector_types.hpp"

namespace fxlang {
namespace {

// Negative, and held in 64 bits, so it can't collide with any uint32_t symbol id or with the 0
// that stands for no match.
constexpr int64_t ambiguous_call = -1;

// Every variable is a float, so the id alone shows which declaration a lookup reached.
fx_symbol variable(uint32_t id)
{
    fx_symbol symbol;
    symbol.kind = symbol_kind::variable;
    symbol.id = id;
    symbol.type = make_type(fx_type::t_float);
    return symbol;
}

// Leaves the id unset; the tests tell two constants of one name apart by their type instead.
fx_symbol constant()
{
    fx_symbol symbol;
    symbol.kind = symbol_kind::constant;
    symbol.type = make_type(fx_type::t_int);
    return symbol;
}

std::vector<fx_expression> arguments_of(const std::vector<fx_type> &types)
{
    std::vector<fx_expression> arguments(types.size());
    // All arguments carry the same value id 1, so resolution can differ between cases only through
    // the argument types.
    for (size_t i = 0; i < types.size(); ++i)
        arguments[i].make_rvalue(source_position(), 1, types[i]);
    return arguments;
}

// Declares user functions; the records live as long as the fixture, as in the generator.
class SymbolTable : public ::testing::Test {
protected:
    const fx_function &declare_function(const std::string &name, uint32_t id, const std::vector<fx_type> &parameters,
                                        bool last_has_default = false)
    {
        // The symbol below keeps the address of this record, so the record must not move when
        // later overloads are added.
        fx_function &function = functions.emplace_back(name, id, make_type(fx_type::t_float), parameters);
        function.id = id;
        // Needs at least one parameter, because back() on an empty list is undefined.
        if (last_has_default)
            function.parameter_list.back().has_default_value = true;
        fx_symbol symbol;
        symbol.kind = symbol_kind::function;
        symbol.id = id;
        symbol.type = function.return_type;
        symbol.function = &function;
        // Declared as global, so several overloads of one name must be accepted side by side in
        // the same scope.
        EXPECT_TRUE(table.declare(name, symbol, true));
        return function;
    }

    // The resolved id, 0 when nothing resolved, ambiguous_call when several overloads tie.
    int64_t resolve(const std::string &name, const std::vector<fx_type> &argument_types)
    {
        fx_symbol result;
        // Starts as true so that a resolve_call that forgets to write the flag shows up as a wrong
        // result.
        bool ambiguous = true;
        const bool found = table.resolve_call(name, arguments_of(argument_types), table.current_scope(), result,
                                              ambiguous);
        // Found and ambiguous at once contradict each other; -2 matches no expected value, so such
        // a result fails the case.
        if (ambiguous)
            return found ? -2 : ambiguous_call;
        return found ? result.id : 0;
    }

    fx_symbol_table table;
    // A deque keeps references to its elements valid across emplace_back, which the function
    // pointers in the table and the returned references depend on. A vector could reallocate and
    // leave them dangling.
    std::deque<fx_function> functions;
};

const fx_type t_float = make_type(fx_type::t_float);
const fx_type t_int = make_type(fx_type::t_int);
const fx_type t_uint = make_type(fx_type::t_uint);
const fx_type t_bool = make_type(fx_type::t_bool);

TEST_F(SymbolTable, BlockScopesHideAndRestore)
{
    ASSERT_TRUE(table.declare("x", variable(1), true));
    table.open_scope();
    ASSERT_TRUE(table.declare("x", variable(2), false));
    EXPECT_EQ(table.lookup("x").id, 2u);
    // The same name fails twice in one block but succeeds one block deeper, so the clash check
    // looks at the current scope and not at everything visible.
    EXPECT_FALSE(table.declare("x", variable(3), false));
    table.open_scope();
    EXPECT_TRUE(table.declare("x", variable(4), false));
    EXPECT_EQ(table.lookup("x").id, 4u);
    table.close_scope();
    EXPECT_EQ(table.lookup("x").id, 2u);
    table.close_scope();
    EXPECT_EQ(table.lookup("x").id, 1u);
    EXPECT_EQ(table.current_scope().level, 0u);
}

// Closing a scope forgets what was declared in it and in the scopes inside it, in whatever
// order the declarations came, and nothing of the scopes around it.
TEST_F(SymbolTable, ClosingAScopeForgetsItsOwnNamesOnly)
{
    table.open_scope();
    ASSERT_TRUE(table.declare("a", variable(1), false));
    table.open_scope();
    ASSERT_TRUE(table.declare("b", variable(2), false));
    ASSERT_TRUE(table.declare("a", variable(3), false));
    table.close_scope();
    EXPECT_EQ(table.lookup("a").id, 1u);
    EXPECT_EQ(table.lookup("b").id, 0u);
    ASSERT_TRUE(table.declare("c", variable(4), false));
    // The global flag outweighs the open block: g is declared inside it yet is still found after
    // the block closes, while c is gone.
    ASSERT_TRUE(table.declare("g", variable(5), true));
    table.close_scope();
    EXPECT_EQ(table.lookup("a").id, 0u);
    EXPECT_EQ(table.lookup("c").id, 0u);
    EXPECT_EQ(table.lookup("g").id, 5u);
    // A new block at the same depth must start empty; leftovers of the closed one would make these
    // declarations fail as duplicates.
    table.open_scope();
    EXPECT_TRUE(table.declare("a", variable(6), false));
    EXPECT_TRUE(table.declare("b", variable(7), false));
    table.close_scope();
}

TEST_F(SymbolTable, ConstantsMayBeRedeclaredAndVariablesHideFunctions)
{
    EXPECT_TRUE(table.declare("c", constant(), true));
    fx_symbol second = constant();
    second.type = make_type(fx_type::t_uint);
    EXPECT_TRUE(table.declare("c", second, true));
    // The later declaration wins: the lookup gives uint, not the int of the first one.
    EXPECT_EQ(table.lookup("c").type, make_type(fx_type::t_uint));

    declare_function("f", 10, {t_float});
    table.open_scope();
    ASSERT_TRUE(table.declare("f", variable(11), false));
    EXPECT_EQ(table.lookup("f").kind, symbol_kind::variable);
    table.close_scope();
    EXPECT_EQ(table.lookup("f").kind, symbol_kind::function);

    // A variable of a function's name in the function's own scope is a redefinition.
    EXPECT_FALSE(table.declare("f", variable(12), true));
    // An unknown name yields a symbol of kind none, so callers test the kind.
    EXPECT_EQ(table.lookup("missing").kind, symbol_kind::none);
}

TEST_F(SymbolTable, NamespacesReachGlobalsByQualifiedNames)
{
    table.open_namespace("a");
    EXPECT_EQ(table.current_scope().name, "::a::");
    ASSERT_TRUE(table.declare("f", variable(5), true));
    table.open_namespace("b");
    EXPECT_EQ(table.current_scope().name, "::a::b::");
    ASSERT_TRUE(table.declare("g", variable(6), true));
    EXPECT_EQ(table.lookup("g").id, 6u);
    // Inside ::a::b:: the qualified name b::g is still reached, because the search also tries the
    // enclosing ::a::, where it becomes ::a::b::g.
    EXPECT_EQ(table.lookup("b::g").id, 6u);
    EXPECT_EQ(table.lookup("f").id, 5u);
    table.close_namespace();
    EXPECT_EQ(table.current_scope().name, "::a::");
    EXPECT_EQ(table.lookup("b::g").id, 6u);
    // Leaving b keeps g in the table but takes away its short name; only a path such as b::g or
    // a::b::g reaches it now.
    EXPECT_EQ(table.lookup("g").id, 0u);
    table.close_namespace();
    EXPECT_EQ(table.current_scope().name, "::");
    EXPECT_EQ(table.current_scope().namespace_level, 0u);
    EXPECT_EQ(table.lookup("a::f").id, 5u);
    EXPECT_EQ(table.lookup("a::b::g").id, 6u);
    EXPECT_EQ(table.lookup("f").id, 0u);
}

TEST_F(SymbolTable, BlockInsideNamespaceKeepsNamespaceSymbols)
{
    table.open_namespace("n");
    ASSERT_TRUE(table.declare("v", variable(7), true));
    // The block adds a scope level without leaving the namespace, so v needs no qualifier inside
    // it.
    table.open_scope();
    ASSERT_TRUE(table.declare("local", variable(8), false));
    EXPECT_EQ(table.lookup("v").id, 7u);
    table.close_scope();
    EXPECT_EQ(table.lookup("local").id, 0u);
    table.close_namespace();
    EXPECT_EQ(table.lookup("n::v").id, 7u);
}

TEST_F(SymbolTable, UserOverloadResolution)
{
    declare_function("f", 100, {t_float});
    declare_function("f", 101, {t_int});
    declare_function("g", 200, {float4});
    declare_function("g", 201, {t_float});
    declare_function("h", 300, {float3});
    declare_function("h", 301, {float2});
    declare_function("k", 400, {t_int});
    declare_function("k", 401, {t_uint});
    declare_function("d", 500, {t_float, t_float}, true);
    declare_function("e", 600, {t_float, t_float});
    declare_function("p", 700, {t_float, float2});
    declare_function("p", 701, {float2, t_float});

    // An exact match beats a conversion, as with g and float4. Ties come from equally good
    // candidates: h cuts float4 down to float3 or float2, and for p each overload takes one float2
    // exactly and must cut the other to float. A missing argument is accepted only where the
    // parameter has a default, so d takes one float and e doesn't. Too many arguments, or a matrix
    // for a scalar parameter, leave nothing that fits.
    const struct {
        const char *name;
        std::vector<fx_type> arguments;
        int64_t expected; // id, 0 when none fits
    } cases[] = {
        {"f", {t_int}, 101},
        {"f", {t_float}, 100},
        {"g", {float4}, 200},
        {"h", {float4}, ambiguous_call},
        {"k", {t_bool}, ambiguous_call},
        {"d", {t_float}, 500},
        {"d", {t_float, t_int}, 500},
        {"e", {t_float}, 0},
        {"f", {t_float, t_float}, 0},
        {"f", {make_type(fx_type::t_float, 2, 2)}, 0},
        {"p", {float2, float2}, ambiguous_call},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolve(c.name, c.arguments), c.expected) << c.name;
}

// The overload without parameters is declared between two others, so the result can't depend on it
// being first or last.
TEST_F(SymbolTable, ParameterlessOverloadMatchesAtOnce)
{
    declare_function("f", 100, {t_float});
    declare_function("f", 101, {});
    declare_function("f", 102, {t_int});
    EXPECT_EQ(resolve("f", {}), 101);
}

TEST_F(SymbolTable, UserFunctionsHideIntrinsicsOnlyWhenTheyFit)
{
    declare_function("abs", 900, {float3});
    fx_symbol result;
    bool ambiguous = false;
    ASSERT_TRUE(table.resolve_call("abs", arguments_of({float3}), table.current_scope(), result, ambiguous));
    EXPECT_EQ(result.kind, symbol_kind::function);
    EXPECT_EQ(result.id, 900u);

    // A 2x2 matrix fits neither the float3 overload nor an intrinsic, which must be reported as
    // not found and not as a tie.
    ASSERT_TRUE(table.resolve_call("abs", arguments_of({make_type(fx_type::t_float, 2, 2)}),
                                   table.current_scope(), result, ambiguous) == false);
    EXPECT_FALSE(ambiguous);

    ASSERT_TRUE(table.resolve_call("abs", arguments_of({make_type(fx_type::t_float, 2, 2), t_int}),
                                   table.current_scope(), result, ambiguous) == false);

    // A user overload that does not fit leaves the intrinsics in play.
    declare_function("sin", 901, {make_type(fx_type::t_float, 2, 2)});
    // A float4 doesn't convert to the 2x2 parameter of the user's sin, so the intrinsic is chosen,
    // and the result carries its id, return type and function record.
    ASSERT_TRUE(table.resolve_call("sin", arguments_of({float4}), table.current_scope(), result, ambiguous));
    EXPECT_EQ(result.kind, symbol_kind::intrinsic);
    EXPECT_EQ(result.id, 10u);
    EXPECT_EQ(result.type, float4);
    ASSERT_NE(result.function, nullptr);
    EXPECT_EQ(result.function->name, "sin");
}

} // namespace
} // namespace fxlang
