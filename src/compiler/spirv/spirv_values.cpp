#include "compiler/spirv/codegen_spirv.hpp"
#include "spirv.hpp"

namespace fxlang {

namespace {

constexpr uint32_t uniform_member_bits = 0xF0000000;

bool index_step(const access_step &step) {
    return step.kind == access_step::member || step.kind == access_step::dynamic_index ||
           step.kind == access_step::constant_index;
}

// A matrix of one row is a plain vector in SPIR-V: indexing its row selects the whole value.
bool one_row_matrix(const fx_type &type) { return type.numeric_base() && type.rows == 1 && type.cols >= 2; }

bool floating_kind(const fx_type &type) { return type.floating_base(); }

bool signed_kind(const fx_type &type) {
    return type.base == fx_type::t_min16int || type.base == fx_type::t_int ||
           (type.base >= fx_type::t_sampler1d_int && type.base <= fx_type::t_sampler3d_int) ||
           (type.base >= fx_type::t_storage1d_int && type.base <= fx_type::t_storage3d_int);
}

bool min16_kind(uint32_t base) {
    return base == fx_type::t_min16int || base == fx_type::t_min16uint || base == fx_type::t_min16float;
}

uint32_t swizzle_count(const access_step &step) {
    uint32_t count = 0;
    while (count < 4 && step.swizzle[count] >= 0)
        ++count;
    return count;
}

fx_type row_type_of(const fx_type &type) { return make_type(type.base, type.cols, 1); }

} // namespace

uint32_t codegen_spirv::access_chain_index(const access_step &step) {
    return step.kind == access_step::dynamic_index ? step.index : make_uint_constant(step.index);
}

uint32_t codegen_spirv::copy_uniform_array(const fx_type &type, uint32_t value) {
    // Block arrays (integer matrices among them) carry an explicit stride and so are a type
    // of their own; rebuild the value element by element as the plain type that the rest of
    // the code uses.
    fx_type element = type.array() ? type : row_type_of(type);
    element.array_length = 0;
    const uint32_t count = type.array() ? static_cast<uint32_t>(type.array_length) : type.rows;
    const uint32_t element_stride = uniform_stride(element);
    std::vector<uint32_t> elements;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t copy = add_block_instruction(spv::OpCompositeExtract,
                                              lower_type(element, false, spv::StorageClassUniform, 0, element_stride))
                            .add_word(value)
                            .add_word(i)
                            .result;
        if (element_stride != 0)
            copy = copy_uniform_array(element, copy);
        elements.push_back(copy);
    }
    spirv_instruction &array = add_block_instruction(spv::OpCompositeConstruct, lower_type(type));
    array.operands = elements;
    return array.result;
}

uint32_t codegen_spirv::load_value(const fx_expression &expression, bool) {
    if (expression.is_constant)
        return add_constant(expression.type, expression.constant, false);

    uint32_t result = expression.base;
    fx_type type = expression.type;
    const std::vector<access_step> &chain = expression.chain;
    if (expression.is_lvalue || !chain.empty())
        add_line(expression.position);

    size_t next = 0;
    if (expression.is_lvalue && !spec_constant_ids.count(expression.base)) {
        if (!chain.empty())
            type = chain[0].from;
        variable_class storage = class_of(expression.base);
        const bool uniform = expression.base >= 0x10000000;
        uint32_t chain_base = expression.base;
        std::vector<uint32_t> indices;
        if (uniform) {
            storage = {spv::StorageClassUniform, spv::ImageFormatUnknown};
            chain_base = uniform_variable;
            indices.push_back(make_uint_constant(expression.base ^ uniform_member_bits));
        }
        const bool leading_steps = !chain.empty() && index_step(chain[0]);
        if (leading_steps) {
            if (one_row_matrix(chain[0].from))
                next = 1;
            for (; next < chain.size() && index_step(chain[next]); ++next)
                indices.push_back(access_chain_index(chain[next]));
            type = chain[next - 1].to;
        }

        const bool bool_uniform = uniform && type.base == fx_type::t_bool;
        fx_type access_type = type;
        if (bool_uniform)
            access_type.base = fx_type::t_uint;
        const uint32_t stride = uniform ? uniform_stride(access_type) : 0;
        if (uniform || leading_steps) {
            spirv_instruction &access = add_block_instruction(
                spv::OpAccessChain, lower_type(access_type, true, storage.storage, storage.format, stride));
            access.add_word(chain_base);
            for (uint32_t index : indices)
                access.add_word(index);
            result = access.result;
        }
        result = add_block_instruction(spv::OpLoad, lower_type(access_type, false, storage.storage, storage.format, stride))
                     .add_word(result)
                     .result;
        if (stride != 0)
            result = copy_uniform_array(access_type, result);
        if (bool_uniform && type.matrix_shaped() && type.rows >= 2 && !type.array()) {
            access_step to_bool;
            to_bool.from = access_type;
            to_bool.to = type;
            result = convert_value(to_bool, result);
        } else if (bool_uniform) {
            fx_type zero_type = access_type;
            result = add_block_instruction(spv::OpINotEqual, lower_type(type))
                         .add_word(result)
                         .add_word(make_filled_constant(zero_type, 0))
                         .result;
        }
    }

    for (; next < chain.size(); ++next)
        result = apply_step(chain[next], result);
    return result;
}

