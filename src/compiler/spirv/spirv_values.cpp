/*
 * Turns shader expressions into SPIR-V instructions that load, convert, compute and store values,
 * passing results on as ids. An expression is a base id and a chain of access steps: leading index
 * steps become one pointer access, and the remaining steps work on the loaded value or, in a
 * store, pick the components to write. Many SPIR-V instructions take no matrices or arrays, so
 * such values are split into rows or elements, handled one by one and joined again. Matrix
 * swizzles number their components row * 4 + column, whatever the column count.
 */
#include "compiler/spirv/codegen_spirv.hpp"
#include "spirv.hpp"

namespace fxlang {

namespace {

// Marks the number of a uniform member; load_value removes it by XOR to get the member's index:
// 0xF0000003 gives 3. All four top bits have to be set, or the XOR would leave some in the index.
constexpr uint32_t uniform_member_bits = 0xF0000000;

bool index_step(const access_step &step)
{
    return step.kind == access_step::member || step.kind == access_step::dynamic_index ||
           step.kind == access_step::constant_index;
}

// A matrix of one row is a plain vector in SPIR-V: indexing its row selects the whole value.
bool one_row_matrix(const fx_type &type)
{
    return type.numeric_base() && type.rows == 1 && type.cols >= 2;
}

bool floating_kind(const fx_type &type)
{
    return type.floating_base();
}

bool signed_kind(const fx_type &type)
{
    return type.base == fx_type::t_min16int || type.base == fx_type::t_int ||
           (type.base >= fx_type::t_sampler1d_int && type.base <= fx_type::t_sampler3d_int) ||
           (type.base >= fx_type::t_storage1d_int && type.base <= fx_type::t_storage3d_int);
}

bool min16_kind(uint32_t base)
{
    return base == fx_type::t_min16int || base == fx_type::t_min16uint || base == fx_type::t_min16float;
}

// A negative entry ends the swizzle, and four is the most it holds: {2, 0, -1, -1} counts as 2.
uint32_t swizzle_count(const access_step &step)
{
    uint32_t count = 0;
    while (count < 4 && step.swizzle[count] >= 0) ++count;
    return count;
}

// A row is a vector with as many components as the matrix has columns, and vectors keep that
// number in rows: the row of a 2x3 matrix has rows 3 and cols 1.
fx_type row_type_of(const fx_type &type)
{
    return make_type(type.base, type.cols, 1);
}

} // namespace

// OpAccessChain takes its indexes as ids, so a literal index becomes a uint constant, while a
// dynamic index already is an id. OpCompositeExtract takes the literal itself, so the two forms
// can't be swapped.
uint32_t codegen_spirv::access_chain_index(const access_step &step)
{
    return step.kind == access_step::dynamic_index ? step.index : make_uint_constant(step.index);
}

// Gives the id of the expression's value. A constant becomes a constant id without a look at the
// chain. An lvalue is read from memory, with its leading index steps followed by pointer. The
// steps still left, or the whole chain of an rvalue, are then applied to the value in order. The
// second parameter is ignored.
uint32_t codegen_spirv::load_value(const fx_expression &expression, bool)
{
    if (expression.is_constant) {
        const uint32_t id = add_constant(expression.type, expression.constant, false);
        if (expression.type.array()) origins.try_emplace(id, expression.position);
        return id;
    }

    uint32_t result = expression.base;
    fx_type type = expression.type;
    const std::vector<access_step> &chain = expression.chain;
    if (expression.is_lvalue || !chain.empty()) add_line(expression.position);

    size_t next = 0;
    // A specialization constant is a value without memory, so its id is used as it is and its
    // whole chain runs in the loop below.
    if (expression.is_lvalue && !spec_constant_ids.count(expression.base)) {
        if (!chain.empty()) type = chain[0].from;
        variable_class storage = class_of(expression.base);
        // Uniform bases are member numbers rather than variable ids: the access starts at the
        // uniform block's variable, and the member's index goes in front of the chain's own
        // indexes.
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
            // The row index of a one-row matrix is left out, as there is only a vector to index:
            // m[0][1] on a 1x3 matrix gives the single index 1. The step still counts as done.
            if (one_row_matrix(chain[0].from)) next = 1;
            for (; next < chain.size() && index_step(chain[next]); ++next)
                indices.push_back(access_chain_index(chain[next]));
            type = chain[next - 1].to;
        }

        const uint32_t pointer_type =
            uniform ? lower_block_type(type, true) : lower_type(type, true, storage.storage, storage.format);
        if (uniform || leading_steps) {
            spirv_instruction &access = add_block_instruction(spv::OpAccessChain, pointer_type);
            access.add_word(chain_base);
            for (uint32_t index : indices) access.add_word(index);
            result = access.result;
        }
        const uint32_t value_type =
            uniform ? lower_block_type(type, false) : lower_type(type, false, storage.storage, storage.format);
        result = add_block_instruction(spv::OpLoad, value_type).add_word(result).result;
        // A uniform is loaded in the type it has inside the block; from_block has to bring it to
        // its ordinary type before further steps use it.
        if (uniform) result = from_block(type, result);
    }

