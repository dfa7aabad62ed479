/*
 * Turns a shader function into a SPIR-V entry point by emitting a void wrapper without parameters
 * around it. declare_entry_point drives the rest: it makes Input and Output variables for the
 * values that carry semantics, loads the inputs into locals, calls the function and stores what
 * comes back. A semantic becomes either a BuiltIn decoration or a Location, and the locations map
 * keeps the locations chosen so far, so that stages can agree on them. The helpers read
 * entry_stage and append to interface_ids, so both are reset before the first variable is made and
 * the ids are written out after the last.
 */
#include <algorithm>

#include "compiler/spirv/codegen_spirv.hpp"
#include "spirv.hpp"

namespace fxlang {

namespace {

// Returned by semantic_to_builtin for a semantic without a built-in. Callers compare against it
// before using the value, since it must not reach a BuiltIn decoration.
constexpr uint32_t not_builtin = 0x7FFFFFFF;
// The highest index for which semantic_to_location also reserves the lower ones: index 1024
// reserves 0 to 1024, index 1025 just itself.
constexpr uint64_t max_reserved_index = 1024;

// The comparison with these names is exact, so a semantic has to arrive in upper case and without
// an added index to match.
struct builtin_semantic {
    const char *semantic;
    uint32_t builtin;
};

// SV_POSITION and SV_VERTEXID depend on the stage and the options; see semantic_to_builtin.
constexpr builtin_semantic builtin_semantics[] = {
    {"SV_POINTSIZE", spv::BuiltInPointSize},
    {"SV_DEPTH", spv::BuiltInFragDepth},
    {"SV_ISFRONTFACE", spv::BuiltInFrontFacing},
    {"SV_GROUPID", spv::BuiltInWorkgroupId},
    {"SV_GROUPINDEX", spv::BuiltInLocalInvocationIndex},
    {"SV_GROUPTHREADID", spv::BuiltInLocalInvocationId},
    {"SV_DISPATCHTHREADID", spv::BuiltInGlobalInvocationId},
};

// Components of the input built-ins that Vulkan wants at a fixed width, whatever the
// shader declares (the value is narrowed after loading); 0 for the others.
uint32_t builtin_input_rows(uint32_t builtin)
{
    if (builtin == spv::BuiltInWorkgroupId || builtin == spv::BuiltInLocalInvocationId ||
        builtin == spv::BuiltInGlobalInvocationId)
        return 3;
    return builtin == spv::BuiltInFragCoord ? 4 : 0;
}

// A range test on the enumerators from t_bool to t_uint, so bool counts as an integer here and the
// order of the base types matters.
bool integer_kind(const fx_type &type)
{
    return type.base >= fx_type::t_bool && type.base <= fx_type::t_uint;
}

} // namespace

uint32_t codegen_spirv::semantic_to_builtin(const std::string &semantic, uint32_t stage) const
{
    // The same semantic means two things: a pixel shader sees the window position of the fragment,
    // any other stage the clip-space position.
    if (semantic == "SV_POSITION")
        return stage == static_cast<uint32_t>(fx_shader_stage::pixel) ? spv::BuiltInFragCoord : spv::BuiltInPosition;
    // Vulkan takes VertexIndex where the other target takes VertexId.
    if (semantic == "SV_VERTEXID") return vulkan_semantics ? spv::BuiltInVertexIndex : spv::BuiltInVertexId;
    for (const builtin_semantic &entry : builtin_semantics)
        if (semantic == entry.semantic) return entry.builtin;
    return not_builtin;
}

// Gives a semantic its location, creating it on first use. On an empty map, TEXCOORD2 with count 1
// reserves TEXCOORD0, TEXCOORD1 and TEXCOORD2 at 0, 1 and 2 and returns 2. A later request for one
// of these names finds the stored number, which is how a pixel input meets the vertex output of
// the same semantic.
uint32_t codegen_spirv::semantic_to_location(const std::string &semantic, uint32_t count, bool render_target)
{
    // Splits off the trailing digits. The first character always stays in the base, so a name made
    // of digits alone still has one.
    size_t digits = semantic.size();
    while (digits > 1 && semantic[digits - 1] >= '0' && semantic[digits - 1] <= '9') --digits;
    const std::string base = semantic.substr(0, digits);
    // 64 bits wide, so that an index too large for 32 bits can be noticed rather than wrap.
    uint64_t number = 0;
    for (size_t i = digits; i < semantic.size(); ++i) {
        number = number * 10 + static_cast<uint64_t>(semantic[i] - '0');
        // An index beyond 32 bits counts as 0. Stopping at the first excess also keeps a long run
        // of digits from overflowing the 64-bit number.
        if (number > 0xFFFFFFFFu) {
            number = 0;
            break;
        }
    }
    // Render targets are numbered by their index. Anywhere else (an inout target read by a
    // pixel shader, say) these semantics are varyings, which must not clash with the others.
    if (render_target && (base == "COLOR" || base == "SV_TARGET")) return static_cast<uint32_t>(number);
    // Keys are the base plus a plain decimal index. TEXCOORD or TEXCOORD01 therefore misses here,
    // and the loop below resolves it under TEXCOORD0 or TEXCOORD1.
    if (const auto found = locations.find(semantic); found != locations.end()) return found->second;

    // Lower indices of the base are reserved too, so that they keep their order. An index
    // far beyond any device's locations would make that billions of keys: it gets only its own.
    const uint64_t first = number > max_reserved_index ? number : 0;
    uint32_t location = static_cast<uint32_t>(locations.size());
    // An array takes one key per element: TEXCOORD1 with count 3 covers indices 0 to 3, the lower
    // index included.
    for (uint64_t j = first; j < number + count; ++j) {
        const auto step = static_cast<uint32_t>(j - first);
        const auto [entry, inserted] = locations.emplace(base + std::to_string(j), location + step);
        if (!inserted) location = entry->second - step;
    }
    // The loop's location belongs to index first, so the distance to the requested index is added
    // back. For a far index first equals number and nothing is added.
    return location + static_cast<uint32_t>(number - first);
}

// Declares one Input or Output variable, decorates it and records it for OpEntryPoint. The stage
// comes from entry_stage, not from a parameter, and decides both the built-in and the
// interpolation.
uint32_t codegen_spirv::make_interface_variable(const fx_type &type, const std::string &semantic, uint32_t storage,
                                                uint32_t location_offset)
{
    const uint32_t builtin = semantic_to_builtin(semantic, entry_stage);
    fx_type variable_type = type;
    // Only the variable is widened, and only for inputs. A pixel shader's float2 SV_POSITION gets
    // a four-component variable, which load_interface_variable then has to load at that width.
    if (storage == spv::StorageClassInput && builtin != not_builtin && builtin_input_rows(builtin) != 0)
        variable_type.rows = builtin_input_rows(builtin);
    const uint32_t id = add_variable({}, variable_type, {}, storage, spv::ImageFormatUnknown, 0);

    if (builtin != not_builtin) {
        add_decoration(id, spv::DecorationBuiltIn, {builtin});
        // These three ids tell declare_entry_point what the shader writes: the position to flip,
        // whether a point size is still due, and whether depth is replaced. Inputs with the same
        // built-in must not set them.
        if (storage == spv::StorageClassOutput && builtin == spv::BuiltInPosition) position_output = id;
        if (storage == spv::StorageClassOutput && builtin == spv::BuiltInPointSize) point_size_output = id;
        if (storage == spv::StorageClassOutput && builtin == spv::BuiltInFragDepth) depth_output = id;
    } else {
        // An array occupies one location per element, so its whole length is reserved.
        const uint32_t count = type.array() ? static_cast<uint32_t>(type.array_length) : 1;
        const bool render_target =
            entry_stage == static_cast<uint32_t>(fx_shader_stage::pixel) && storage == spv::StorageClassOutput;
        add_decoration(id, spv::DecorationLocation,
                       {location_offset + semantic_to_location(semantic, count, render_target)});

        // Interpolation applies between stages only: vertex outputs and pixel inputs.
        const bool interpolated =
            (entry_stage == static_cast<uint32_t>(fx_shader_stage::vertex) && storage == spv::StorageClassOutput) ||
            (entry_stage == static_cast<uint32_t>(fx_shader_stage::pixel) && storage == spv::StorageClassInput);
        if (interpolated) {
            if (type.has_qualifiers(fx_type::q_noperspective)) add_decoration(id, spv::DecorationNoPerspective);
            if (type.has_qualifiers(fx_type::q_centroid)) add_decoration(id, spv::DecorationCentroid);
            // Vulkan only accepts integer pixel inputs that are not interpolated.
            const bool flat_integer = storage == spv::StorageClassInput && integer_kind(type);
            if (type.has_qualifiers(fx_type::q_nointerpolation) || flat_integer)
                add_decoration(id, spv::DecorationFlat);
        }
    }
    // SPIR-V wants the Input and Output variables of an entry point listed in its OpEntryPoint.
    // One left out here would be used by the wrapper without being declared as its interface.
    interface_ids.push_back(id);
    return id;
}

// Makes the input variable and returns its value in the declared type. A uint2 SV_DISPATCHTHREADID
// is loaded as three components and shuffled down to components 0 and 1.
uint32_t codegen_spirv::load_interface_variable(const fx_type &type, const std::string &semantic,
                                                uint32_t location_offset)
{
    const uint32_t variable = make_interface_variable(type, semantic, spv::StorageClassInput, location_offset);
    const uint32_t builtin = semantic_to_builtin(semantic, entry_stage);
    const uint32_t rows = builtin == not_builtin ? 0 : builtin_input_rows(builtin);
    if (rows == 0 || type.rows == rows)
        return add_block_instruction(spv::OpLoad, lower_type(type)).add_word(variable).result;

    // The load must have the variable's own type, so this repeats the widening done in
    // make_interface_variable.
    fx_type full = type;
    full.rows = rows;
    const uint32_t value = add_block_instruction(spv::OpLoad, lower_type(full)).add_word(variable).result;
    // A vector shuffle cannot produce a scalar, so a single component is extracted instead.
    if (type.rows == 1)
        return add_block_instruction(spv::OpCompositeExtract, lower_type(type)).add_word(value).add_word(0).result;
    spirv_instruction &shuffle = add_block_instruction(spv::OpVectorShuffle, lower_type(type));
    // OpVectorShuffle needs two source vectors. The same one serves twice, as the indices pick
    // from the first.
    shuffle.add_word(value).add_word(value);
    for (uint32_t i = 0; i < type.rows; ++i) shuffle.add_word(i);
    return shuffle.result;
}

// A function-local variable that starts at zero, so an out parameter the shader leaves unwritten
// still holds a defined value when it is copied out after the call.
uint32_t codegen_spirv::make_entry_local(const fx_type &type)
{
    return add_variable({}, type, {}, spv::StorageClassFunction, spv::ImageFormatUnknown,
                        make_filled_constant(type, 0));
}

// Looks a struct up by the definition id of the type, so the type must be a struct type.
const fx_struct &codegen_spirv::struct_of(const fx_type &type) const
{
    const auto found = std::find_if(structs.begin(), structs.end(),
                                    [&](const fx_struct &candidate) { return candidate.id == type.definition; });
    return *found; // the parser only hands over declared structs
}

// Builds the value from the inside out: members are loaded and joined into one struct per array
// element, then the structs are joined into the array. A one-element array still gets the outer
// step, since its type is an array.
uint32_t codegen_spirv::load_struct_input(const fx_type &type)
{
    const fx_struct &info = struct_of(type);
    fx_type element_type = type;
    // With the length removed, lower_type gives the type of one element rather than of the whole
    // array.
    element_type.array_length = 0;
    const uint32_t elements = type.array() ? static_cast<uint32_t>(type.array_length) : 1;
    std::vector<uint32_t> element_values;
    for (uint32_t e = 0; e < elements; ++e) {
        std::vector<uint32_t> members;
        for (const fx_member &member : info.members)
            members.push_back(load_interface_variable(member.type, member.semantic, e));
        spirv_instruction &construct = add_block_instruction(spv::OpCompositeConstruct, lower_type(element_type));
        // The members were loaded in declaration order, which is the order OpCompositeConstruct
        // expects.
        construct.operands = members;
        element_values.push_back(construct.result);
    }
    if (!type.array()) return element_values.front();
    spirv_instruction &array = add_block_instruction(spv::OpCompositeConstruct, lower_type(type));
    array.operands = element_values;
    return array.result;
}

// Returns the output variables element by element, and member by member within each element.
// store_outputs walks the same order, so the two loops have to change together. A value that is no
// struct gives a single variable, even when it is an array.
std::vector<uint32_t> codegen_spirv::make_outputs(const fx_type &type, const std::string &semantic)
{
    if (!type.struct_type()) return {make_interface_variable(type, semantic, spv::StorageClassOutput, 0)};
    const fx_struct &info = struct_of(type);
    const uint32_t elements = type.array() ? static_cast<uint32_t>(type.array_length) : 1;
    std::vector<uint32_t> outputs;
    for (uint32_t e = 0; e < elements; ++e)
        for (const fx_member &member : info.members)
            outputs.push_back(make_interface_variable(member.type, member.semantic, spv::StorageClassOutput, e));
    return outputs;
}

// Writes a value to the variables that make_outputs returned for the same type.
void codegen_spirv::store_outputs(const fx_type &type, uint32_t value, const std::vector<uint32_t> &outputs)
{
    if (!type.struct_type()) {
        add_block_instruction(spv::OpStore).add_word(outputs.front()).add_word(value);
        return;
    }
    const fx_struct &info = struct_of(type);
    const uint32_t elements = type.array() ? static_cast<uint32_t>(type.array_length) : 1;
    // Runs through the flat list of variables: with two elements of three members, member 2 of
    // element 1 is at position 5.
    size_t next = 0;
    for (uint32_t e = 0; e < elements; ++e) {
        for (uint32_t m = 0; m < info.members.size(); ++m) {
            spirv_instruction &extract =
                add_block_instruction(spv::OpCompositeExtract, lower_type(info.members[m].type));
            extract.add_word(value);
            // The index path goes from the outside in, so the array element comes before the
            // member. Without an array, the member index stands alone.
            if (type.array()) extract.add_word(e);
            extract.add_word(m);
            add_block_instruction(spv::OpStore).add_word(outputs[next++]).add_word(extract.result);
        }
    }
}

// Emits the wrapper in the order the values flow: inputs to locals, the call, locals and result to
// outputs, then the vertex adjustments. Execution modes and OpEntryPoint follow, because they
// depend on which outputs were made.
void codegen_spirv::declare_entry_point(fx_function &function)
{
    std::string name = function.unique_name;
    if (!name.empty()) name[0] = 'E';
    if (function.shader_stage == fx_shader_stage::compute) {
        // The thread counts are part of the name, so one compute function used with two group
        // sizes gives two entry points. Sizes 8, 8 and 1 append _8_8_1.
        for (int32_t size : function.num_threads) name += "_" + std::to_string(size);
    }
    // The caller's function takes the new name too, even if the entry point already exists and
    // nothing more is emitted.
    function.unique_name = name;
    if (std::any_of(module.entry_points.begin(), module.entry_points.end(),
                    [&](const fx_entry_point &entry) { return entry.name == name; }))
        return;
    module.entry_points.push_back({name, function.shader_stage});

    // Copying keeps everything else recorded about the function. The return value and parameters
    // go, as a SPIR-V entry point returns void and takes none.
    fx_function wrapper = function;
    wrapper.return_type = make_type(fx_type::t_void);
    wrapper.return_semantic.clear();
    wrapper.parameter_list.clear();
    std::vector<uint32_t> &called = wrapper.referenced_functions;
    // Inserted at its lower bound, which keeps a sorted list sorted.
    called.insert(std::lower_bound(called.begin(), called.end(), function.id), function.id);
    const uint32_t wrapper_id = declare_function({}, wrapper);
    // The wrapper has no source of its own: it is where its function is.
    const auto wrapped =
        std::find_if(function_bodies.begin(), function_bodies.end(),
                     [&](const spirv_function_body &body) { return body.function_id() == function.id; });
    if (wrapped != function_bodies.end()) current_body->position = wrapped->position;

    // Per-entry-point state is reset before any variable is made. A position id left from an
    // earlier vertex shader would otherwise be flipped in this one, and old interface ids would be
    // listed again.
    entry_stage = static_cast<uint32_t>(function.shader_stage);
    interface_ids.clear();
    position_output = 0;
    point_size_output = 0;
    depth_output = 0;
    begin_block(next_id++);

    const uint32_t in_bit = fx_type::q_in, out_bit = fx_type::q_out;
    std::vector<uint32_t> arguments;
    std::vector<fx_expression> argument_expressions;
    std::vector<std::vector<uint32_t>> parameter_outputs;
    for (const fx_member &parameter : function.parameter_list) {
        const uint32_t argument = make_entry_local(parameter.type);
        arguments.push_back(argument);
        // The function receives the local, not the interface variable, so it may read and write
        // the argument freely.
        argument_expressions.emplace_back().make_lvalue(source_position{}, argument, parameter.type);
        // A parameter without either qualifier is an input.
        const bool is_out = parameter.type.has_qualifiers(out_bit);
        const bool is_in = parameter.type.has_qualifiers(in_bit) || !is_out;
        if (is_in) {
            const uint32_t value = parameter.type.struct_type()
                                       ? load_struct_input(parameter.type)
                                       : load_interface_variable(parameter.type, parameter.semantic, 0);
            add_block_instruction(spv::OpStore).add_word(argument).add_word(value);
        }
        // The variables are made now but stored to after the call. An empty list marks a parameter
        // that is input only.
        parameter_outputs.push_back(is_out ? make_outputs(parameter.type, parameter.semantic)
                                           : std::vector<uint32_t>{});
    }

    // Worked out before the call is added, so that instructions emitted for the arguments come
    // ahead of it.
    const std::vector<uint32_t> operands = call_arguments(function.id, argument_expressions);
    spirv_instruction &call = add_block_instruction(spv::OpFunctionCall, lower_type(function.return_type));
    call.add_word(function.id);
    for (uint32_t operand : operands) call.add_word(operand);
    // OpFunctionCall has a result id even for a void function. It is used below only when there is
    // a return value.
    const uint32_t result = call.result;

    for (size_t i = 0; i < function.parameter_list.size(); ++i) {
        if (parameter_outputs[i].empty()) continue;
        const fx_type &type = function.parameter_list[i].type;
        // Loaded after the call, so it sees what the function wrote to its argument.
        const uint32_t value = add_block_instruction(spv::OpLoad, lower_type(type)).add_word(arguments[i]).result;
        store_outputs(type, value, parameter_outputs[i]);
    }

    // A returned struct is taken apart, and each member goes to a variable of its own semantic.
    if (function.return_type.struct_type()) {
        const fx_struct &info = struct_of(function.return_type);
        for (uint32_t m = 0; m < info.members.size(); ++m) {
            const fx_member &member = info.members[m];
            const uint32_t output = make_interface_variable(member.type, member.semantic, spv::StorageClassOutput, 0);
            const uint32_t value = add_block_instruction(spv::OpCompositeExtract, lower_type(member.type))
                                       .add_word(result)
                                       .add_word(m)
                                       .result;
            add_block_instruction(spv::OpStore).add_word(output).add_word(value);
        }
    } else if (function.return_type.base != fx_type::t_void) {
        const uint32_t output =
            make_interface_variable(function.return_type, function.return_semantic, spv::StorageClassOutput, 0);
        add_block_instruction(spv::OpStore).add_word(output).add_word(result);
    }

    const bool vertex = function.shader_stage == fx_shader_stage::vertex;
    // Negates component 1 of the position in place. This has to follow the stores above, which
    // would otherwise overwrite the negated value.
    if (flip_vertex_y && vertex && position_output != 0) {
        const fx_type float_type = make_type(fx_type::t_float);
        const uint32_t pointer =
            add_block_instruction(spv::OpAccessChain, lower_type(float_type, true, spv::StorageClassOutput))
                .add_word(position_output)
                .add_word(make_uint_constant(1))
                .result;
        const uint32_t y = add_block_instruction(spv::OpLoad, lower_type(float_type)).add_word(pointer).result;
        const uint32_t negated = add_block_instruction(spv::OpFNegate, lower_type(float_type)).add_word(y).result;
        add_block_instruction(spv::OpStore).add_word(pointer).add_word(negated);
    }
    // A vertex shader that sets no point size writes 1, so that drawing points has a defined size.
    // The variable also joins interface_ids, so this must come before the list is written.
    if (vertex && point_size_output == 0) {
        const uint32_t output =
            make_interface_variable(make_type(fx_type::t_float), "SV_POINTSIZE", spv::StorageClassOutput, 0);
        add_block_instruction(spv::OpStore).add_word(output).add_word(make_float_constant(1.0f));
    }
    end_block_return(0);
    end_function();

    uint32_t model = spv::ExecutionModelVertex;
    switch (function.shader_stage) {
    case fx_shader_stage::vertex: break;
    case fx_shader_stage::pixel:
        model = spv::ExecutionModelFragment;
        // A fragment entry point must state its origin: Vulkan uses the upper left corner, the
        // other target the lower left.
        add_instruction_without_id(execution_mode_section, spv::OpExecutionMode)
            .add_word(wrapper_id)
            .add_word(vulkan_semantics ? spv::ExecutionModeOriginUpperLeft : spv::ExecutionModeOriginLowerLeft);
        // Vulkan wants the depth write announced.
        if (depth_output != 0)
            add_instruction_without_id(execution_mode_section, spv::OpExecutionMode)
                .add_word(wrapper_id)
                .add_word(spv::ExecutionModeDepthReplacing);
        break;
    case fx_shader_stage::compute:
        model = spv::ExecutionModelGLCompute;
        add_instruction_without_id(execution_mode_section, spv::OpExecutionMode)
            .add_word(wrapper_id)
            .add_word(spv::ExecutionModeLocalSize)
            .add_word(static_cast<uint32_t>(function.num_threads[0]))
            .add_word(static_cast<uint32_t>(function.num_threads[1]))
            .add_word(static_cast<uint32_t>(function.num_threads[2]));
        break;
    default: return;
    }
    // The order is execution model, function, name, then interface ids. operand_is_id relies on it
    // to tell the ids from the literal words.
    spirv_instruction &entry = add_instruction_without_id(entry_point_section, spv::OpEntryPoint);
    entry.add_word(model).add_word(wrapper_id).add_string(name);
    for (uint32_t id : interface_ids) entry.add_word(id);
}

} // namespace fxlang