uint32_t codegen_spirv::apply_step(const access_step &step, uint32_t value) {
    switch (step.kind) {
    case access_step::member:
    case access_step::constant_index:
        if (one_row_matrix(step.from))
            return value;
        return add_block_instruction(spv::OpCompositeExtract, lower_type(step.to))
            .add_word(value)
            .add_word(step.index)
            .result;
    case access_step::dynamic_index:
        if (one_row_matrix(step.from))
            return value;
        return add_block_instruction(spv::OpVectorExtractDynamic, lower_type(step.to))
            .add_word(value)
            .add_word(step.index)
            .result;
    case access_step::vector_swizzle: {
        if (!step.from.vector_shaped()) {
            if (step.to.rows == 1)
                return value;
            spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(step.to));
            for (uint32_t i = 0; i < step.to.rows; ++i)
                construct.add_word(value);
            return construct.result;
        }
        spirv_instruction &shuffle = add_block_instruction(spv::OpVectorShuffle, lower_type(step.to));
        shuffle.add_word(value).add_word(value);
        for (uint32_t i = 0; i < swizzle_count(step); ++i)
            shuffle.add_word(static_cast<uint32_t>(step.swizzle[i]));
        return shuffle.result;
    }
    case access_step::matrix_swizzle: {
        const uint32_t count = swizzle_count(step);
        if (count == 1)
            return extract_matrix_component(step.from, value, step.swizzle[0], lower_type(step.to));
        const uint32_t scalar = lower_type(make_type(step.to.base));
        std::vector<uint32_t> components;
        for (uint32_t i = 0; i < count; ++i)
            components.push_back(extract_matrix_component(step.from, value, step.swizzle[i], scalar));
        spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(step.to));
        construct.operands = components;
        return construct.result;
    }
    case access_step::conversion:
        return convert_value(step, value);
    }
    return value;
}

uint32_t codegen_spirv::extract_matrix_component(const fx_type &matrix, uint32_t value, int8_t component,
                                                 uint32_t result_type) {
    spirv_instruction &extract = add_block_instruction(spv::OpCompositeExtract, result_type);
    extract.add_word(value);
    if (matrix.rows >= 2)
        extract.add_word(static_cast<uint32_t>(component / 4));
    extract.add_word(static_cast<uint32_t>(component % 4));
    return extract.result;
}