    while (next < chain.size()) {
        const access_step &step = chain[next];
        if (step.kind == access_step::dynamic_index && !step.from.vector_shaped() && !one_row_matrix(step.from)) {
            // The callee moves next past each step it handles, at least the present one, so the
            // loop goes on without its own increment.
            result = index_through_variable(chain, next, result);
            continue;
        }
        result = apply_step(step, result);
        ++next;
    }
    return result;
}

// Only vectors can be indexed by a run-time value directly; an array or matrix value is
// stored to a variable and read through an access chain over every index step in a row.
uint32_t codegen_spirv::index_through_variable(const std::vector<access_step> &chain, size_t &next, uint32_t value)
{
    const uint32_t variable =
        add_variable(source_position{}, chain[next].from, std::string(), spv::StorageClassFunction, 0, 0);
    add_block_instruction(spv::OpStore).add_word(variable).add_word(value);
    std::vector<uint32_t> indices;
    fx_type type = chain[next].from;
    // The run takes in constant and member steps too, so a[i][1] on an array of vectors needs one
    // store and one load. next is left at the first swizzle or conversion, which load_value then
    // applies to the loaded value.
    for (; next < chain.size() && index_step(chain[next]); ++next) {
        if (!one_row_matrix(chain[next].from)) indices.push_back(access_chain_index(chain[next]));
        type = chain[next].to;
    }
    spirv_instruction &access =
        add_block_instruction(spv::OpAccessChain, lower_type(type, true, spv::StorageClassFunction));
    access.add_word(variable);
    for (uint32_t index : indices) access.add_word(index);
    return add_block_instruction(spv::OpLoad, lower_type(type)).add_word(access.result).result;
}

uint32_t codegen_spirv::apply_step(const access_step &step, uint32_t value)
{
    switch (step.kind) {
    case access_step::member:
    case access_step::constant_index:
        if (one_row_matrix(step.from)) return value;
        return add_block_instruction(spv::OpCompositeExtract, lower_type(step.to))
            .add_word(value)
            .add_word(step.index)
            .result;
    case access_step::dynamic_index:
        // load_value sends run-time indexes into arrays and larger matrices elsewhere, so from
        // there only a vector gets past this line. step.index is an id here, not a literal.
        if (one_row_matrix(step.from)) return value;
        return add_block_instruction(spv::OpVectorExtractDynamic, lower_type(step.to))
            .add_word(value)
            .add_word(step.index)
            .result;
    case access_step::vector_swizzle: {
        if (!step.from.vector_shaped()) {
            if (step.to.rows == 1) return value;
            spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(step.to));
            for (uint32_t i = 0; i < step.to.rows; ++i) construct.add_word(value);
            return construct.result;
        }
        spirv_instruction &shuffle = add_block_instruction(spv::OpVectorShuffle, lower_type(step.to));
        // OpVectorShuffle wants two vectors and numbers the second one's components after the
        // first's. With the value given twice, the swizzle's own numbers pick from the first copy.
        shuffle.add_word(value).add_word(value);
        for (uint32_t i = 0; i < swizzle_count(step); ++i) shuffle.add_word(static_cast<uint32_t>(step.swizzle[i]));
        return shuffle.result;
    }
    case access_step::matrix_swizzle: {
        const uint32_t count = swizzle_count(step);
        // A single component is a scalar, which OpCompositeConstruct can't build, so it is
        // extracted straight into the step's result type.
        if (count == 1) return extract_matrix_component(step.from, value, step.swizzle[0], lower_type(step.to));
        const uint32_t scalar = lower_type(make_type(step.to.base));
        std::vector<uint32_t> components;
        for (uint32_t i = 0; i < count; ++i)
            components.push_back(extract_matrix_component(step.from, value, step.swizzle[i], scalar));
        spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(step.to));
        construct.operands = components;
        return construct.result;
    }
    case access_step::conversion: return convert_value(step, value);
    }
    return value;
}

