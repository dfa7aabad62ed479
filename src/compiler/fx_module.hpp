/*
 * Holds what a compile produces as plain data, linked by ids, unique names and vector positions
 * instead of pointers, so a copied module refers to nothing in the one it came from.
 * assign_bindings fills the slot lists of each pass with positions in the module's vectors, so
 * samplers and storages must keep their order from then on.
 */
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/frontend/expression.hpp"
#include "compiler/frontend/symbol_table.hpp"
#include "compiler/frontend/types.hpp"

// The compile result of one effect: its objects, uniforms, techniques and entry points.
// Plain records with value semantics; the effect cache serializes them field by field.
namespace fxlang {

struct fx_annotation {
    fx_type type;
    std::string name;
    constant_value value;
};

struct fx_texture {
    uint32_t width = 1;
    uint32_t height = 1;
    uint16_t depth = 1;
    uint16_t mip_levels = 1;
    uint8_t dimensions = 2;
    uint8_t format = 0; // DXGI_FORMAT number, 0 when unknown
    uint32_t id = 0;
    std::string name;
    std::string unique_name;
    std::string semantic;
    std::vector<fx_annotation> annotations;
    uint8_t used_as_target = 0;
    uint8_t used_as_storage = 0;
    int32_t reserved = -1;
};

struct fx_sampler {
    // 0x15 is binary 01 01 01, the value 1 in each of the mip, mag and min fields.
    uint8_t filter = 0x15; // mip bits 0-1, mag bits 2-3, min bits 4-5, 0x40 anisotropic
    uint8_t address_u = 3;
    uint8_t address_v = 3;
    uint8_t address_w = 3;
    float min_lod = -FLT_MAX;
    float max_lod = FLT_MAX;
    float lod_bias = 0.0f;
    fx_type type;
    // Has to be nonzero for the sampler to get a slot, as assign_bindings reads 0 as a hole in a
    // function's sampler list.
    uint32_t id = 0;
    std::string name;
    std::string unique_name;
    std::string texture; // unique name of the texture read
    std::vector<fx_annotation> annotations;
    uint8_t srgb = 0;
};

struct fx_storage {
    uint16_t mip_level = 0;
    fx_type type;
    // assign_bindings looks a compute pass's storages up by this id; 0 is skipped there as well.
    uint32_t id = 0;
    std::string name;
    std::string unique_name;
    std::string texture;
};

// A member of the uniform block, or one scalar specialization constant.
struct fx_uniform {
    fx_type type;
    std::string name;
    std::string unique_name;
    uint32_t size = 0;
    uint32_t offset = 0;
    std::vector<fx_annotation> annotations;
    uint8_t has_value = 0;
    constant_value value;
};

// When no object has the wanted id, index equals the size of the vector, so compare it with the
// size before using it.
struct fx_binding {
    uint64_t index = 0;   // position in the module's samplers or storages
    uint32_t binding = 0; // binding number in the pass's shader modules
    uint8_t srgb = 0;
};

// A non-empty compute_shader makes this a compute pass: binding then ignores the vertex and pixel
// names, and storage_slots is filled for such passes alone. An empty pixel_shader means that the
// pass has no pixel stage.
struct fx_pass {
    std::string name;
    std::array<std::string, 8> target_names;
    std::string vertex_shader;
    std::string pixel_shader;
    std::string compute_shader;
    uint8_t auto_mipmaps = 1;
    uint8_t clear_targets = 0;
    std::array<uint8_t, 8> blend_on{0, 0, 0, 0, 0, 0, 0, 0};
    // All eight entries have to be spelled out: an initializer of {1} would set the first and zero
    // the other seven.
    std::array<uint8_t, 8> color_src{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<uint8_t, 8> color_dst{0, 0, 0, 0, 0, 0, 0, 0};
    std::array<uint8_t, 8> color_op{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<uint8_t, 8> alpha_src{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<uint8_t, 8> alpha_dst{0, 0, 0, 0, 0, 0, 0, 0};
    std::array<uint8_t, 8> alpha_op{1, 1, 1, 1, 1, 1, 1, 1};
    uint8_t srgb_output = 0;
    std::array<uint8_t, 8> color_mask{0xF, 0xF, 0xF, 0xF, 0xF, 0xF, 0xF, 0xF};
    uint8_t stencil_on = 0;
    uint8_t stencil_read = 0xFF;
    uint8_t stencil_write = 0xFF;
    uint8_t stencil_ref = 0;
    uint8_t stencil_compare = 7;
    uint8_t stencil_pass = 1;
    uint8_t stencil_fail = 1;
    uint8_t stencil_depth_fail = 1;
    uint8_t topology = 4;
    uint32_t vertex_count = 3;
    uint32_t size_x = 0;
    uint32_t size_y = 0;
    uint32_t size_z = 1;
    // Filled in step with sampler_slots: entry n of both has the same index, which points into the
    // module's samplers, and the same binding. This list carries the sampler's srgb flag; the
    // other has 0 there.
    std::vector<fx_binding> texture_slots;
    std::vector<fx_binding> sampler_slots;
    std::vector<fx_binding> storage_slots;
};

struct fx_technique {
    std::string name;
    std::vector<fx_pass> passes;
    std::vector<fx_annotation> annotations;
};

struct fx_entry_point {
    std::string name;
    fx_shader_stage stage = fx_shader_stage::none;
};

struct fx_struct {
    // fx_type::definition holds this id for a value of the struct's type.
    uint32_t id = 0;
    std::string name;
    std::string unique_name;
    std::vector<fx_member> members;
};

struct fx_module {
    std::vector<fx_texture> textures;
    std::vector<fx_sampler> samplers;
    std::vector<fx_storage> storages;
    std::vector<fx_uniform> uniforms;
    std::vector<fx_uniform> spec_constants;
    uint32_t uniform_block_size = 0;
    std::vector<fx_technique> techniques;
    std::vector<fx_entry_point> entry_points;
};

} // namespace fxlang