uint32_t codegen_spirv::convert_value(const access_step &step, uint32_t value) {
    fx_type from = step.from;
    const fx_type &to = step.to;

    if (from.single_component() && !to.single_component() && !to.array()) {
        fx_expression copy;
        copy.make_rvalue(source_position{}, value, from);
        fx_type spread = to;
        spread.base = from.base;
        spread.qualifiers = 0;
        value = build_composite(source_position{}, spread, std::vector<fx_expression>(to.rows * to.cols, copy));
        from = spread;
    } else if (from.vector_shaped() && to.matrix_shaped()) {
        // Taken component by component in the source's own kind; the kind changes after.
        fx_type shaped = to;
        shaped.base = from.base;
        std::vector<fx_expression> components(to.rows * to.cols);
        for (uint32_t k = 0; k < components.size(); ++k) {
            const uint32_t component = add_block_instruction(spv::OpCompositeExtract, lower_type(make_type(from.base)))
                                           .add_word(value)
                                           .add_word(k)
                                           .result;
            components[k].make_rvalue(source_position{}, component, make_type(from.base));
        }
        value = build_composite(source_position{}, shaped, components);
        from = shaped;
    }

    if (from.matrix_shaped() && from.rows >= 2 && from.base != to.base) {
        // Conversion instructions take scalars and vectors only: convert row by row.
        std::vector<uint32_t> rows;
        for (uint32_t r = 0; r < from.rows; ++r) {
            access_step row_step = step;
            row_step.from = row_type_of(from);
            row_step.to = row_type_of(to);
            const uint32_t row = add_block_instruction(spv::OpCompositeExtract, lower_type(row_step.from))
                                     .add_word(value)
                                     .add_word(r)
                                     .result;
            rows.push_back(change_base(row_step.from, row_step.to, row));
        }
        spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(to));
        construct.operands = rows;
        return construct.result;
    }
    return change_base(from, to, value);
}

uint32_t codegen_spirv::change_base(const fx_type &from, const fx_type &to, uint32_t value) {
    const auto width = [&](uint32_t base) { return enable_16bit_types && min16_kind(base) ? 16u : 32u; };
    const auto lowered_base = [&](uint32_t base) {
        if (enable_16bit_types)
            return base;
        return base == fx_type::t_min16int ? uint32_t(fx_type::t_int)
               : base == fx_type::t_min16uint ? uint32_t(fx_type::t_uint)
               : base == fx_type::t_min16float ? uint32_t(fx_type::t_float)
                                               : base;
    };
    // The same SPIR-V type on both sides needs no instruction at all.
    if (lowered_base(from.base) == lowered_base(to.base))
        return value;

    const uint32_t result_type = lower_type(to);
    uint32_t opcode = spv::OpNop;
    if (from.base == fx_type::t_bool) {
        return add_block_instruction(spv::OpSelect, result_type)
            .add_word(value)
            .add_word(make_filled_constant(to, 1))
            .add_word(make_filled_constant(to, 0))
            .result;
    }
    if (to.base == fx_type::t_bool) {
        return add_block_instruction(floating_kind(from) ? spv::OpFOrdNotEqual : spv::OpINotEqual, result_type)
            .add_word(value)
            .add_word(make_filled_constant(from, 0))
            .result;
    }
    const bool same_width = width(from.base) == width(to.base);
    if (to.base == fx_type::t_min16uint || to.base == fx_type::t_uint) {
        opcode = floating_kind(from) ? spv::OpConvertFToU : same_width ? spv::OpBitcast : spv::OpUConvert;
    } else if (to.base == fx_type::t_min16float || to.base == fx_type::t_float) {
        opcode = floating_kind(from) ? spv::OpFConvert : signed_kind(from) ? spv::OpConvertSToF : spv::OpConvertUToF;
    } else if (to.base == fx_type::t_min16int || to.base == fx_type::t_int) {
        opcode = floating_kind(from) ? spv::OpConvertFToS : same_width ? spv::OpBitcast : spv::OpSConvert;
    }
    if (opcode == spv::OpNop)
        return value;
    return add_block_instruction(opcode, result_type).add_word(value).result;
}

uint32_t codegen_spirv::pointer_to_chain(const fx_expression &expression, uint64_t &consumed) {
    consumed = 0;
    const std::vector<access_step> &chain = expression.chain;
    if (chain.empty() || !index_step(chain[0]))
        return expression.base;

    const variable_class storage = class_of(expression.base);
    std::vector<uint32_t> indices;
    if (one_row_matrix(chain[0].from))
        consumed = 1;
    for (; consumed < chain.size() && index_step(chain[consumed]); ++consumed)
        indices.push_back(access_chain_index(chain[consumed]));

    spirv_instruction &access = add_block_instruction(
        spv::OpAccessChain, lower_type(chain[consumed - 1].to, true, storage.storage, storage.format));
    access.add_word(expression.base);
    for (uint32_t index : indices)
        access.add_word(index);
    return access.result;
}