// Splits the component number: 6 is row 1, column 2, also in a 2x3 matrix. A one-row matrix takes
// the column alone.
uint32_t codegen_spirv::extract_matrix_component(const fx_type &matrix, uint32_t value, int8_t component,
                                                 uint32_t result_type)
{
    spirv_instruction &extract = add_block_instruction(spv::OpCompositeExtract, result_type);
    extract.add_word(value);
    if (matrix.rows >= 2) extract.add_word(static_cast<uint32_t>(component / 4));
    extract.add_word(static_cast<uint32_t>(component % 4));
    return extract.result;
}

// Converts in two stages: first the shape changes in the source's base type, then the base type
// changes. from is a copy that follows the value through the stages, so the later tests see its
// present shape.
uint32_t codegen_spirv::convert_value(const access_step &step, uint32_t value)
{
    fx_type from = step.from;
    const fx_type &to = step.to;

    if (from.array()) return convert_elements(from, to, value);
    if (from.single_component() && !to.single_component()) {
        // A single component fills the whole target shape: a float made into a 2x3 matrix gives
        // build_composite six copies of one id.
        fx_expression copy;
        copy.make_rvalue(source_position{}, value, from);
        fx_type spread = to;
        spread.base = from.base;
        spread.qualifiers = 0;
        value = build_composite(source_position{}, spread, std::vector<fx_expression>(to.rows * to.cols, copy));
        from = spread;
    } else if (from.rows != to.rows || from.cols != to.cols) {
        // A new shape with as many components (a matrix made from a vector, a vector from a
        // matrix, a matrix of other rows): taken component by component in row order, in the
        // source's own kind; the kind changes after.
        fx_type shaped = to;
        shaped.base = from.base;
        shaped.qualifiers = 0;
        const uint32_t scalar = lower_type(make_type(from.base));
        std::vector<fx_expression> components(to.rows * to.cols);
        for (uint32_t k = 0; k < components.size(); ++k) {
            // k counts in row order over both shapes. From a 2x3 to a 3x2 matrix, k = 4 is read at
            // row 1, column 1 and lands in row 2, column 0, because build_composite cuts its rows
            // by the target's columns.
            spirv_instruction &extract = add_block_instruction(spv::OpCompositeExtract, scalar);
            extract.add_word(value);
            if (from.matrix_shaped() && from.rows >= 2) extract.add_word(k / from.cols);
            extract.add_word(from.matrix_shaped() && from.rows >= 2 ? k % from.cols : k);
            components[k].make_rvalue(source_position{}, extract.result, make_type(from.base));
        }
        value = components.size() == 1 ? components[0].base : build_composite(source_position{}, shaped, components);
        from = shaped;
    }

    if (from.matrix_shaped() && from.rows >= 2 && from.base != to.base) {
        // Conversion instructions take scalars and vectors only: convert row by row.
        std::vector<uint32_t> rows;
        // Rows take the place of SPIR-V's column vectors, so one literal index gives a whole row.
        for (uint32_t r = 0; r < from.rows; ++r) {
            const uint32_t row = add_block_instruction(spv::OpCompositeExtract, lower_type(row_type_of(from)))
                                     .add_word(value)
                                     .add_word(r)
                                     .result;
            rows.push_back(change_base(row_type_of(from), row_type_of(to), row));
        }
        spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(to));
        construct.operands = rows;
        return construct.result;
    }
    return change_base(from, to, value);
}

