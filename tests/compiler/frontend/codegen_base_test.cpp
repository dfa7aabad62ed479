/*
 * Checks the constant, block id and texture lookup helpers of a code generator, and the default
 * values of the module's records. The helpers run through recording_codegen, which stores a module
 * and a log of calls that the tests read back. The constant test puts a capturing subclass in
 * between to see the value that make_filled_constant builds.
 */
#include "compiler/codegen.hpp"

#include <gtest/gtest.h>

#include <bit>

#include "compiler/frontend/recording_codegen.hpp"

namespace fxlang {
namespace {

// Keeps the last constant handed to make_constant.
class constant_capture : public fxlang_test::recording_codegen {
public:
    // Copies the arguments and then forwards them, so the caller still receives the id that the
    // base class assigns.
    uint32_t make_constant(const fx_type &type, const constant_value &value) override
    {
        last_type = type;
        last_value = value;
        return recording_codegen::make_constant(type, value);
    }

    fx_type last_type;
    constant_value last_value;
};

TEST(CodegenBase, FilledConstantsAreIntegersOrFloatsByKind)
{
    // Sampler and storage types follow the kind of value they hold: t_sampler2d_uint is filled
    // with the integer 1, t_storage2d_float with the bits of 1.0f.
    const struct {
        fx_type type;
        uint32_t expected_word;
        unsigned components;
    } cases[] = {
        {make_type(fx_type::t_int, 3), 1, 3},
        {make_type(fx_type::t_bool), 1, 1},
        {make_type(fx_type::t_min16uint, 2, 2), 1, 4},
        {make_type(fx_type::t_float, 4), std::bit_cast<uint32_t>(1.0f), 4},
        {make_type(fx_type::t_min16float, 4, 4), std::bit_cast<uint32_t>(1.0f), 16},
        {make_type(fx_type::t_sampler2d_uint, 4), 1, 4},
        {make_type(fx_type::t_storage2d_float, 1), std::bit_cast<uint32_t>(1.0f), 1},
    };
    for (const auto &c : cases) {
        constant_capture generator;
        generator.make_filled_constant(c.type, 1);
        EXPECT_EQ(generator.last_type, c.type);
        // Going through all 16 slots also proves that those past the type's components stay zero:
        // a 2x2 type fills four and leaves twelve.
        for (unsigned i = 0; i < 16; ++i)
            EXPECT_EQ(generator.last_value.slots[i].as_uint, i < c.components ? c.expected_word : 0u)
                << c.type.describe() << " slot " << i;
    }
}

TEST(CodegenBase, EqualConstantsShareAnIdAndBlocksTakeFreshIds)
{
    fxlang_test::recording_codegen generator;
    const fx_type float2 = make_type(fx_type::t_float, 2);
    const uint32_t first = generator.make_filled_constant(float2, 1);
    EXPECT_EQ(generator.make_filled_constant(float2, 1), first);
    EXPECT_NE(generator.make_filled_constant(float2, 2), first);
    // The shape and the requested value match the first constant, so only the base kind keeps the
    // ids apart.
    EXPECT_NE(generator.make_filled_constant(make_type(fx_type::t_int, 2), 1), first);

    const uint32_t block = generator.new_block_id();
    EXPECT_NE(block, 0u);
    EXPECT_NE(generator.new_block_id(), block);
}

TEST(CodegenBase, FindsTexturesById)
{
    fxlang_test::recording_codegen generator;
    fx_texture a, b;
    a.unique_name = "Va";
    b.unique_name = "Vb";
    generator.declare_texture(source_position(), a);
    generator.declare_texture(source_position(), b);
    // The id is read from b after its declaration. This is an ASSERT because the next line
    // dereferences the iterator.
    ASSERT_NE(generator.find_texture(b.id), generator.module.textures.end());
    EXPECT_EQ(generator.find_texture(b.id)->unique_name, "Vb");
    EXPECT_EQ(generator.find_texture(0), generator.module.textures.end());
    EXPECT_EQ(generator.calls, (std::vector<std::string>{"declare_texture Va", "declare_texture Vb"}));
}

TEST(ModuleRecords, DefaultsOfTexturesSamplersAndPasses)
{
    const fx_texture texture;
    EXPECT_EQ(texture.width, 1u);
    EXPECT_EQ(texture.dimensions, 2u);
    EXPECT_EQ(texture.format, 0u);
    EXPECT_EQ(texture.reserved, -1);

    const fx_sampler sampler;
    EXPECT_EQ(sampler.filter, 0x15);
    // The limits are compared as bit patterns: these are the lowest and the highest finite float.
    EXPECT_EQ(std::bit_cast<uint32_t>(sampler.min_lod), 0xFF7FFFFFu);
    EXPECT_EQ(std::bit_cast<uint32_t>(sampler.max_lod), 0x7F7FFFFFu);

    const fx_pass pass;
    EXPECT_EQ(pass.auto_mipmaps, 1);
    // Looking at a later element shows that the default fills the array beyond its first entry.
    EXPECT_EQ(pass.color_src[7], 1);
    EXPECT_EQ(pass.color_mask[3], 0xF);
    EXPECT_EQ(pass.stencil_read, 0xFF);
    EXPECT_EQ(pass.stencil_compare, 7);
    EXPECT_EQ(pass.topology, 4);
    EXPECT_EQ(pass.vertex_count, 3u);
    EXPECT_EQ(pass.size_z, 1u);
}

} // namespace
} // namespace fxlang