void codegen_spirv::store_value(const fx_expression &expression, uint32_t value) {
    add_line(expression.position);
    uint64_t consumed = 0;
    const uint32_t pointer = pointer_to_chain(expression, consumed);
    const std::vector<access_step> &chain = expression.chain;
    const fx_type target = chain.empty() ? expression.type : consumed != 0 ? chain[consumed - 1].to : chain[0].from;
    const uint32_t target_type = lower_type(target);

    for (size_t i = consumed; i < chain.size(); ++i) {
        const access_step &step = chain[i];
        if (step.kind == access_step::vector_swizzle) {
            const uint32_t loaded = add_block_instruction(spv::OpLoad, target_type).add_word(pointer).result;
            spirv_instruction &shuffle = add_block_instruction(spv::OpVectorShuffle, target_type);
            shuffle.add_word(loaded).add_word(value);
            for (uint32_t k = 0; k < target.rows; ++k) {
                uint32_t selector = k;
                for (uint32_t j = 0; j < swizzle_count(step); ++j)
                    if (step.swizzle[j] == static_cast<int8_t>(k))
                        selector = target.rows + j;
                shuffle.add_word(selector);
            }
            value = shuffle.result;
        } else if (step.kind == access_step::matrix_swizzle) {
            uint32_t matrix = add_block_instruction(spv::OpLoad, target_type).add_word(pointer).result;
            const uint32_t count = swizzle_count(step);
            for (uint32_t j = 0; j < count; ++j) {
                uint32_t component = value;
                if (count > 1) {
                    component = add_block_instruction(spv::OpCompositeExtract, lower_type(make_type(step.to.base)))
                                    .add_word(value)
                                    .add_word(j)
                                    .result;
                }
                spirv_instruction &insert = add_block_instruction(spv::OpCompositeInsert, target_type);
                insert.add_word(component).add_word(matrix);
                if (step.from.rows >= 2)
                    insert.add_word(static_cast<uint32_t>(step.swizzle[j] / 4));
                insert.add_word(static_cast<uint32_t>(step.swizzle[j] % 4));
                matrix = insert.result;
            }
            value = matrix;
        }
    }
    add_block_instruction(spv::OpStore).add_word(pointer).add_word(value);
}

codegen_spirv::variable_class codegen_spirv::class_of(uint32_t id) const {
    const auto found = variable_classes.find(id);
    if (found == variable_classes.end())
        return {spv::StorageClassFunction, spv::ImageFormatUnknown};
    return found->second;
}

void codegen_spirv::decorate_result(const fx_type &type, uint32_t id) {
    if (type.has_qualifiers(fx_type::q_precise))
        add_decoration(id, spv::DecorationNoContraction);
    if (!enable_16bit_types && min16_kind(type.base))
        add_decoration(id, spv::DecorationRelaxedPrecision);
}

uint32_t codegen_spirv::apply_unary(const source_position &position, token_kind op, const fx_type &type,
                                    uint32_t value) {
    uint32_t opcode = spv::OpNop;
    switch (static_cast<uint32_t>(op)) {
    case '!': opcode = spv::OpLogicalNot; break;
    case '-': opcode = floating_kind(type) ? spv::OpFNegate : spv::OpSNegate; break;
    case '~': opcode = spv::OpNot; break;
    default: return 0;
    }
    add_line(position);
    if (!(type.matrix_shaped() && type.rows >= 2)) {
        const uint32_t result = add_block_instruction(opcode, lower_type(type)).add_word(value).result;
        if (type.has_qualifiers(fx_type::q_precise))
            add_decoration(result, spv::DecorationNoContraction);
        return result;
    }

    // Negation takes no matrices either: negate row by row.
    const uint32_t row_type = lower_type(row_type_of(type));
    std::vector<uint32_t> rows;
    for (uint32_t r = 0; r < type.rows; ++r) {
        const uint32_t row = add_block_instruction(spv::OpCompositeExtract, row_type).add_word(value).add_word(r).result;
        rows.push_back(add_block_instruction(opcode, row_type).add_word(row).result);
        if (type.has_qualifiers(fx_type::q_precise))
            add_decoration(rows.back(), spv::DecorationNoContraction);
    }
    spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(type));
    construct.operands = rows;
    return construct.result;
}