// Arrays convert element by element, as conversion instructions take no arrays.
uint32_t codegen_spirv::convert_elements(const fx_type &from, const fx_type &to, uint32_t value)
{
    fx_type from_element = from;
    from_element.array_length = 0;
    fx_type to_element = to;
    to_element.array_length = 0;
    // Different bases can lower to one SPIR-V type, as min16float and float do when 16-bit types
    // are off; the array then needs no rebuilding.
    if (lower_type(from_element) == lower_type(to_element)) return value;
    access_step element_step;
    element_step.kind = access_step::conversion;
    element_step.from = from_element;
    element_step.to = to_element;
    std::vector<uint32_t> elements;
    // from gives the number of elements and to the type of the result, so both arrays need the
    // same length. Going through convert_value lets an element change its shape as well as its
    // base.
    for (int32_t i = 0; i < from.array_length; ++i) {
        const uint32_t element = add_block_instruction(spv::OpCompositeExtract, lower_type(from_element))
                                     .add_word(value)
                                     .add_word(static_cast<uint32_t>(i))
                                     .result;
        elements.push_back(convert_value(element_step, element));
    }
    spirv_instruction &array = add_block_instruction(spv::OpCompositeConstruct, lower_type(to));
    array.operands = elements;
    return array.result;
}

// Changes only the base type. The callers have already given from and to the same shape, and have
// split matrices of two or more rows whose base differs.
uint32_t codegen_spirv::change_base(const fx_type &from, const fx_type &to, uint32_t value)
{
    const auto width = [&](uint32_t base) { return enable_16bit_types && min16_kind(base) ? 16u : 32u; };
    const auto lowered_base = [&](uint32_t base) {
        if (enable_16bit_types) return base;
        return base == fx_type::t_min16int     ? uint32_t(fx_type::t_int)
               : base == fx_type::t_min16uint  ? uint32_t(fx_type::t_uint)
               : base == fx_type::t_min16float ? uint32_t(fx_type::t_float)
                                               : base;
    };
    // The same SPIR-V type on both sides needs no instruction at all.
    if (lowered_base(from.base) == lowered_base(to.base)) return value;

    const uint32_t result_type = lower_type(to);
    uint32_t opcode = spv::OpNop;
    // SPIR-V's conversion instructions take no bools, so each component selects between a constant
    // one and a constant zero. Both constants have the target's shape, as OpSelect wants operands
    // of the result type.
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
    // Between int and uint of one width a bitcast keeps the bits: -1 becomes 0xFFFFFFFF.
    // OpUConvert and OpSConvert need differing widths, such as min16uint and uint with 16-bit
    // types on.
    if (to.base == fx_type::t_min16uint || to.base == fx_type::t_uint) {
        opcode = floating_kind(from) ? spv::OpConvertFToU : same_width ? spv::OpBitcast : spv::OpUConvert;
    } else if (to.base == fx_type::t_min16float || to.base == fx_type::t_float) {
        opcode = floating_kind(from) ? spv::OpFConvert : signed_kind(from) ? spv::OpConvertSToF : spv::OpConvertUToF;
    } else if (to.base == fx_type::t_min16int || to.base == fx_type::t_int) {
        opcode = floating_kind(from) ? spv::OpConvertFToS : same_width ? spv::OpBitcast : spv::OpSConvert;
    }
    if (opcode == spv::OpNop) return value;
    return add_block_instruction(opcode, result_type).add_word(value).result;
}

