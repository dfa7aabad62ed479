/*
 * Turns one program tree into effect text or HLSL text and computes where its uniforms lie in
 * memory. Both texts share the struct, global and function printers, and a flag picks the
 * spellings that HLSL needs. The layout functions call one another recursively over arrays,
 * structs and plain values. add_uniform uses them to fix an offset and fill the block's words, and
 * hlsl_text later prints that stored offset, so uniforms must be added in their final order.
 */
#include "shader_program.hpp"

#include <cstring>

namespace differential {

namespace {

// Dividing and multiplying works for alignments that are not powers of two as well, but the
// alignment must not be zero. For example 20 rounded to 16 is 35 / 16 * 16 = 32, and 32 stays 32.
uint32_t round_up(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

const char *base_name(scalar base) {
    switch (base) {
    case scalar::boolean: return "bool";
    case scalar::integer: return "int";
    case scalar::unsigned_integer: return "uint";
    case scalar::floating: return "float";
    }
    return "";
}

std::string indentation(int depth) { return std::string(size_t(depth) * 4, ' '); }

// Declared ahead because statements and blocks print each other recursively.
void print_block(const std::vector<statement> &block, int depth, bool hlsl, std::string &out);

void print_statement(const statement &line, int depth, bool hlsl, std::string &out) {
    out += indentation(depth);
    size_t next_expression = 0, next_block = 0;
    // Placeholders are filled strictly from left to right. Once the expressions or blocks run out,
    // a further '$' or '@' is copied as an ordinary character.
    for (char c : hlsl && !line.hlsl_pattern.empty() ? line.hlsl_pattern : line.pattern) {
        if (c == '$' && next_expression < line.expressions.size()) {
            out += print(line.expressions[next_expression++]);
        } else if (c == '@' && next_block < line.blocks.size()) {
            out += "{\n";
            // The nested block is printed one level deeper, while its closing brace returns to the
            // depth of the statement that owns it.
            print_block(line.blocks[next_block++], depth + 1, hlsl, out);
            out += indentation(depth) + "}";
        } else {
            out += c;
        }
    }
    out += "\n";
}

void print_block(const std::vector<statement> &block, int depth, bool hlsl, std::string &out) {
    for (const statement &line : block)
        print_statement(line, depth, hlsl, out);
}

// The declaration of a name of the type: arrays put their length after the name.
std::string declaration(const shader_program &program, const value_type &type, const std::string &name, bool hlsl) {
    // HLSL stores matrices by columns unless told otherwise, but component_offsets places each row
    // in its own 16 bytes, so the keyword keeps the values from being read transposed. Arrays of
    // matrices get it too, since matrix() ignores the length.
    std::string text = hlsl && type.matrix() ? "row_major " : "";
    text += type_name(program, type.element()) + " " + name;
    if (type.length != 0)
        text += "[" + std::to_string(type.length) + "]";
    return text;
}

std::string struct_text(const shader_program &program, bool hlsl) {
    std::string out;
    for (const struct_definition &definition : program.structs) {
        out += "struct " + definition.name + "\n{\n";
        for (const member &field : definition.members)
            out += "    " + declaration(program, field.type, field.name, hlsl) + ";\n";
        out += "};\n";
    }
    return out;
}

std::string shared_text(const shader_program &program, bool hlsl) {
    std::string out;
    // Globals come before the functions because a function body can only name what is declared
    // above it.
    print_block(program.globals, 0, hlsl, out);
    for (const function_definition &function : program.functions) {
        out += function.signature + "\n{\n";
        print_block(function.body, 1, hlsl, out);
        out += "}\n";
    }
    return out;
}

// Indexed by the 32-bit word within a 16-byte row, so the index must stay between 0 and 3.
const char *const component_letters = "xyzw";

} // namespace

value_type value_type::element() const {
    value_type type = *this;
    type.length = 0;
    return type;
}

value_type make_type(scalar base, uint8_t rows, uint8_t cols) {
    value_type type;
    type.base = base;
    type.rows = rows;
    type.cols = cols;
    return type;
}

std::string type_name(const shader_program &program, const value_type &type) {
    // A struct index takes precedence over the base kind and the shape. The array length is not
    // part of the name; declaration() adds it after the variable.
    if (type.structure >= 0)
        return program.structs[size_t(type.structure)].name;
    std::string name = base_name(type.base);
    if (type.matrix())
        return name + std::to_string(type.rows) + "x" + std::to_string(type.cols);
    if (type.rows > 1)
        name += std::to_string(type.rows);
    return name;
}

std::string zero_text(const value_type &type) {
    const char *zero = type.base == scalar::boolean            ? "false"
                       : type.base == scalar::integer          ? "0"
                       : type.base == scalar::unsigned_integer ? "0u"
                                                               : "0.0";
    if (type.rows == 1 && type.cols == 1)
        return zero;
    // An empty program is enough because a numeric type never looks up a struct; a struct type
    // must not be passed here. A float2 gives "float2(0.0, 0.0)".
    std::string text = type_name(shader_program{}, type) + "(";
    for (uint32_t i = 0; i < type.components(); ++i)
        text += std::string(i == 0 ? "" : ", ") + zero;
    return text + ")";
}

// Operand text is appended without being scanned again, so a '$' inside an operand cannot use up
// the operands of the outer expression. No parentheses are added, so a pattern has to bring those
// it needs.
std::string print(const expression &value) {
    std::string out;
    size_t next = 0;
    for (char c : value.pattern) {
        if (c == '$' && next < value.operands.size())
            out += print(value.operands[next++]);
        else
            out += c;
    }
    return out;
}

std::string effect_text(const shader_program &program) {
    std::string out = struct_text(program, false);
    for (const uniform_variable &uniform : program.uniforms)
        out += "uniform " + declaration(program, uniform.type, uniform.name, false) + ";\n";
    out += shared_text(program, false);
    out += "float4 PS(float4 pos : SV_POSITION) : SV_TARGET\n{\n";
    print_block(program.main_body, 1, false, out);
    out += "}\n"
           "void VS(uint id : SV_VERTEXID, out float4 position : SV_POSITION)\n"
           "{\n"
           "    position = float4(id == 2 ? 3.0 : -1.0, id == 1 ? 3.0 : -1.0, 0.0, 1.0);\n"
           "}\n"
           "technique T { pass { VertexShader = VS; PixelShader = PS; } }\n";
    return out;
}

std::string hlsl_text(const shader_program &program) {
    std::string out = struct_text(program, true);
    if (!program.uniforms.empty()) {
        out += "[[vk::binding(0, 0)]] cbuffer Globals : register(b0)\n{\n";
        for (const uniform_variable &uniform : program.uniforms) {
            // An offset of 24 gives row 24 / 16 = 1 and word (24 % 16) / 4 = 2, printed as c1.z.
            // Matrices, arrays and structs start on a row boundary, so they need no letter.
            std::string place = "c" + std::to_string(uniform.offset / 16);
            if (uniform.type.numeric() && !uniform.type.matrix())
                place += std::string(".") + component_letters[(uniform.offset % 16) / 4];
            out += "    " + declaration(program, uniform.type, uniform.name, true) + " : packoffset(" + place + ");\n";
        }
        out += "};\n";
    }
    out += shared_text(program, true);
    out += "float4 main(float4 pos : SV_Position) : SV_Target\n{\n";
    print_block(program.hlsl_main_body.empty() ? program.main_body : program.hlsl_main_body, 1, true, out);
    out += "}\n";
    return out;
}

block_layout layout_of(const shader_program &program, const value_type &type) {
    // Every element takes a full stride, the last one included, so float[3] occupies 48 bytes. The
    // recursion through array_stride ends because the element type has length zero.
    if (type.length != 0)
        return {uint32_t(type.length) * array_stride(program, type), 16};
    if (type.structure >= 0) {
        uint32_t end = 0;
        for (const member &field : program.structs[size_t(type.structure)].members) {
            const block_layout layout = layout_of(program, field.type);
            // Each member is aligned before its size is added. A float followed by a float3 puts
            // the second at 16 and ends at 28, which the return rounds up to 32.
            end = round_up(end, layout.alignment) + layout.size;
        }
        return {round_up(end, 16), 16};
    }
    if (type.matrix())
        return {type.rows * 16u, 16};
    // A float3 is aligned to 16 but is only 12 bytes long, so a following float can take the last
    // word of the same row.
    return {type.rows * 4u, type.rows == 1 ? 4u : type.rows == 2 ? 8u : 16u};
}

uint32_t array_stride(const shader_program &program, const value_type &type) {
    return round_up(layout_of(program, type.element()).size, 16);
}

// Walks the type in the same order as component_offsets, because add_uniform pairs the two lists
// by index.
std::vector<scalar> component_kinds(const shader_program &program, const value_type &type) {
    std::vector<scalar> kinds;
    if (type.length != 0) {
        for (uint32_t e = 0; e < type.length; ++e) {
            const std::vector<scalar> element = component_kinds(program, type.element());
            kinds.insert(kinds.end(), element.begin(), element.end());
        }
    } else if (type.structure >= 0) {
        for (const member &field : program.structs[size_t(type.structure)].members) {
            const std::vector<scalar> part = component_kinds(program, field.type);
            kinds.insert(kinds.end(), part.begin(), part.end());
        }
    } else {
        kinds.assign(type.components(), type.base);
    }
    return kinds;
}

void add_uniform(shader_program &program, const std::string &name, const value_type &type,
                 const std::vector<double> &values) {
    uint32_t end = 0;
    if (!program.uniforms.empty()) {
        const uniform_variable &last = program.uniforms.back();
        end = last.offset + layout_of(program, last.type).size;
    }
    const block_layout layout = layout_of(program, type);
    // With a single float already in the block, end is 4, so a float3 goes to 16 while another
    // float would go to 4.
    uniform_variable uniform{name, type, round_up(end, layout.alignment)};
    end = uniform.offset + layout.size;
    // The block grows in whole 16-byte rows: an end of 28 gives 43 / 16 * 4 = 8 words. Earlier
    // words are kept, and new ones start at zero, padding included.
    program.uniform_words.resize((end + 15) / 16 * 4, 0);
    const std::vector<uint32_t> offsets = component_offsets(program, type, uniform.offset);
    const std::vector<scalar> kinds = component_kinds(program, type);
    // Components without a value keep their zero, and surplus values are ignored.
    for (size_t i = 0; i < offsets.size() && i < values.size(); ++i) {
        uint32_t word = 0;
        if (kinds[i] == scalar::floating) {
            const float value = float(values[i]);
            std::memcpy(&word, &value, 4);
        } else if (kinds[i] == scalar::boolean) {
            word = values[i] != 0 ? 1 : 0;
        } else {
            // Going through a signed 64-bit integer makes -1 wrap to 0xFFFFFFFF; converting a
            // negative double straight to an unsigned type is undefined.
            word = uint32_t(int64_t(values[i]));
        }
        program.uniform_words[offsets[i] / 4] = word;
    }
    program.uniforms.push_back(uniform);
}

// Runs both packing rules side by side and stops at the first member whose offsets differ. A float
// followed by a float2 fails, with 8 against 4, while a float3 followed by a float passes, both at
// 12.
bool packs_alike_in_hlsl(const shader_program &program, const struct_definition &definition) {
    uint32_t ours = 0, theirs = 0;
    for (const member &field : definition.members) {
        const block_layout layout = layout_of(program, field.type);
        ours = round_up(ours, layout.alignment);
        const bool in_one_row = field.type.numeric() && !field.type.matrix() && theirs % 16 + layout.size <= 16;
        theirs = in_one_row ? theirs : round_up(theirs, 16);
        if (ours != theirs)
            return false;
        ours += layout.size;
        theirs += layout.size;
    }
    return true;
}

std::vector<uint32_t> component_offsets(const shader_program &program, const value_type &type, uint32_t offset) {
    std::vector<uint32_t> offsets;
    if (type.length != 0) {
        const uint32_t stride = array_stride(program, type);
        for (uint32_t e = 0; e < type.length; ++e) {
            const std::vector<uint32_t> element = component_offsets(program, type.element(), offset + e * stride);
            offsets.insert(offsets.end(), element.begin(), element.end());
        }
    } else if (type.structure >= 0) {
        uint32_t at = offset;
        for (const member &field : program.structs[size_t(type.structure)].members) {
            const block_layout layout = layout_of(program, field.type);
            // Alignment is measured from the start of the struct, as in layout_of, so the member
            // offsets agree with the size computed there.
            at = round_up(at - offset, layout.alignment) + offset;
            const std::vector<uint32_t> part = component_offsets(program, field.type, at);
            offsets.insert(offsets.end(), part.begin(), part.end());
            at += layout.size;
        }
    } else {
        // A float2x2 at offset 32 gives 32, 36, 48 and 52, whereas a float2 there gives 32 and 36.
        for (uint32_t r = 0; r < type.rows; ++r)
            for (uint32_t c = 0; c < type.cols; ++c)
                offsets.push_back(type.matrix() ? offset + 16 * r + 4 * c : offset + 4 * r);
    }
    return offsets;
}

} // namespace differential
