// Our compiler against glslang over the same programs: both modules must validate and draw the
// same picture. Generated programs in CI, a long run by scripts/differential-run.sh.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "differential_check.hpp"
#include "lavapipe_fixture.hpp"
#include "program_generator.hpp"
#include "program_reducer.hpp"

namespace differential {
namespace {

// The seed being checked, written out when the program crashes: the driver or a compiler may.
volatile sig_atomic_t current_seed = 0;

void report_seed_and_crash(int signal_number) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, "crashed on seed %lld\n", static_cast<long long>(current_seed));
    if (length > 0 && write(2, text, size_t(length)) < 0)
        _exit(128 + signal_number);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

uint64_t environment_number(const char *name, uint64_t fallback) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

class DifferentialTest : public LavapipeTest {
protected:
    // The verdict, and for a fault of ours the smallest program found that still shows it: a
    // program that glslang refuses left the shared subset, and no smaller one says more.
    static std::string failure_report(const shader_program &program, const outcome &first) {
        std::string report =
            "seed " + std::to_string(program.seed) + ": " + verdict_name(first.kind) + "\n" + first.detail + "\n";
        shader_program shown = program;
        if (first.kind != verdict::reference_refused && first.kind != verdict::reference_invalid &&
            first.kind != verdict::reference_refused_by_device) {
            shown = reduce_program(program, [&](const shader_program &candidate) {
                return check_program(*renderer_, candidate).kind == first.kind;
            });
            report += "reduced: " + check_program(*renderer_, shown).detail + "\n";
        }
        return report + "--- effect ---\n" + effect_text(shown) + "--- HLSL ---\n" + hlsl_text(shown);
    }
};

// Text taken as it is: one statement that the reducer leaves alone.
statement text(const std::string &lines) {
    statement line;
    line.pattern = lines;
    line.removable = false;
    return line;
}

value_type array_of(value_type type, uint8_t length) {
    type.length = length;
    return type;
}

// Programs that showed faults of our compiler, each drawn by both compilers for good.
struct fixed_case {
    const char *name;
    shader_program (*build)();
};

void PrintTo(const fixed_case &entry, std::ostream *out) { *out << entry.name; }

// glslang 12 crashes on chained swizzle stores into matrices, so only vectors chain here.
shader_program chained_swizzle_stores() {
    shader_program program;
    add_uniform(program, "n", make_type(scalar::integer), {1});
    program.main_body = {text(R"(float4 v = float4(0.125, 0.25, 0.375, 0.5);
    v.zw.yx = float2(0.75, 0.875);
    v.wz.x = 2.0;
    v.wz.y += 2.0;
    v.xy[1] = 3.0;
    v.zyx[n] = 1.0;
    v.xyz.zy += pos.xy;
    float2x2 m = float2x2(1.0, 2.0, 3.0, 4.0);
    m._m01_m10 = pos.yx;
    m[1].yx[n] = 8.0;
    return v + float4(m[0], m[1]);)")};
    program.exact_channels = {true, true, true, true};
    return program;
}

shader_program indexes_into_values() {
    shader_program program;
    add_uniform(program, "n", make_type(scalar::integer), {2});
    add_uniform(program, "um", make_type(scalar::floating, 4, 4),
                {1, 2, 3, 4, 5, 6, 7, 8, 0.5, 0.25, 1.5, -1, -2, -3, 0.75, 9});
    program.structs.push_back({"H", {{"arr", array_of(make_type(scalar::floating), 3)}, {"m", make_type(scalar::floating, 2, 2)}}});
    program.functions.push_back({"H make_h(float x)", {text(R"(H h;
    h.arr[0] = x;
    h.arr[1] = x * 2.0;
    h.arr[2] = 3.0;
    h.m = float2x2(x, 1.0, 2.0, 3.0);
    return h;)")}});
    program.functions.push_back({"float3 three(float x)", {text("return float3(x, 1.0, 2.0);")}});
    program.main_body = {text(R"(int i = int(pos.x) % 3;
    float2x2 a = float2x2(pos.xy, pos.yx);
    float4 r = (um * 0.5)[n] + (um + um)[i] + mul(um, um)[i] + transpose(um)[n];
    r.x += make_h(pos.x).arr[i] + make_h(pos.y).m[i % 2][n % 2] + three(pos.y)[i];
    r.yz += (a + a)[i % 2] + transpose(a)[n % 2] + mul(a, a)[i % 2];
    return r;)")};
    program.exact_channels = {true, true, true, true};
    return program;
}

shader_program struct_uniforms() {
    shader_program program;
    program.structs.push_back({"S",
                               {{"a", make_type(scalar::floating)},
                                {"b", make_type(scalar::boolean)},
                                {"c", make_type(scalar::floating, 3)},
                                {"m", make_type(scalar::floating, 2, 2)},
                                {"e", array_of(make_type(scalar::floating), 2)},
                                {"f", make_type(scalar::floating, 2)}}});
    value_type s;
    s.structure = 0;
    const std::vector<double> values = {1.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    add_uniform(program, "before", make_type(scalar::floating), {-1});
    add_uniform(program, "s", s, values);
    std::vector<double> two = values;
    for (double value : values)
        two.push_back(value * 2);
    two[14] = 0; // the second element's bool
    add_uniform(program, "t", array_of(s, 2), two);
    add_uniform(program, "after", make_type(scalar::floating), {-2});
    program.main_body = {text(R"(S copy = t[1];
    return float4(s.c.y + s.e[1], s.b ? 1.0 : 0.0, copy.m[1][0] + t[0].f.y + (copy.b ? 10.0 : 20.0), before + after);)")};
    program.exact_channels = {true, true, true, true};
    return program;
}

shader_program bool_uniform_arrays() {
    shader_program program;
    add_uniform(program, "flags", array_of(make_type(scalar::boolean), 3), {1, 0, 1});
    add_uniform(program, "pairs", array_of(make_type(scalar::boolean, 2), 2), {0, 1, 1, 0});
    program.main_body = {text(R"(bool all_flags[3] = flags;
    bool2 all_pairs[2] = pairs;
    int i = int(pos.x) % 3;
    return float4(all_flags[i] ? 1.0 : 0.0, all_pairs[i % 2].y ? 1.0 : 0.0, all_flags[1] ? 1.0 : 0.0, 0.0);)")};
    program.exact_channels = {true, true, true, true};
    return program;
}

shader_program array_initializer_items() {
    shader_program program;
    program.main_body = {text(R"(float x = pos.y * 0.5;
    int ia[2] = { 2.0 * pos.x, 7 };
    uint ua[2] = { 7, uint(x) };
    int2 i2[2] = { int2(1, 2), float2(x, 3.0) };
    float fa[2] = { int(x) * 2, 7 };
    float2x2 mats[2] = { float2x2(1.0, 2.0, 3.0, 4.0), float2x2(pos.xy, pos.yx) };
    return float4(ia[0] + ia[1], ua[1], i2[1].x + fa[0], mats[1][1].x);)")};
    program.exact_channels = {true, true, true, true};
    return program;
}

// Lists of zeros are null constants in our modules, element lists in the reference's.
shader_program zero_filled_arrays() {
    std::string zeros = "0.0";
    for (int i = 1; i < 64; ++i) zeros += ", 0.0";
    shader_program program;
    program.main_body = {text("float za[64] = { " + zeros + R"( };
    int zi[3] = { 0, 0, 0 };
    za[int(pos.x) % 64] = pos.y;
    return float4(za[int(pos.x) % 64], za[(int(pos.x) + 1) % 64], zi[int(pos.y) % 3], 1.0);)")};
    program.exact_channels = {true, true, true, true};
    return program;
}

shader_program matrix_to_vector_conversions() {
    shader_program program;
    const std::string rest = R"(float2x2 m = float2x2(pos.xy, pos.yx * 2.0);
    float4 flat = )";
    program.main_body = {text(rest + "float4(m);\n    return flat;")};
    program.hlsl_main_body = {text(rest + "(float4)m;\n    return flat;")};
    program.exact_channels = {true, true, true, true};
    return program;
}

shader_program long_else_if_chain() {
    shader_program program;
    std::string chain = "float r = 0.0;\n    if (pos.x < 1.0) r = -1.0;\n";
    for (int i = 1; i < 300; ++i)
        chain += "    else if (pos.x + pos.y * 32.0 < " + std::to_string(i * 2) + ".0) r = " + std::to_string(i) + ".0;\n";
    chain += "    else r = 1000.0;\n    return float4(r, 0.0, 0.0, 0.0);";
    program.main_body = {text(chain)};
    program.exact_channels = {true, true, true, true};
    return program;
}

// Locals and parameters that the generator turns into values: stores in branches and loops,
// parts of structs and vectors, a parameter the callee writes (its caller's variable keeps
// its value), out and inout arguments, early returns and every kind of loop.
shader_program values_in_place_of_memory() {
    shader_program program;
    program.structs.push_back({"P", {{"a", make_type(scalar::floating)}, {"b", make_type(scalar::floating, 3)}}});
    program.functions.push_back({"float bump(float x)", {text(R"(x = x * 2.0 + 1.0;
    x += 0.5;
    return x;)")}});
    program.functions.push_back({"float3 shape(float3 v, float k)", {text(R"(if (k > 8.0)
    {
        v.y = -v.y;
        return v;
    }
    for (int i = 0; i < 3; ++i)
    {
        if (v[i] > k)
            continue;
        v[i] += k;
    }
    return v;)")}});
    program.functions.push_back({"P make_p(float x)", {text(R"(P p;
    p.a = x;
    p.b = float3(x, x * 2.0, 3.0);
    p.b.z += p.a;
    return p;)")}});
    program.functions.push_back({"void split(float x, out float lo, inout float hi)", {text(R"(lo = floor(x);
    hi += x - lo;)")}});
    program.main_body = {text(R"(float x = pos.x;
    float y = bump(x);
    float acc = 0.0;
    int n = 0;
    while (n < 5)
    {
        acc += x * float(n);
        if (acc > 40.0)
            break;
        n++;
    }
    do
    {
        acc -= 1.0;
    } while (acc > 30.0);
    float3 s = shape(float3(x, pos.y, acc), pos.y);
    P p = make_p(y);
    float lo;
    float hi = 1.0;
    split(p.a + s.x, lo, hi);
    float r = 0.0;
    switch (int(pos.y) % 3)
    {
    case 0:
        r = lo;
        break;
    case 1:
        r = hi;
        break;
    default:
        r = x;
        break;
    }
    return float4(x + y, acc + s.y, p.b.z + r, s.z + hi);)")};
    program.exact_channels = {true, true, true, true};
    return program;
}

// Products of two transposed matrices whose result is not square, of constants and of locals:
// Mesa's SPIR-V reader crashes on the plain form, glslang's included, so the HLSL twin spells
// each as the transpose of the swapped product.
shader_program products_of_transposes() {
    shader_program program;
    program.functions.push_back({"float f7(float4x3 p1)", {text("return p1[1][2];")}});
    const std::string a = "float4x4(8.0, -4.0, -6.0, -1.0, -7.0, -9.0, 5.0, 9.0, -3.0, 3.0, 4.0, -5.0, -1.0, 8.0, -6.0, 4.0)";
    const std::string b = "float3x4(9.0, -8.0, -2.0, -9.0, 8.0, -5.0, -9.0, 6.0, 5.0, -2.0, -1.0, -8.0)";
    const std::string locals = R"(float4x4 p = float4x4(pos.xyxy, 1.0, 2.0, 3.0, 4.0, pos.yxyx, 5.0, 6.0, 7.0, 8.0);
    float3x4 q = float3x4(pos.xy, 1.0, 2.0, pos.yx, 3.0, 4.0, pos.xyxy);
    float4x4 tp = transpose(p);
    float4x3 tq = transpose(q);
    )";
    const std::string result = ";\n    return float4(v, r[1][2], r[3][0], r[2][1]);";
    program.main_body = {
        text(locals + "float4x3 r = mul(tp, tq);\n    float v = f7(mul(transpose(" + a + "), transpose(" + b + ")))" + result)};
    program.hlsl_main_body = {
        text(locals + "float4x3 r = transpose(mul(q, p));\n    float v = f7(transpose(mul(" + b + ", " + a + ")))" + result)};
    program.exact_channels = {true, true, true, true};
    return program;
}

const fixed_case fixed_cases[] = {
    {"chained_swizzle_stores", chained_swizzle_stores},
    {"indexes_into_values", indexes_into_values},
    {"struct_uniforms", struct_uniforms},
    {"bool_uniform_arrays", bool_uniform_arrays},
    {"array_initializer_items", array_initializer_items},
    {"zero_filled_arrays", zero_filled_arrays},
    {"matrix_to_vector_conversions", matrix_to_vector_conversions},
    {"long_else_if_chain", long_else_if_chain},
    {"values_in_place_of_memory", values_in_place_of_memory},
    {"products_of_transposes", products_of_transposes},
};

class DifferentialFixed : public DifferentialTest, public ::testing::WithParamInterface<fixed_case> {};

TEST_P(DifferentialFixed, AgreesWithTheReferenceCompiler) {
    const shader_program program = GetParam().build();
    const outcome result = check_program(*renderer_, program);
    EXPECT_EQ(result.kind, verdict::agree) << verdict_name(result.kind) << "\n"
                                           << result.detail << "\n--- effect ---\n"
                                           << effect_text(program) << "--- HLSL ---\n"
                                           << hlsl_text(program);
}

INSTANTIATE_TEST_SUITE_P(Faults, DifferentialFixed, ::testing::ValuesIn(fixed_cases),
                         [](const ::testing::TestParamInfo<fixed_case> &info) { return info.param.name; });

class DifferentialSeeds : public DifferentialTest, public ::testing::WithParamInterface<uint64_t> {};

// Shards of seeds, so that CI spreads them over its cores; the environment can move and widen
// the range for a longer run.
TEST_P(DifferentialSeeds, ProgramsAgreeWithTheReferenceCompiler) {
    const uint64_t per_shard = environment_number("CORVANTA_DIFFERENTIAL_SEEDS", 100);
    const uint64_t first = environment_number("CORVANTA_DIFFERENTIAL_FIRST_SEED", 1) + GetParam() * per_shard;
    std::string failing;
    for (int signal_number : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal_number, report_seed_and_crash);
    for (uint64_t seed = first; seed < first + per_shard; ++seed) {
        current_seed = sig_atomic_t(seed);
        const shader_program program = generate_program(seed);
        const outcome result = check_program(*renderer_, program);
        if (result.kind == verdict::both_refused_by_device)
            ValidationRecorder::Clear(); // the driver's own reports of what it could not take
        if (agreement(result.kind))
            continue;
        // The first failure is reduced; the others are listed for a rerun of their own.
        if (failing.empty())
            ADD_FAILURE() << failure_report(program, result);
        failing += " " + std::to_string(seed);
    }
    EXPECT_EQ(failing, "") << "failing seeds, each rerun with CORVANTA_DIFFERENTIAL_FIRST_SEED=<seed> "
                              "CORVANTA_DIFFERENTIAL_SEEDS=1";
    std::printf("%llu programs from seed %llu checked\n", static_cast<unsigned long long>(per_shard),
                static_cast<unsigned long long>(first));
}

INSTANTIATE_TEST_SUITE_P(Shards, DifferentialSeeds, ::testing::Range<uint64_t>(0, 4));

} // namespace
} // namespace differential