// Follows the leading index steps by pointer, without loading, and reports in consumed how many
// steps that took, a skipped one-row index included. With consumed 0 the pointer is the variable
// itself. Uniform members have no case here, so base has to be a variable's id.
uint32_t codegen_spirv::pointer_to_chain(const fx_expression &expression, uint64_t &consumed)
{
    consumed = 0;
    const std::vector<access_step> &chain = expression.chain;
    if (chain.empty() || !index_step(chain[0])) return expression.base;

    // The new pointer has to keep the storage class of the variable it starts from, or the module
    // isn't valid.
    const variable_class storage = class_of(expression.base);
    std::vector<uint32_t> indices;
    if (one_row_matrix(chain[0].from)) consumed = 1;
    for (; consumed < chain.size() && index_step(chain[consumed]); ++consumed)
        indices.push_back(access_chain_index(chain[consumed]));

    spirv_instruction &access = add_block_instruction(
        spv::OpAccessChain, lower_type(chain[consumed - 1].to, true, storage.storage, storage.format));
    access.add_word(expression.base);
    for (uint32_t index : indices) access.add_word(index);
    return access.result;
}

// Writes a value in one of three ways. If the chain is index steps only, the value is stored
// whole. If the rest picks one component, only that component is stored. Otherwise the target is
// loaded, merged with the new components and stored back, so components outside the swizzle keep
// their values.
void codegen_spirv::store_value(const fx_expression &expression, uint32_t value)
{
    add_line(expression.position);
    uint64_t consumed = 0;
    const uint32_t pointer = pointer_to_chain(expression, consumed);
    const std::vector<access_step> &chain = expression.chain;
    if (consumed == chain.size()) {
        add_block_instruction(spv::OpStore).add_word(pointer).add_word(value);
        return;
    }
    const fx_type target = consumed != 0 ? chain[consumed - 1].to : chain[0].from;
    const variable_class storage = class_of(expression.base);

    // The swizzles and indexes after the pointer, composed into the target components that
    // the value's components go to (row * 4 + column in a matrix).
    std::vector<uint32_t> components;
    bool composed = false;
    uint32_t dynamic_component = 0;
    for (size_t i = consumed; i < chain.size(); ++i) {
        const access_step &step = chain[i];
        // Each later step picks from what the earlier ones picked. For v.zyx.x the first swizzle
        // gives {2, 1, 0}, and the second looks up entry 0 and gets component 2.
        const auto at = [&](uint32_t k) { return composed ? components[k] : k; };
        std::vector<uint32_t> next;
        if (step.kind == access_step::vector_swizzle || step.kind == access_step::matrix_swizzle) {
            for (uint32_t j = 0; j < swizzle_count(step); ++j)
                next.push_back(at(static_cast<uint32_t>(step.swizzle[j])));
        } else if (step.kind == access_step::constant_index) {
            next.push_back(at(step.index));
        } else if (step.kind == access_step::dynamic_index) {
            dynamic_component = step.index;
            // After a swizzle the run-time index counts in the swizzle's order, so it is looked up
            // in a constant vector of component numbers: v.zyx[i] with i = 0 finds component 2 in
            // {2, 1, 0}.
            if (composed) {
                const uint32_t map = make_uint_vector(components);
                dynamic_component =
                    add_block_instruction(spv::OpVectorExtractDynamic, lower_type(make_type(fx_type::t_uint)))
                        .add_word(map)
                        .add_word(step.index)
                        .result;
            }
            // A placeholder that keeps the count at one; the component's real number is in
            // dynamic_component.
            next.push_back(0);
        } else {
            continue;
        }
        components = std::move(next);
        composed = true;
    }

    const bool matrix = target.matrix_shaped() && target.rows >= 2;
    // Ids are never 0 in SPIR-V, so 0 stands for no run-time index.
    if (dynamic_component != 0 || components.size() == 1) {
        // One component: stored through a pointer to it.
        const auto part = [&](bool row) {
            if (dynamic_component != 0) return component_part(dynamic_component, row);
            return make_uint_constant(row ? components[0] / 4 : components[0] % 4);
        };
        std::vector<uint32_t> indices;
        // A matrix needs row and column, a vector or one-row matrix the column alone, and a scalar
        // no index.
        if (matrix) indices.push_back(part(true));
        if (!target.single_component()) indices.push_back(part(false));
        spirv_instruction &access = add_block_instruction(
            spv::OpAccessChain, lower_type(make_type(target.base), true, storage.storage, storage.format));
        access.add_word(pointer);
        for (uint32_t index : indices) access.add_word(index);
        // The next instruction may move the block's instructions, so the id is read first.
        const uint32_t component_pointer = access.result;
        add_block_instruction(spv::OpStore).add_word(component_pointer).add_word(value);
        return;
    }

    const uint32_t target_type = lower_type(target);
    uint32_t whole = add_block_instruction(spv::OpLoad, target_type).add_word(pointer).result;
    if (matrix) {
        const uint32_t scalar = lower_type(make_type(target.base));
        // Each insert yields a new matrix that the next one starts from. Component j of value goes
        // to the place that components[j] names, so value has to be a vector with one component
        // per entry.
        for (uint32_t j = 0; j < components.size(); ++j) {
            const uint32_t component =
                add_block_instruction(spv::OpCompositeExtract, scalar).add_word(value).add_word(j).result;
            whole = add_block_instruction(spv::OpCompositeInsert, target_type)
                        .add_word(component)
                        .add_word(whole)
                        .add_word(components[j] / 4)
                        .add_word(components[j] % 4)
                        .result;
        }
    } else {
        const uint32_t width = target.matrix_shaped() ? target.cols : target.rows;
        std::vector<uint32_t> selectors(width);
        for (uint32_t k = 0; k < width; ++k) selectors[k] = k;
        // The shuffle numbers the old components from 0 and the new ones from width. For v.zx on
        // four components, components is {2, 0}, and the selectors {0, 1, 2, 3} become {5, 1, 4,
        // 3}.
        for (uint32_t j = 0; j < components.size(); ++j) selectors[components[j] % 4] = width + j;
        spirv_instruction &shuffle = add_block_instruction(spv::OpVectorShuffle, target_type);
        shuffle.add_word(whole).add_word(value);
        for (uint32_t selector : selectors) shuffle.add_word(selector);
        whole = shuffle.result;
    }
    add_block_instruction(spv::OpStore).add_word(pointer).add_word(whole);
}

