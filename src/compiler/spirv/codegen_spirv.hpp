/*
 * Declares the SPIR-V back end. Calls through the codegen interface declare objects, emit values
 * and close blocks, and their instructions collect in module sections, in blocks by label and in
 * function bodies. When an entry point is asked for, its module is put together from these shared
 * parts, with the capabilities it needs. Types, constants and similar declarations are cached,
 * since one id has to serve every use of the same type.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compiler/codegen.hpp"
#include "compiler/intrinsics/intrinsic_ids.hpp"
#include "compiler/spirv/spirv_instruction.hpp"
#include "spirv.hpp"

namespace fxlang {

// Hash and equality over runs of 32-bit words, so that caches keyed by word lists are
// searched with a key built in place.
struct words_hash {
    using is_transparent = void;
    // Takes a span, to which a vector converts, so stored keys and search keys hash through the
    // same code. Heterogeneous lookup needs is_transparent on both the hash and the equality.
    size_t operator()(std::span<const uint32_t> words) const;
};
struct words_equal {
    using is_transparent = void;
    bool operator()(std::span<const uint32_t> a, std::span<const uint32_t> b) const
    {
        // The four-iterator form compares lengths as well, so {1, 2} does not equal {1, 2, 3}, nor
        // is the shorter run read past its end.
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
};
using words_map = std::unordered_map<std::vector<uint32_t>, uint32_t, words_hash, words_equal>;

// Storage image formats that need the StorageImageExtendedFormats capability.
bool extended_storage_format(uint32_t image_format);

// The instructions of one function until its module is written.
struct spirv_function_body {
    spirv_instructions declaration; // OpFunction and its parameters
    // SPIR-V wants these at the start of the function's first block, but a local may be declared
    // anywhere in the source. They are therefore kept apart and have to be written right after the
    // label that opens definition.
    spirv_instructions variables;   // Function-storage variables, hoisted to the entry block
    spirv_instructions definition;  // from the entry block's label to OpFunctionEnd
    fx_type return_type;
    std::vector<fx_type> parameter_types;
    source_position position; // of the function's declaration; an entry point's is its function's

    uint32_t function_id() const; // the result of its OpFunction
};

// The bytes of one module as they are written, and the first instruction too long to write
// (without its operands, with its length).
struct module_output {
    // Keeps a reference, so the string must outlive this object.
    explicit module_output(std::string &bytes) : bytes(bytes) {}

    std::string &bytes;
    bool complete = true;
    // An instruction stores its word count in 16 bits, so 65535 words is the most that one can
    // have. A long struct or array constant can go past that.
    spirv_instruction too_long;
    size_t too_long_words = 0;

    void write(const spirv_instruction &instruction);
};

// Named ahead of the class so that it can be a friend and work on the private sections and caches.
struct local_value_pass;

// Builds one SPIR-V 1.3 module per entry point. Instructions are kept by section of the
// logical layout and only put together when an entry point's module is asked for.
class codegen_spirv final : public codegen {
public:
    // Five flags in a row convert to one another without a warning, so check the order at each
    // call. It also differs from the order of the members below, where debug_info comes first and
    // is initialized first.
    codegen_spirv(bool vulkan_semantics, bool debug_info, bool uniforms_to_spec_constants, bool enable_16bit_types,
                  bool flip_vertex_y);

    std::string whole_module_output() override;
    // The module goes into output and the result is a bool, so a caller has to test the result
    // before using the bytes.
    bool entry_point_output(const std::string &name, std::string &output) override;

    uint32_t declare_struct(const source_position &position, fx_struct &info) override;
    uint32_t declare_texture(const source_position &position, fx_texture &info) override;
    // The texture is only read, while info can be written to; the same holds for declare_storage.
    uint32_t declare_sampler(const source_position &position, const fx_texture &texture, fx_sampler &info) override;
    uint32_t declare_storage(const source_position &position, const fx_texture &texture, fx_storage &info) override;
    uint32_t declare_uniform(const source_position &position, fx_uniform &info) override;
    uint32_t declare_variable(const source_position &position, const fx_type &type, const std::string &name,
                              bool global, uint32_t initializer) override;
    uint32_t declare_function(const source_position &position, fx_function &info) override;
    void declare_entry_point(fx_function &function) override;

    uint32_t load_value(const fx_expression &expression, bool keep_valid) override;
    void store_value(const fx_expression &expression, uint32_t value) override;
    uint32_t pointer_to_chain(const fx_expression &expression, uint64_t &consumed) override;
    uint32_t make_constant(const fx_type &type, const constant_value &value) override;

    uint32_t apply_unary(const source_position &position, token_kind op, const fx_type &type, uint32_t value) override;
    uint32_t apply_binary(const source_position &position, token_kind op, const fx_type &result_type,
                          const fx_type &operand_type, uint32_t left, uint32_t right) override;
    uint32_t apply_ternary(const source_position &position, token_kind op, const fx_type &type, uint32_t condition,
                           uint32_t true_value, uint32_t false_value) override;
    uint32_t call_function(const source_position &position, uint32_t function, const fx_type &result_type,
                           const std::vector<fx_expression> &arguments) override;
    uint32_t call_intrinsic(const source_position &position, uint32_t intrinsic_id, const fx_type &result_type,
                            const std::vector<fx_expression> &arguments) override;
    uint32_t build_composite(const source_position &position, const fx_type &type,
                             const std::vector<fx_expression> &arguments) override;

    // Called with blocks that are already built. In structured control flow, OpSelectionMerge
    // stands directly before the branch that ends the condition block and names the block where
    // both sides meet.
    void finish_if(const source_position &position, uint32_t condition, uint32_t condition_block, uint32_t true_block,
                   uint32_t false_block, uint32_t selection_control) override;
    // Each value comes with the block it leaves from, the pairing that an OpPhi needs: a phi picks
    // its value by the block that control came from.
    uint32_t merge_values(const source_position &position, uint32_t condition, uint32_t condition_block,
                          uint32_t true_value, uint32_t true_block, uint32_t false_value, uint32_t false_block,
                          const fx_type &type) override;
    // A SPIR-V loop has one header, whose OpLoopMerge names the merge block and the continue
    // target, and the branch back to the header comes from the continue part. That is why the
    // header, condition, body and continue blocks are passed separately.
    void finish_loop(const source_position &position, uint32_t condition, uint32_t previous_block,
                     uint32_t header_block, uint32_t condition_block, uint32_t loop_block, uint32_t continue_block,
                     uint32_t loop_control) override;
    // OpSwitch always names a default target, so a default label is passed along with the cases.
    // Like a conditional branch, it needs its OpSelectionMerge directly before it.
    void finish_switch(const source_position &position, uint32_t selector, uint32_t selector_block,
                       uint32_t default_label, uint32_t default_block, const std::vector<switch_case> &cases,
                       const std::vector<uint32_t> &case_blocks, uint32_t selection_control) override;
    void take_pragma(const std::string &text) override;

    uint32_t switch_to_block(uint32_t id) override;
    void begin_block(uint32_t id) override;
    // A SPIR-V block ends in exactly one termination instruction. After this or another of the
    // end_block functions, code needs a new block before it can go on.
    uint32_t end_block_discard() override;
    uint32_t end_block_return(uint32_t value) override;
    uint32_t end_block_switch(uint32_t selector, uint32_t default_label) override;
    uint32_t end_block_branch(uint32_t target, uint32_t loop_flow) override;
    uint32_t end_block_branch_if(uint32_t condition, uint32_t true_label, uint32_t false_label) override;
    void end_function() override;
    // Reads the finished passes and the sampler and storage lists of the functions, so techniques
    // and function bodies have to be complete by then. It lives in binding_assignment.cpp.
    void assign_bindings() override;

    // Options.
    bool debug_info;
    bool vulkan_semantics;
    bool uniforms_to_spec_constants;
    bool enable_16bit_types;
    bool flip_vertex_y;

private:
    friend struct local_value_pass;

    // What tells one lowered type from another. Qualifiers are absent, so const float3 and float3
    // share an id. Stride is present because ArrayStride decorates the type itself: the same array
    // with two strides needs two types.
    struct type_key {
        uint32_t base, rows, cols;
        int32_t array_length;
        uint32_t definition, pointer, stride, storage, format;
        // Compares all fields, so a new one takes part at once. Leaving it out of the hash as well
        // would cost collisions but not correctness.
        bool operator==(const type_key &) const = default;
    };
    struct type_key_hash {
        size_t operator()(const type_key &key) const;
    };
    struct image_key {
        uint32_t kind_class, component, dimension, format;
        // Gives the ordering that std::map needs, field by field in the order of declaration.
        auto operator<=>(const image_key &) const = default;
    };
    // What a pointer type needs beyond the value type: lower_type takes both the storage class and
    // the image format. Kept by variable id in variable_classes.
    struct variable_class {
        uint32_t storage;
        uint32_t format;
    };

    // Module builder.
    spirv_instruction &add_instruction(spirv_instructions &list, uint32_t opcode, uint32_t result_type);
    // For instructions that produce nothing, such as OpStore or OpDecorate. Returning the
    // instruction by reference lets the caller add its operands.
    spirv_instruction &add_instruction_without_id(spirv_instructions &list, uint32_t opcode);
    spirv_instruction &add_block_instruction(uint32_t opcode, uint32_t result_type);
    spirv_instruction &add_block_instruction(uint32_t opcode);
    // The literals stay empty for decorations without operands, such as Block; Location or Binding
    // take one.
    void add_decoration(uint32_t target, uint32_t decoration, std::initializer_list<uint32_t> literals = {});
    // Member decorations belong to the struct type, not to a variable, so target is the id of the
    // struct type and member a position in it.
    void add_member_decoration(uint32_t target, uint32_t member, uint32_t decoration,
                               std::initializer_list<uint32_t> literals = {});
    void add_name(uint32_t id, const std::string &text);
    void add_member_name(uint32_t id, uint32_t member, const std::string &text);
    void add_line(const source_position &position, spirv_instructions &list);
    // Needs a current list: the pointer starts out null and is dereferenced here.
    void add_line(const source_position &position) { add_line(position, *current_list); }
    // Capabilities come first in a module but follow from the instructions after them, so
    // module_ids has to gather them before the header is written. The set keeps them free of
    // duplicates and in a fixed order.
    void write_header(module_output &output, const std::set<uint32_t> &capabilities) const;
    void write_debug_section(module_output &output) const;
    void write_uniform_block(module_output &output) const;
    std::string unwritable_reason(const module_output &output, const source_position &position) const;

    // Types and constants.
    uint32_t lower_type(fx_type type, bool pointer = false, uint32_t storage = spv::StorageClassFunction,
                        uint32_t format = spv::ImageFormatUnknown, uint32_t stride = 0);
    uint32_t lower_image_type(const fx_type &type, uint32_t format);
    uint32_t lower_function_type(const spirv_function_body &body);
    // SPIR-V forbids declaring the same function type twice, so signatures are looked up in
    // function_type_cache as word lists. For a function of two parameters the list has three
    // words, the return type first.
    uint32_t function_type_of(std::vector<uint32_t> signature); // return type, then parameter types
    uint32_t add_variable(const source_position &position, const fx_type &type, const std::string &name,
                          uint32_t storage, uint32_t format, uint32_t initializer);
    // A specialization constant must not share an id with an ordinary constant of equal value,
    // since its value can be replaced when the pipeline is created.
    uint32_t add_constant(const fx_type &type, const constant_value &value, bool specialization);
    uint32_t make_uint_constant(uint32_t value);
    uint32_t make_int_constant(int32_t value);
    uint32_t make_float_constant(float value);
    uint32_t declare_spec_constant(const fx_uniform &info);
    struct uniform_layout {
        uint32_t size, alignment;
    };
    uniform_layout layout_of(const fx_type &type);
    // An array in a uniform block must carry an explicit ArrayStride; an array that is only a
    // local value has none. The two are therefore different types.
    uint32_t uniform_array_stride(const fx_type &type);
    uint32_t uniform_stride(const fx_type &type);
    // OpTypeBool has no defined size or bit pattern and so cannot be stored in a uniform block.
    // This is one reason why a block member's type can differ from the type its value has in
    // expressions.
    fx_type block_form(fx_type type);
    uint32_t lower_block_type(const fx_type &type, bool pointer);
    // Offsets are decorations of the struct type, so a struct that is used both in the uniform
    // block and as a plain value needs two ids. block_structs remembers the second.
    uint32_t block_struct(const fx_type &type);
    // A value loaded from the block has the block's type id, which other instructions will not
    // accept in place of the ordinary one, even where the members match.
    uint32_t from_block(const fx_type &type, uint32_t value);

    // Values.
    uint32_t convert_value(const access_step &step, uint32_t value);
    uint32_t convert_elements(const fx_type &from, const fx_type &to, uint32_t value);
    uint32_t access_chain_index(const access_step &step);
    uint32_t apply_step(const access_step &step, uint32_t value);
    uint32_t component_part(uint32_t component, bool row);
    uint32_t make_uint_vector(const std::vector<uint32_t> &values);
    // OpCompositeExtract takes literal indexes only, so a value that is not in memory must be put
    // into a variable before an access chain can index it dynamically. next is a reference, so the
    // caller can go on after the steps handled here.
    uint32_t index_through_variable(const std::vector<access_step> &chain, size_t &next, uint32_t value);
    uint32_t extract_matrix_component(const fx_type &matrix, uint32_t value, int8_t component, uint32_t result_type);
    uint32_t change_base(const fx_type &from, const fx_type &to, uint32_t value);
    variable_class class_of(uint32_t id) const;
    void decorate_result(const fx_type &type, uint32_t id);

    // Modules of one entry point.
    void index_definitions();
    // Finds the instruction through definitions, so it knows only what index_definitions has taken
    // in. The pointer leads into a section and should not be held while instructions are being
    // added.
    const spirv_instruction *definition_of(uint32_t id) const;
    // The sections and bodies serve all entry points, so each module has to be cut down to the ids
    // that its own functions and interface reach. The result is indexed by id, and capabilities is
    // filled along the way.
    std::vector<bool> module_ids(const std::vector<const spirv_function_body *> &bodies, const spirv_instruction *entry,
                                 bool pixel, std::set<uint32_t> &capabilities) const;
    void note_capabilities(const spirv_instruction &instruction, bool pixel, std::set<uint32_t> &capabilities) const;
    bool sixteen_bit(uint32_t type) const;
    // Derivatives and sampling with an implicit level are allowed in pixel shaders but not
    // generally in other stages. The replacement goes into rewritten and the original stays as it
    // is, because a pixel module may use the same body.
    bool outside_pixel_shaders(const spirv_instruction &instruction, spirv_instruction &rewritten) const;

    // Values in place of memory.
    void promote_local_values(spirv_function_body &body);
    // One OpUndef serves a type wherever it is needed; undefined_values keeps it.
    uint32_t undefined_value(uint32_t type);
    uint32_t value_type_of(uint32_t pointer_type) const;
    uint32_t constant_literal(uint32_t id) const;
    // Arguments have to match how the callee takes each parameter, by value or through a pointer,
    // which value_parameters records by function id.
    std::vector<uint32_t> call_arguments(uint32_t function, const std::vector<fx_expression> &arguments);
    // Products of two transposed matrices in a form that every driver takes.
    void rebuild_transposed_products(spirv_function_body &body);

    // Blocks.
    void close_block();
    void append_block(uint32_t id);
    // Removes the last instruction and hands it over by value. This allows a merge instruction to
    // go in ahead of a terminator already in place, since SPIR-V wants the merge second to last in
    // its block.
    spirv_instruction take_last();

    // Entry points.
    uint32_t semantic_to_builtin(const std::string &semantic, uint32_t stage) const;
    // Not const, unlike semantic_to_builtin, because a new semantic is entered in locations. The
    // map outlives one entry point, so a vertex output and a pixel input with the same semantic
    // get the same location although their modules are separate.
    uint32_t semantic_to_location(const std::string &semantic, uint32_t count, bool render_target);
    uint32_t make_interface_variable(const fx_type &type, const std::string &semantic, uint32_t storage,
                                     uint32_t location_offset);
    uint32_t make_entry_local(const fx_type &type);
    uint32_t load_interface_variable(const fx_type &type, const std::string &semantic, uint32_t location_offset);
    uint32_t load_struct_input(const fx_type &type);
    // The ids come back as a bare list that store_outputs walks, so both calls must be given the
    // same type or values end up in the wrong outputs.
    std::vector<uint32_t> make_outputs(const fx_type &type, const std::string &semantic);
    void store_outputs(const fx_type &type, uint32_t value, const std::vector<uint32_t> &outputs);
    const fx_struct &struct_of(const fx_type &type) const;

    // Intrinsics.
    uint32_t extended(uint32_t result_type, uint32_t instruction, std::initializer_list<uint32_t> operands);
    uint32_t texture_result(const fx_type &result_type, uint32_t value);
    // The ConstOffset operand accepts constants only, so another offset has to be applied to the
    // coordinates themselves. The level matters because the size of a texel in normalized
    // coordinates changes with the mip level.
    uint32_t offset_coordinates(const fx_expression &sampler, uint32_t coordinates, const fx_expression &offset,
                                uint32_t level);
    // mask holds the image operand bits, and operands must list their values from the lowest bit
    // up: Bias (0x1) comes before ConstOffset (0x8). A wrong order gives one operand the other's
    // value.
    uint32_t sample(const fx_type &result_type, const fx_expression &sampler, uint32_t opcode, uint32_t coordinates,
                    uint32_t mask, std::vector<uint32_t> operands, const fx_expression *offset, uint32_t level);
    uint32_t call_texture_intrinsic(intrinsic id, const fx_type &result_type, const std::vector<fx_expression> &args);
    uint32_t call_atomic_intrinsic(intrinsic id, const fx_type &result_type, const std::vector<fx_expression> &args);
    uint32_t multiply_vector_scalar(const fx_type &result_type, const fx_expression &vector,
                                    const fx_expression &scalar);
    // SPIR-V matrices have floating-point columns only, so OpMatrixTimesMatrix and its relatives
    // cannot multiply integer ones; the product has to be built from vector operations.
    uint32_t multiply_integer_matrix(intrinsic id, const fx_type &result_type, const std::vector<fx_expression> &args);
    uint32_t matrix_row(const fx_expression &matrix, uint32_t row);
    uint32_t vector_times_rows(uint32_t vector, const fx_type &vector_type, const fx_expression &matrix);
    uint32_t convert_halves(const fx_type &result_type, const fx_expression &argument, bool to_float);

    // One list for each part of the logical layout, whose order SPIR-V fixes: entry points,
    // execution modes, strings, names, annotations, then types and globals. Separate lists let
    // code add to an early part at any time.
    spirv_instructions entry_point_section;
    spirv_instructions execution_mode_section;
    spirv_instructions string_section;
    spirv_instructions name_section;
    spirv_instructions annotation_section;
    spirv_instructions type_section;
    spirv_instructions global_section;
    std::deque<spirv_function_body> function_bodies; // deque: current_body stays valid
    // Finished blocks by label id. They wait here because the order of blocks in a function is
    // settled only when the surrounding if, loop or switch is closed.
    std::unordered_map<uint32_t, spirv_instructions> blocks;
    spirv_instructions *current_list = nullptr;

    spirv_function_body *current_body = nullptr; // with the base's current_function

    // Id of the imported GLSL extended instruction set, which an OpExtInst has to name.
    uint32_t glsl_import = 0;
    // One OpString id per file name, so that the many OpLine instructions of a file can share it.
    std::map<std::string, uint32_t> file_strings;
    std::map<std::string, uint32_t> locations;
    std::unordered_map<uint32_t, variable_class> variable_classes;
    // Where the ids of the type and global sections are defined: 1 + the position in the type
    // section, or global_bit | the position in the global section; 0 for other ids.
    static constexpr uint32_t global_bit = 0x80000000;
    // Indexed by id. An entry of 5 means position 4 in the type section, and 0x80000003 position 3
    // in the global section. The 1 added for types keeps their first position apart from 0.
    std::vector<uint32_t> definitions;
    // How far each section has been indexed, so that index_definitions can go on from there; this
    // relies on sections growing only at the end.
    size_t indexed_types = 0, indexed_globals = 0;

    uint32_t uniform_struct = 0;
    uint32_t uniform_variable = 0;
    // OpTypeStruct lists all its members in one instruction, so their types gather here until the
    // uniforms are known, and write_uniform_block puts the block out with the module.
    std::vector<uint32_t> uniform_member_types;
    std::map<uint32_t, uint32_t> block_structs; // struct id -> its laid-out twin
    // Where arrays, structs and the uniform block come from, by id: what may grow past the
    // length of one instruction, for the reason when it does.
    std::unordered_map<uint32_t, source_position> origins;

    std::unordered_map<type_key, uint32_t, type_key_hash> type_cache;
    std::map<image_key, uint32_t> image_cache;
    words_map function_type_cache;
    words_map constant_cache;
    // Kept between searches so that its memory is reused. The transparent hash finds a constant
    // through a span of it, and a vector is copied only for a new entry.
    std::vector<uint32_t> constant_key; // built for each search of constant_cache
    std::unordered_set<uint32_t> spec_constant_ids;
    std::unordered_map<uint32_t, uint32_t> undefined_values; // type -> its OpUndef
    std::unique_ptr<std::byte[]> value_pass_memory;
    // Function id -> for each parameter, whether it is taken by value.
    std::unordered_map<uint32_t, std::vector<bool>> value_parameters;
    std::vector<std::pair<uint32_t, uint32_t>> spec_scalars; // (id, value) made by the current spec constant
    // Function bodies are shared by every stage; what only pixel shaders can do is rewritten
    // when the module of another stage is written.
    std::unordered_map<uint32_t, uint32_t> zero_outside_pixel_shaders; // derivative id -> zero of its type
    // Sampling outside pixel shaders has to name its level, and this is the constant for level 0.
    uint32_t explicit_level_zero = 0;

    // State of the entry point being generated.
    std::vector<uint32_t> interface_ids;
    uint32_t entry_stage = 0;
    // SPIR-V has no id 0, so 0 in this and the next two fields means that the current entry point
    // has no such output. They have to be cleared before the next entry point begins.
    uint32_t position_output = 0;
    uint32_t point_size_output = 0;
    uint32_t depth_output = 0;
};

} // namespace fxlang