namespace {

enum kind_class { floating_class, signed_class, unsigned_class, bool_class };

struct binary_instruction {
    uint32_t tokens[3];
    uint32_t opcodes[4]; // by kind class
};

// Compound assignments and increments share their operator's instruction.
constexpr binary_instruction binary_instructions[] = {
    {{'+', 261, 262}, {spv::OpFAdd, spv::OpIAdd, spv::OpIAdd, spv::OpIAdd}},
    {{'-', 263, 264}, {spv::OpFSub, spv::OpISub, spv::OpISub, spv::OpISub}},
    {{'*', 260, 0}, {spv::OpFMul, spv::OpIMul, spv::OpIMul, spv::OpIMul}},
    {{'/', 267, 0}, {spv::OpFDiv, spv::OpSDiv, spv::OpUDiv, spv::OpUDiv}},
    {{'%', 257, 0}, {spv::OpFRem, spv::OpSRem, spv::OpUMod, spv::OpUMod}},
    {{274, 273, 0},
     {spv::OpShiftRightArithmetic, spv::OpShiftRightArithmetic, spv::OpShiftRightLogical, spv::OpShiftRightLogical}},
    {{'<', 0, 0}, {spv::OpFOrdLessThan, spv::OpSLessThan, spv::OpULessThan, spv::OpULessThan}},
    {{'>', 0, 0}, {spv::OpFOrdGreaterThan, spv::OpSGreaterThan, spv::OpUGreaterThan, spv::OpUGreaterThan}},
    {{271, 0, 0}, {spv::OpFOrdLessThanEqual, spv::OpSLessThanEqual, spv::OpULessThanEqual, spv::OpULessThanEqual}},
    {{275, 0, 0},
     {spv::OpFOrdGreaterThanEqual, spv::OpSGreaterThanEqual, spv::OpUGreaterThanEqual, spv::OpUGreaterThanEqual}},
    {{272, 0, 0}, {spv::OpFOrdEqual, spv::OpIEqual, spv::OpIEqual, spv::OpLogicalEqual}},
    {{256, 0, 0}, {spv::OpFOrdNotEqual, spv::OpINotEqual, spv::OpINotEqual, spv::OpLogicalNotEqual}},
    {{'&', 259, 0}, {spv::OpBitwiseAnd, spv::OpBitwiseAnd, spv::OpBitwiseAnd, spv::OpBitwiseAnd}},
    {{'|', 277, 0}, {spv::OpBitwiseOr, spv::OpBitwiseOr, spv::OpBitwiseOr, spv::OpBitwiseOr}},
    {{'^', 276, 0}, {spv::OpBitwiseXor, spv::OpBitwiseXor, spv::OpBitwiseXor, spv::OpBitwiseXor}},
    {{270, 269, 0}, {spv::OpShiftLeftLogical, spv::OpShiftLeftLogical, spv::OpShiftLeftLogical, spv::OpShiftLeftLogical}},
    {{258, 0, 0}, {spv::OpLogicalAnd, spv::OpLogicalAnd, spv::OpLogicalAnd, spv::OpLogicalAnd}},
    {{278, 0, 0}, {spv::OpLogicalOr, spv::OpLogicalOr, spv::OpLogicalOr, spv::OpLogicalOr}},
};

uint32_t binary_opcode(uint32_t token, const fx_type &operand_type) {
    const kind_class kind = operand_type.base == fx_type::t_bool ? bool_class
                            : floating_kind(operand_type)       ? floating_class
                            : signed_kind(operand_type)         ? signed_class
                                                                : unsigned_class;
    for (const binary_instruction &entry : binary_instructions)
        for (uint32_t candidate : entry.tokens)
            if (candidate != 0 && candidate == token)
                return entry.opcodes[kind];
    return spv::OpNop;
}

} // namespace