// The row or the column of a component number (row * 4 + column) known only at run time.
uint32_t codegen_spirv::component_part(uint32_t component, bool row)
{
    // Shifting by 2 divides by 4 and masking with 3 gives the remainder: component 6 has row 1 and
    // column 2, as for the constant numbers in store_value.
    const uint32_t uint_type = lower_type(make_type(fx_type::t_uint));
    return add_block_instruction(row ? spv::OpShiftRightLogical : spv::OpBitwiseAnd, uint_type)
        .add_word(component)
        .add_word(make_uint_constant(row ? 2 : 3))
        .result;
}

uint32_t codegen_spirv::make_uint_vector(const std::vector<uint32_t> &values)
{
    constant_value constant;
    for (size_t i = 0; i < values.size(); ++i) constant.slots[i].as_uint = values[i];
    return add_constant(make_type(fx_type::t_uint, static_cast<uint32_t>(values.size())), constant, false);
}

codegen_spirv::variable_class codegen_spirv::class_of(uint32_t id) const
{
    // Ids missing from variable_classes count as function variables, so a variable of another
    // storage class has to be entered there before it is loaded or stored.
    const auto found = variable_classes.find(id);
    if (found == variable_classes.end()) return {spv::StorageClassFunction, spv::ImageFormatUnknown};
    return found->second;
}

// NoContraction keeps a precise result from being fused with a neighbouring operation, such as a
// multiply with an add. RelaxedPrecision marks min16 values held in 32 bits, which may then be
// computed at lower precision.
void codegen_spirv::decorate_result(const fx_type &type, uint32_t id)
{
    if (type.has_qualifiers(fx_type::q_precise)) add_decoration(id, spv::DecorationNoContraction);
    if (!enable_16bit_types && min16_kind(type.base)) add_decoration(id, spv::DecorationRelaxedPrecision);
}

