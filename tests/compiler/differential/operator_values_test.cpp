// Operators on bool values and float comparisons with a NaN, drawn on lavapipe: every module
// valid by spirv-val, every pixel's value as the language's rules give it, and run-time
// results the same as folded ones.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "differential_check.hpp"
#include "lavapipe_fixture.hpp"
#include "support/spirv_validator.hpp"

namespace differential {
namespace {

// Takes a shader body to its picture in three steps that each may fail: compile, check with the
// SPIR-V validator, draw. A failed compile or check is added to the test's failures together with
// the full effect text, and the empty picture tells the caller to go on to its next case.
class OperatorValues : public LavapipeTest {
protected:
    // The picture of a pixel shader body; empty after a failure, which is reported.
    static std::vector<float> draw(const std::string& body)
    {
        shader_program program;
        statement text;
        text.pattern = body;
        program.main_body.push_back(text);
        // The body becomes the one statement of the main function, so it must end in its own
        // return of a float4.
        const std::string effect = effect_text(program);
        const module_words ours = compile_effect_module(effect, "E__PS");
        // A module that counts as compiled still fails when its messages contain the word error.
        if (!ours.compiled || ours.messages.find("error") != std::string::npos) {
            ADD_FAILURE() << ours.messages << effect;
            return {};
        }
        // The validator is given the size in bytes, hence four per word.
        const std::string complaints =
            testing_support::SpirvValidatorComplaints(ours.words.data(), ours.words.size() * 4);
        if (!complaints.empty()) {
            ADD_FAILURE() << complaints << effect;
            return {};
        }
        // No uniforms are passed, and the renderer then leaves its uniform buffer zeroed.
        // renderer_ belongs to the suite, so the static draw can reach it.
        return renderer_->render(ours.words, "E__PS", {});
    }
};

// A value of each pixel from a, b (the bits of x and y, one per component), k (1 to 3, from y)
// and f (x + 0.5); comparisons and bools give 0 or 1.
using oracle = std::function<double(int a, int b, int k, double f)>;

struct bool_case {
    const char* name;
    // B, I and F stand for boolN, intN and floatN; the body sets r.
    const char* body;
    // Computed with C++ ints on 0 and 1; a double holds these results and the halves of f without
    // rounding.
    oracle expected;
};

// With a bool r, a result is compared with zero, because storing into a bool turns any non-zero
// value into true: false minus true is -1 and so reads as 1. For the value before decrement, a = 1
// gives old 1 and x 0, so 2; a = 0 gives old 0 and x true, so 1. The folded case sums to 21.
const bool_case bool_cases[] = {
    {"negate", "I r = -a;", [](int a, int, int, double) { return -a; }},
    {"complement", "I r = ~a;", [](int a, int, int, double) { return ~a; }},
    {"add", "I r = a + b;", [](int a, int b, int, double) { return a + b; }},
    {"subtract", "I r = a - b;", [](int a, int b, int, double) { return a - b; }},
    {"multiply", "I r = a * b;", [](int a, int b, int, double) { return a * b; }},
    {"divide", "I r = a / k;", [](int a, int, int k, double) { return a / k; }},
    {"remainder", "I r = a % k;", [](int a, int, int k, double) { return a % k; }},
    {"shift left", "I r = a << b;", [](int a, int b, int, double) { return a << b; }},
    {"shift right", "I r = a >> b;", [](int a, int b, int, double) { return a >> b; }},
    {"and", "I r = a & b;", [](int a, int b, int, double) { return a & b; }},
    {"or", "I r = a | b;", [](int a, int b, int, double) { return a | b; }},
    {"xor", "I r = a ^ b;", [](int a, int b, int, double) { return a ^ b; }},
    {"add int", "I r = a + k;", [](int a, int, int k, double) { return a + k; }},
    {"multiply float", "F r = a * f;", [](int a, int, int, double f) { return a * f; }},
    {"float minus bool", "F r = f - a;", [](int a, int, int, double f) { return f - a; }},
    {"less", "B r = a < b;", [](int a, int b, int, double) { return a < b; }},
    {"greater", "B r = a > b;", [](int a, int b, int, double) { return a > b; }},
    {"less or equal", "B r = a <= b;", [](int a, int b, int, double) { return a <= b; }},
    {"greater or equal", "B r = a >= b;", [](int a, int b, int, double) { return a >= b; }},
    {"less than int", "B r = a < k - 1;", [](int a, int, int k, double) { return a < k - 1; }},
    {"add to", "B r = a; r += b;", [](int a, int b, int, double) { return a + b != 0; }},
    {"subtract from", "B r = a; r -= b;", [](int a, int b, int, double) { return a - b != 0; }},
    {"multiply by", "B r = a; r *= b;", [](int a, int b, int, double) { return a * b != 0; }},
    {"divide by", "B r = a; r /= k;", [](int a, int, int k, double) { return a / k != 0; }},
    {"remainder by", "B r = a; r %= k;", [](int a, int, int k, double) { return a % k != 0; }},
    {"shift left by", "B r = a; r <<= b;", [](int a, int b, int, double) { return (a << b) != 0; }},
    {"shift right by", "B r = a; r >>= b;", [](int a, int b, int, double) { return (a >> b) != 0; }},
    {"and with", "B r = a; r &= b;", [](int a, int b, int, double) { return (a & b) != 0; }},
    {"or with", "B r = a; r |= b;", [](int a, int b, int, double) { return (a | b) != 0; }},
    {"xor with", "B r = a; r ^= b;", [](int a, int b, int, double) { return (a ^ b) != 0; }},
    {"subtract int", "B r = a; r -= k;", [](int a, int, int k, double) { return a - k != 0; }},
    {"increment", "B r = a; r++;", [](int, int, int, double) { return 1; }},
    {"decrement", "B r = a; --r;", [](int a, int, int, double) { return a - 1 != 0; }},
    {"value before decrement", "B x = a; B old = x--; I r = I(old) * 2 + I(x);",
     [](int a, int, int, double) { return a * 2 + (a - 1 != 0); }},
    {"value after increment", "B x = a; B now = ++x; I r = I(now) * 2 + I(x);",
     [](int, int, int, double) { return 3; }},
    // Folded at compile time to what the run-time cases give for a true and a false.
    {"folded", "I r = -(B)true + ~(B)false * 2 + ((B)true + (B)true) * 4 + (I)((B)true > (B)false) * 16;",
     [](int, int, int, double) { return -1 - 2 + 8 + 16; }},
};

std::string replaced(std::string text, char placeholder, const std::string& name)
{
    // The search resumes behind the inserted name, so inserted text is never scanned again. The
    // names put in are lower case and the placeholders upper case, so the three passes in
    // bool_body cannot disturb one another.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + name.size()))
        text.replace(at, 1, name);
    return text;
}

std::string sized(const char* base, uint32_t n)
{
    // One component gives the bare scalar name: bool for 1, bool3 for 3.
    return n == 1 ? base : base + std::to_string(n);
}

// a and b hold one bit of x and y per component.
std::string bool_body(const bool_case& entry, uint32_t n)
{
    std::string a, b;
    // Component i tests bit i of the pixel's position. At x = 5, binary 101, a is true, false,
    // true, false. The picture is 32 by 16, so the low four bits of x and y meet in every
    // combination and each component sees all four pairs of a and b.
    for (uint32_t i = 0; i < n; ++i) {
        const std::string shift = " >> " + std::to_string(i) + ") & 1) != 0";
        a += std::string(i == 0 ? "" : ", ") + "((p.x" + shift;
        b += std::string(i == 0 ? "" : ", ") + "((p.y" + shift;
    }
    std::string body = entry.body;
    body = replaced(replaced(replaced(body, 'B', sized("bool", n)), 'I', sized("int", n)), 'F', sized("float", n));
    std::string padding;
    // Channels past n are filled with 0.0, which the test expects for them.
    for (uint32_t i = n; i < 4; ++i) padding += ", 0.0";
    // k and f must stay in step with the oracle's arguments in the test: 1 + y % 3, and x + 0.5
    // because pos is the pixel's centre.
    return "int2 p = int2(pos.xy);\n    " + sized("bool", n) + " a = " + sized("bool", n) + "(" + a + ");\n    " +
           sized("bool", n) + " b = " + sized("bool", n) + "(" + b +
           ");\n    int k = 1 + p.y % 3;\n    float f = pos.x;\n    " + body + "\n    return float4(" +
           sized("float", n) + "(r)" + padding + ");";
}

TEST_F(OperatorValues, BoolOperandsWorkAsIntsOfZeroOrOne)
{
    for (const bool_case& entry : bool_cases) {
        for (uint32_t n = 1; n <= 4; ++n) {
            SCOPED_TRACE(std::string(entry.name) + ", " + std::to_string(n) + " components");
            const std::string body = bool_body(entry, n);
            const std::vector<float> picture = draw(body);
            if (picture.empty()) continue;
            std::string wrong;
            // Stops at the first wrong value, so a broken operator gives one message instead of
            // thousands.
            for (uint32_t i = 0; i < picture.size() && wrong.empty(); ++i) {
                // Four floats per pixel, row by row: index 133 is pixel 33, component 1, which
                // lies at x = 1, y = 1.
                const int x = int(i / 4 % picture_width), y = int(i / 4 / picture_width);
                const uint32_t c = i % 4;
                const double expected = c < n ? entry.expected((x >> c) & 1, (y >> c) & 1, 1 + y % 3, x + 0.5) : 0.0;
                // Equality without tolerance works because the expected values are small integers
                // or halves, which a float holds exactly.
                if (picture[i] != float(expected))
                    wrong = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") component " +
                            std::to_string(c) + ": " + std::to_string(picture[i]) + " where " +
                            std::to_string(expected) + " was due\n" + body;
            }
            EXPECT_EQ(wrong, "");
        }
    }
}

// Ordered comparisons are false with a NaN, != is true; n is a NaN only known at run time.
struct nan_case {
    const char* op;
    // The result due when at least one operand is a NaN.
    bool with_nan;
};

const nan_case nan_cases[] = {{"==", false}, {"!=", true}, {"<", false}, {"<=", false}, {">", false}, {">=", false}};

TEST_F(OperatorValues, NanComparisonsAgreeWithFolding)
{
    // The division gives 0 for any x in this picture, so n keeps its bits while still depending on
    // pos; one is 1.0 in the same run-time way. w is the constant twin of v.
    const std::string values =
        "float n = asfloat(0x7FC00000u + uint(pos.x) / 100000u);\n"
        "    float one = pos.y * 0.0 + 1.0;\n"
        "    float2 v = float2(n, one);\n"
        "    float2 w = float2(0.0 / 0.0, 1.0);\n    ";
    for (const nan_case& entry : nan_cases) {
        const std::string op = std::string(" ") + entry.op + " ";
        // The first two channels compare at run time, the last two can be folded; all four have a
        // NaN on at least one side and so share one expected value.
        const std::string scalars = values + "return float4(n" + op + "n, n" + op + "one, (0.0 / 0.0)" + op +
                                    "(0.0 / 0.0), (0.0 / 0.0)" + op + "1.0);";
        // Swapping with yx sets n against one and one against n, so a NaN stands on the left in
        // one component and on the right in the other.
        const std::string vectors = values + "return float4(float2(v" + op + "v.yx), float2(w" + op + "w.yx));";
        for (const std::string& body : {scalars, vectors}) {
            SCOPED_TRACE(body);
            const std::vector<float> picture = draw(body);
            if (picture.empty()) continue;
            const float expected = entry.with_nan ? 1.0f : 0.0f;
            // The first pixel is enough, since the body gives the same result at each position.
            for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(picture[c], expected) << "channel " << c;
        }
    }
}

}  // namespace
}  // namespace differential