uint32_t codegen_spirv::apply_binary(const source_position &position, token_kind op, const fx_type &result_type,
                                     const fx_type &operand_type, uint32_t left, uint32_t right) {
    const uint32_t opcode = binary_opcode(static_cast<uint32_t>(op), operand_type);
    if (opcode == spv::OpNop)
        return 0;
    add_line(position);

    if (!(operand_type.matrix_shaped() && operand_type.rows >= 2)) {
        const uint32_t result =
            add_block_instruction(opcode, lower_type(result_type)).add_word(left).add_word(right).result;
        decorate_result(result_type, result);
        return result;
    }

    // Arithmetic instructions take no matrices: combine row by row.
    const uint32_t operand_row = lower_type(row_type_of(operand_type));
    const uint32_t result_row = lower_type(row_type_of(result_type));
    std::vector<uint32_t> rows;
    for (uint32_t r = 0; r < operand_type.rows; ++r) {
        const uint32_t l = add_block_instruction(spv::OpCompositeExtract, operand_row).add_word(left).add_word(r).result;
        const uint32_t o = add_block_instruction(spv::OpCompositeExtract, operand_row).add_word(right).add_word(r).result;
        const uint32_t row = add_block_instruction(opcode, result_row).add_word(l).add_word(o).result;
        decorate_result(result_type, row);
        rows.push_back(row);
    }
    spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(result_type));
    construct.operands = rows;
    return construct.result;
}

uint32_t codegen_spirv::apply_ternary(const source_position &position, token_kind op, const fx_type &type,
                                      uint32_t condition, uint32_t true_value, uint32_t false_value) {
    if (static_cast<uint32_t>(op) != '?')
        return 0;
    add_line(position);
    if (!type.matrix_shaped())
        return add_block_instruction(spv::OpSelect, lower_type(type))
            .add_word(condition)
            .add_word(true_value)
            .add_word(false_value)
            .result;

    // Selection takes no matrices, and a condition as wide as the value: one condition per
    // row, spread over the row's columns.
    const fx_type row = row_type_of(type);
    const uint32_t row_type = lower_type(row);
    const uint32_t bool_row_type = lower_type(make_type(fx_type::t_bool, type.cols));
    const auto select_row = [&](uint32_t row_condition, uint32_t on_true, uint32_t on_false) {
        spirv_instruction &spread = add_block_instruction(spv::OpCompositeConstruct, bool_row_type);
        for (uint32_t c = 0; c < type.cols; ++c)
            spread.add_word(row_condition);
        return add_block_instruction(spv::OpSelect, row_type)
            .add_word(spread.result)
            .add_word(on_true)
            .add_word(on_false)
            .result;
    };
    if (type.rows == 1)
        return select_row(condition, true_value, false_value);
    const uint32_t bool_type = lower_type(make_type(fx_type::t_bool));
    std::vector<uint32_t> rows;
    for (uint32_t r = 0; r < type.rows; ++r) {
        const uint32_t row_condition =
            add_block_instruction(spv::OpCompositeExtract, bool_type).add_word(condition).add_word(r).result;
        const uint32_t on_true =
            add_block_instruction(spv::OpCompositeExtract, row_type).add_word(true_value).add_word(r).result;
        const uint32_t on_false =
            add_block_instruction(spv::OpCompositeExtract, row_type).add_word(false_value).add_word(r).result;
        rows.push_back(select_row(row_condition, on_true, on_false));
    }
    spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(type));
    construct.operands = rows;
    return construct.result;
}

uint32_t codegen_spirv::build_composite(const source_position &position, const fx_type &type,
                                        const std::vector<fx_expression> &arguments) {
    add_line(position);
    std::vector<uint32_t> ids;
    if (type.matrix_shaped() && type.rows >= 2) {
        const uint32_t row_type = lower_type(row_type_of(type));
        for (size_t i = 0; i < arguments.size(); i += type.cols) {
            spirv_instruction &row = add_block_instruction(spv::OpCompositeConstruct, row_type);
            for (size_t c = i; c < i + type.cols && c < arguments.size(); ++c)
                row.add_word(arguments[c].base);
            ids.push_back(row.result);
        }
    } else {
        for (const fx_expression &argument : arguments)
            ids.push_back(argument.base);
    }
    spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(type));
    construct.operands = ids;
    return construct.result;
}

uint32_t codegen_spirv::call_function(const source_position &position, uint32_t function, const fx_type &result_type,
                                      const std::vector<fx_expression> &arguments) {
    add_line(position);
    spirv_instruction &call = add_block_instruction(spv::OpFunctionCall, lower_type(result_type));
    call.add_word(function);
    for (const fx_expression &argument : arguments)
        call.add_word(argument.base);
    return call.result;
}

} // namespace fxlang