// Returns 0, which is no valid id, for an operator it doesn't know, before anything is emitted. A
// one-row matrix takes the direct path, being a vector in SPIR-V.
uint32_t codegen_spirv::apply_unary(const source_position &position, token_kind op, const fx_type &type, uint32_t value)
{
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
        if (type.has_qualifiers(fx_type::q_precise)) add_decoration(result, spv::DecorationNoContraction);
        return result;
    }

    // Negation takes no matrices either: negate row by row.
    const uint32_t row_type = lower_type(row_type_of(type));
    std::vector<uint32_t> rows;
    for (uint32_t r = 0; r < type.rows; ++r) {
        const uint32_t row =
            add_block_instruction(spv::OpCompositeExtract, row_type).add_word(value).add_word(r).result;
        rows.push_back(add_block_instruction(opcode, row_type).add_word(row).result);
        if (type.has_qualifiers(fx_type::q_precise)) add_decoration(rows.back(), spv::DecorationNoContraction);
    }
    spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(type));
    construct.operands = rows;
    return construct.result;
}

namespace {

// The order is that of the opcodes in each entry of binary_instructions, which are picked with the
// enumerator as index.
enum kind_class { floating_class, signed_class, unsigned_class, bool_class };

// tokens lists the operators that share these opcodes, and 0 fills the unused places.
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
    // A NaN differs from everything, itself included, as folding has it.
    {{256, 0, 0}, {spv::OpFUnordNotEqual, spv::OpINotEqual, spv::OpINotEqual, spv::OpLogicalNotEqual}},
    {{'&', 259, 0}, {spv::OpBitwiseAnd, spv::OpBitwiseAnd, spv::OpBitwiseAnd, spv::OpBitwiseAnd}},
    {{'|', 277, 0}, {spv::OpBitwiseOr, spv::OpBitwiseOr, spv::OpBitwiseOr, spv::OpBitwiseOr}},
    {{'^', 276, 0}, {spv::OpBitwiseXor, spv::OpBitwiseXor, spv::OpBitwiseXor, spv::OpBitwiseXor}},
    {{270, 269, 0},
     {spv::OpShiftLeftLogical, spv::OpShiftLeftLogical, spv::OpShiftLeftLogical, spv::OpShiftLeftLogical}},
    {{258, 0, 0}, {spv::OpLogicalAnd, spv::OpLogicalAnd, spv::OpLogicalAnd, spv::OpLogicalAnd}},
    {{278, 0, 0}, {spv::OpLogicalOr, spv::OpLogicalOr, spv::OpLogicalOr, spv::OpLogicalOr}},
};

// The operands' type chooses the opcode, not the result's: a < b on two ints gives a bool but
// needs OpSLessThan. What is neither bool, floating nor signed counts as unsigned. OpNop means the
// token is not in the table.
uint32_t binary_opcode(uint32_t token, const fx_type &operand_type)
{
    const kind_class kind = operand_type.base == fx_type::t_bool ? bool_class
                            : floating_kind(operand_type)        ? floating_class
                            : signed_kind(operand_type)          ? signed_class
                                                                 : unsigned_class;
    for (const binary_instruction &entry : binary_instructions)
        for (uint32_t candidate : entry.tokens)
            if (candidate != 0 && candidate == token) return entry.opcodes[kind];
    return spv::OpNop;
}

} // namespace

// Both operands must already have operand_type, as nothing is converted here. A comparison's
// result has another base than its operands, so the two types are passed apart. An operator
// missing from the table returns 0 and emits nothing.
uint32_t codegen_spirv::apply_binary(const source_position &position, token_kind op, const fx_type &result_type,
                                     const fx_type &operand_type, uint32_t left, uint32_t right)
{
    const uint32_t opcode = binary_opcode(static_cast<uint32_t>(op), operand_type);
    if (opcode == spv::OpNop) return 0;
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
        const uint32_t l =
            add_block_instruction(spv::OpCompositeExtract, operand_row).add_word(left).add_word(r).result;
        const uint32_t o =
            add_block_instruction(spv::OpCompositeExtract, operand_row).add_word(right).add_word(r).result;
        const uint32_t row = add_block_instruction(opcode, result_row).add_word(l).add_word(o).result;
        // The rows do the arithmetic, so they carry the decorations instead of the construct that
        // joins them.
        decorate_result(result_type, row);
        rows.push_back(row);
    }
    spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(result_type));
    construct.operands = rows;
    return construct.result;
}

