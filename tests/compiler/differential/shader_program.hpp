#pragma once

// A pixel shader program written in the subset that the effect language shares with HLSL: one
// tree that prints as an effect and as the equivalent HLSL pixel shader, with the uniform
// values both read.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace differential {

enum class scalar : uint8_t { boolean, integer, unsigned_integer, floating };

struct value_type {
    scalar base = scalar::floating;
    uint8_t rows = 1;       // components of a vector, rows of a matrix
    uint8_t cols = 1;       // 2 or more for matrices (of floats only)
    uint8_t length = 0;     // array length, 0 for none
    int8_t structure = -1;  // index of the program's struct, -1 for none

    bool matrix() const { return cols > 1; }
    bool vector() const { return rows > 1 && cols == 1; }
    bool single() const { return rows == 1 && cols == 1 && length == 0 && structure < 0; }
    bool numeric() const { return length == 0 && structure < 0; }
    value_type element() const;
    uint32_t components() const { return uint32_t(rows) * cols; }
    friend bool operator==(const value_type &, const value_type &) = default;
};

value_type make_type(scalar base, uint8_t rows = 1, uint8_t cols = 1);

// One expression: its text with '$' standing for each operand in order. Any expression may be
// replaced by a zero of its type and the program stays free of undefined behaviour: every
// guard (a safe divisor, an index in range) is part of the expression it guards.
struct expression {
    std::string pattern;
    std::vector<expression> operands;
    value_type type;
    bool keep = false; // must stay a variable: the other side of a vector comparison is a constant
};

// One statement: its text with '$' for each expression and '@' for each nested block.
struct statement {
    std::string pattern;
    std::vector<expression> expressions;
    std::vector<std::vector<statement>> blocks;
    bool removable = true;
    // When not empty, the HLSL spelling, with the same expressions and blocks in the same order:
    // glslang makes nothing valid of some statements that HLSL has.
    std::string hlsl_pattern;
};

struct member {
    std::string name;
    value_type type;
};

struct struct_definition {
    std::string name;
    std::vector<member> members;
};

struct uniform_variable {
    std::string name;
    value_type type;
    uint32_t offset = 0;  // in the uniform block, bytes
};

struct function_definition {
    std::string signature;
    std::vector<statement> body;
};

struct shader_program {
    uint64_t seed = 0;
    std::vector<struct_definition> structs;
    std::vector<uniform_variable> uniforms;
    std::vector<uint32_t> uniform_words;  // the block's contents
    std::vector<statement> globals;       // static data, one declaration each
    std::vector<function_definition> functions;
    std::vector<statement> main_body;     // ends with the return of the four channels
    std::vector<statement> hlsl_main_body; // when not empty, the HLSL spelling of main_body
    std::array<bool, 4> exact_channels{};  // channels that must agree to the bit
};

std::string type_name(const shader_program &program, const value_type &type);
// A zero of a numeric type, as a literal or a constructor of literals.
std::string zero_text(const value_type &type);
std::string print(const expression &value);

// The effect with a full-screen vertex shader and a technique, entry point "PS".
std::string effect_text(const shader_program &program);
// The HLSL pixel shader, entry point "main", uniforms in a constant buffer at set 0, binding 0.
std::string hlsl_text(const shader_program &program);

// Declares a uniform after the others and writes its values, one per component in the order
// the value lists them: floats as they are, integers truncated, booleans as 0 or 1.
void add_uniform(shader_program &program, const std::string &name, const value_type &type,
                 const std::vector<double> &values);
// The base kind of each component of a value of the type, in order.
std::vector<scalar> component_kinds(const shader_program &program, const value_type &type);

// Size and alignment of a uniform block member of the type, and the stride of array elements.
struct block_layout {
    uint32_t size = 0, alignment = 4;
};
block_layout layout_of(const shader_program &program, const value_type &type);
uint32_t array_stride(const shader_program &program, const value_type &type);
// Whether HLSL packs the struct's members at the same offsets: it lets a vector start anywhere
// that keeps it inside one 16-byte row, where the effect language aligns it to its size.
bool packs_alike_in_hlsl(const shader_program &program, const struct_definition &definition);
// Byte offsets of a value's 32-bit components in the block, in the order the value lists them.
std::vector<uint32_t> component_offsets(const shader_program &program, const value_type &type, uint32_t offset);

} // namespace differential