// Chooses between two values that are both computed already, so there is no branch. An operator
// other than '?' returns 0.
uint32_t codegen_spirv::apply_ternary(const source_position &position, token_kind op, const fx_type &type,
                                      uint32_t condition, uint32_t true_value, uint32_t false_value)
{
    if (static_cast<uint32_t>(op) != '?') return 0;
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
        for (uint32_t c = 0; c < type.cols; ++c) spread.add_word(row_condition);
        return add_block_instruction(spv::OpSelect, row_type)
            .add_word(spread.result)
            .add_word(on_true)
            .add_word(on_false)
            .result;
    };
    // A one-row matrix is its own row, and its condition a single bool that needs no extracting.
    if (type.rows == 1) return select_row(condition, true_value, false_value);
    const uint32_t bool_type = lower_type(make_type(fx_type::t_bool));
    std::vector<uint32_t> rows;
    for (uint32_t r = 0; r < type.rows; ++r) {
        // The condition holds one bool per row, so element r decides for row r of both values.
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

// Makes a value from its parts. A matrix of two or more rows takes scalars in row order; other
// types take their arguments as they come. Only base is read, so arguments must be finished values
// with no access steps pending.
uint32_t codegen_spirv::build_composite(const source_position &position, const fx_type &type,
                                        const std::vector<fx_expression> &arguments)
{
    add_line(position);
    std::vector<uint32_t> ids;
    if (type.matrix_shaped() && type.rows >= 2 && !type.array()) {
        const uint32_t row_type = lower_type(row_type_of(type));
        // Six arguments for a 2x3 matrix give one row from 0 to 2 and one from 3 to 5. The inner
        // loop's second test stops at the end of the arguments.
        for (size_t i = 0; i < arguments.size(); i += type.cols) {
            spirv_instruction &row = add_block_instruction(spv::OpCompositeConstruct, row_type);
            for (size_t c = i; c < i + type.cols && c < arguments.size(); ++c) row.add_word(arguments[c].base);
            ids.push_back(row.result);
        }
    } else {
        for (const fx_expression &argument : arguments) ids.push_back(argument.base);
    }
    spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(type));
    construct.operands = ids;
    // Arrays and structs have their position recorded by id, as load_value does for array
    // constants.
    if (type.array() || type.struct_type()) origins.emplace(construct.result, position);
    return construct.result;
}

uint32_t codegen_spirv::call_function(const source_position &position, uint32_t function, const fx_type &result_type,
                                      const std::vector<fx_expression> &arguments)
{
    add_line(position);
    // Loading an argument emits instructions of its own, which have to stand before the call. They
    // may also move the block's instructions, so the reference to the call is taken only
    // afterwards.
    const std::vector<uint32_t> operands = call_arguments(function, arguments);
    spirv_instruction &call = add_block_instruction(spv::OpFunctionCall, lower_type(result_type));
    call.add_word(function);
    for (uint32_t operand : operands) call.add_word(operand);
    return call.result;
}

// The callee takes a parameter it only reads by value: the argument's variable is read
// here, and then needs no memory either.
std::vector<uint32_t> codegen_spirv::call_arguments(uint32_t function, const std::vector<fx_expression> &arguments)
{
    const auto found = value_parameters.find(function);
    std::vector<uint32_t> operands;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // A function without an entry, or an argument past the end of its list, counts as not by
        // value; the argument's base id is then passed on with no load.
        const bool by_value = found != value_parameters.end() && i < found->second.size() && found->second[i];
        operands.push_back(by_value ? load_value(arguments[i], false) : arguments[i].base);
    }
    return operands;
}

} // namespace fxlang
