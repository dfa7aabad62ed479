/*
 * Checks the binary payload that stores a compiled effect: its module, SPIR-V, messages and used
 * definitions. A set of Same overloads compares module records, and Deserialize wraps a
 * PayloadReader and reports whether the whole payload was consumed without error. One test
 * compiles a real effect and sends it through SerializeModule and back. The others write or patch
 * bytes by hand, so their offsets depend on the order of the lists: textures, samplers, storages,
 * uniforms, spec constants, the 4-byte block size, techniques, entry points, SPIR-V, messages,
 * definitions. A change to that order or to a field's width has to be followed in these offsets.
 */
#include "effects/effect_serialization.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <tuple>

#include "core/temp_folder.hpp"
#include "effects/cache_test_effect.hpp"
#include "effects/effect_compile.hpp"

namespace fx {
namespace {

// Field-by-field equality of the module records, qualifier bits included, so that a field that
// the payload drops shows up here.
bool Same(const fxlang::fx_type& a, const fxlang::fx_type& b) {
    return a.base == b.base && a.rows == b.rows && a.cols == b.cols &&
           a.qualifiers == b.qualifiers && a.array_length == b.array_length &&
           a.definition == b.definition;
}

bool Same(const fxlang::constant_value& a, const fxlang::constant_value& b) {
    // Slots are compared as raw words, so a float constant holding NaN still equals its copy, and
    // a zero that lost its sign does not.
    for (size_t i = 0; i < a.slots.size(); ++i)
        if (a.slots[i].as_uint != b.slots[i].as_uint) return false;
    // The sizes must match before the loop below indexes both lists. Elements are constants
    // themselves, so the comparison recurses through nested arrays and structs.
    if (a.text != b.text || a.elements.size() != b.elements.size()) return false;
    for (size_t i = 0; i < a.elements.size(); ++i)
        if (!Same(a.elements[i], b.elements[i])) return false;
    return true;
}

bool Same(const fxlang::fx_annotation& a, const fxlang::fx_annotation& b) {
    return Same(a.type, b.type) && a.name == b.name && Same(a.value, b.value);
}

bool Same(const fxlang::fx_binding& a, const fxlang::fx_binding& b) {
    return a.index == b.index && a.binding == b.binding && a.srgb == b.srgb;
}

bool Same(const fxlang::fx_entry_point& a, const fxlang::fx_entry_point& b) {
    return a.name == b.name && a.stage == b.stage;
}

// These declarations have to stand before the vector template. Its call to Same depends on T, so
// at instantiation only argument-dependent lookup can add overloads, and that searches fxlang, not
// this namespace. An overload declared after the template would not be found.
bool Same(const fxlang::fx_texture& a, const fxlang::fx_texture& b);
bool Same(const fxlang::fx_sampler& a, const fxlang::fx_sampler& b);
bool Same(const fxlang::fx_storage& a, const fxlang::fx_storage& b);
bool Same(const fxlang::fx_uniform& a, const fxlang::fx_uniform& b);
bool Same(const fxlang::fx_pass& a, const fxlang::fx_pass& b);
bool Same(const fxlang::fx_technique& a, const fxlang::fx_technique& b);

template <typename T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i])) return false;
    return true;
}

bool Same(const fxlang::fx_texture& a, const fxlang::fx_texture& b) {
    return std::tie(a.width, a.height, a.depth, a.mip_levels, a.dimensions, a.format, a.id,
                    a.name, a.unique_name, a.semantic, a.used_as_target, a.used_as_storage,
                    a.reserved) == std::tie(b.width, b.height, b.depth, b.mip_levels,
                                            b.dimensions, b.format, b.id, b.name, b.unique_name,
                                            b.semantic, b.used_as_target, b.used_as_storage,
                                            b.reserved) &&
           Same(a.annotations, b.annotations);
}

bool Same(const fxlang::fx_sampler& a, const fxlang::fx_sampler& b) {
    // The three level-of-detail floats are compared by their bytes, since NaN would make an exact
    // copy look different under ==.
    return std::tie(a.filter, a.address_u, a.address_v, a.address_w, a.id, a.name,
                    a.unique_name, a.texture, a.srgb) ==
               std::tie(b.filter, b.address_u, b.address_v, b.address_w, b.id, b.name,
                        b.unique_name, b.texture, b.srgb) &&
           std::memcmp(&a.min_lod, &b.min_lod, 4) == 0 &&
           std::memcmp(&a.max_lod, &b.max_lod, 4) == 0 &&
           std::memcmp(&a.lod_bias, &b.lod_bias, 4) == 0 && Same(a.type, b.type) &&
           Same(a.annotations, b.annotations);
}

bool Same(const fxlang::fx_storage& a, const fxlang::fx_storage& b) {
    return std::tie(a.mip_level, a.id, a.name, a.unique_name, a.texture) ==
               std::tie(b.mip_level, b.id, b.name, b.unique_name, b.texture) &&
           Same(a.type, b.type);
}

bool Same(const fxlang::fx_uniform& a, const fxlang::fx_uniform& b) {
    return std::tie(a.name, a.unique_name, a.size, a.offset, a.has_value) ==
               std::tie(b.name, b.unique_name, b.size, b.offset, b.has_value) &&
           Same(a.type, b.type) && Same(a.annotations, b.annotations) && Same(a.value, b.value);
}

bool Same(const fxlang::fx_pass& a, const fxlang::fx_pass& b) {
    return std::tie(a.name, a.target_names, a.vertex_shader, a.pixel_shader, a.compute_shader,
                    a.auto_mipmaps, a.clear_targets, a.blend_on, a.color_src, a.color_dst,
                    a.color_op, a.alpha_src, a.alpha_dst, a.alpha_op, a.srgb_output,
                    a.color_mask, a.stencil_on, a.stencil_read, a.stencil_write, a.stencil_ref,
                    a.stencil_compare, a.stencil_pass, a.stencil_fail, a.stencil_depth_fail,
                    a.topology, a.vertex_count, a.size_x, a.size_y, a.size_z) ==
               std::tie(b.name, b.target_names, b.vertex_shader, b.pixel_shader,
                        b.compute_shader, b.auto_mipmaps, b.clear_targets, b.blend_on,
                        b.color_src, b.color_dst, b.color_op, b.alpha_src, b.alpha_dst,
                        b.alpha_op, b.srgb_output, b.color_mask, b.stencil_on, b.stencil_read,
                        b.stencil_write, b.stencil_ref, b.stencil_compare, b.stencil_pass,
                        b.stencil_fail, b.stencil_depth_fail, b.topology, b.vertex_count,
                        b.size_x, b.size_y, b.size_z) &&
           Same(a.texture_slots, b.texture_slots) && Same(a.sampler_slots, b.sampler_slots) &&
           Same(a.storage_slots, b.storage_slots);
}

bool Same(const fxlang::fx_technique& a, const fxlang::fx_technique& b) {
    return a.name == b.name && Same(a.passes, b.passes) && Same(a.annotations, b.annotations);
}

void ExpectSameModule(const fxlang::fx_module& a, const fxlang::fx_module& b) {
    // One expectation per list, so that a failure names the list that differs and the remaining
    // ones are still checked.
    EXPECT_TRUE(Same(a.textures, b.textures));
    EXPECT_TRUE(Same(a.samplers, b.samplers));
    EXPECT_TRUE(Same(a.storages, b.storages));
    EXPECT_TRUE(Same(a.uniforms, b.uniforms));
    EXPECT_TRUE(Same(a.spec_constants, b.spec_constants));
    EXPECT_EQ(a.uniform_block_size, b.uniform_block_size);
    EXPECT_TRUE(Same(a.techniques, b.techniques));
    EXPECT_TRUE(Same(a.entry_points, b.entry_points));
}

// Reads the payload into the effect and returns true when no read failed and no byte is left over.
// The cursor is handed out on failure as well, so a caller can see how far reading got.
bool Deserialize(const std::string& payload, Effect& effect, uint64_t* cursor = nullptr) {
    PayloadReader reader(payload);
    DeserializeModule(reader, effect);
    if (cursor) *cursor = reader.cursor;
    return reader.AtEnd();
}

TEST(EffectSerializationTest, CompiledEffectRoundTrips) {
    TempFolder folder;
    const std::filesystem::path path = folder.path() / "CacheTest.fx";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the compiler opens it.
    std::ofstream(path, std::ios::binary) << CacheTestEffect;
    Effect original;
    CompileOptions options;
    options.width = 800;
    options.height = 600;
    ASSERT_TRUE(CompileEffect(original, path, {{"CACHE_TEST_STRENGTH", "3"}}, options,
                              [] { return false; }))
        << original.messages;
    // The payload is only worth testing when the effect exercises it.
    ASSERT_EQ(original.module.techniques.size(), 1u);
    ASSERT_EQ(original.module.techniques[0].passes.size(), 3u);
    ASSERT_FALSE(original.module.storages.empty());
    ASSERT_FALSE(original.used_definitions.empty());
    ASSERT_EQ(original.spirv.size(), 4u);
    // Replaces whatever the compiler reported with known text, so the message field is not empty
    // in the round trip.
    original.messages = "warning line\n";

    std::string payload;
    SerializeModule(payload, original);
    Effect copy;
    uint64_t cursor = 0;
    ASSERT_TRUE(Deserialize(payload, copy, &cursor));
    EXPECT_EQ(cursor, payload.size());
    ExpectSameModule(copy.module, original.module);
    EXPECT_EQ(copy.spirv, original.spirv);
    EXPECT_EQ(copy.messages, original.messages);
    EXPECT_EQ(copy.used_definitions, original.used_definitions);
}

TEST(EffectSerializationTest, EmptyEffectIsCountsAndBlockSize) {
    std::string payload;
    SerializeModule(payload, Effect());
    // Five list counts, the 4-byte block size, then techniques, entry points, SPIR-V, the message
    // length and definitions: 40 + 4 + 40 = 84 zero bytes. Empty strings and lists still cost
    // their 8-byte length.
    EXPECT_EQ(payload, std::string(5 * 8, '\0') + std::string(4, '\0') + std::string(5 * 8, '\0'));
    Effect effect;
    EXPECT_TRUE(Deserialize(payload, effect));
}

// Pins the byte layout of one record: every field at its own width, little-endian, no padding.
TEST(EffectSerializationTest, TextureRecordLayout) {
    Effect effect;
    fxlang::fx_texture texture;
    // The bytes of the width all differ, so a swapped order would show: 0x01020304 must be written
    // as 04 03 02 01.
    texture.width = 0x01020304;
    texture.height = 5;
    texture.depth = 0x0607;
    texture.mip_levels = 8;
    texture.dimensions = 3;
    texture.format = 10;
    texture.id = 11;
    texture.name = "ab";
    texture.unique_name = "c";
    texture.semantic = "";
    texture.used_as_target = 1;
    texture.used_as_storage = 0;
    texture.reserved = -2;
    effect.module.textures.push_back(texture);
    std::string payload;
    SerializeModule(payload, effect);

    // The 18 fixed bytes are width and height at 4 each, depth and mip levels at 2, dimensions and
    // format at 1, and the id at 4. The strings and the annotation count come next, and the two
    // flags and the signed reserved field close the record, with -2 stored as fe ff ff ff. Each
    // literal is given its length because it contains NUL bytes, which would otherwise end it
    // early.
    const std::string expected = std::string("\x01\0\0\0\0\0\0\0", 8) +  // count
                                 std::string("\x04\x03\x02\x01\x05\0\0\0\x07\x06\x08\0\x03\x0a\x0b\0\0\0", 18) +
                                 std::string("\x02\0\0\0\0\0\0\0ab", 10) +
                                 std::string("\x01\0\0\0\0\0\0\0c", 9) + std::string(8, '\0') +
                                 std::string(8, '\0') +  // annotations
                                 std::string("\x01\0\xfe\xff\xff\xff", 6);
    EXPECT_EQ(payload.substr(0, expected.size()), expected);
}

// A payload of just the texture list, with the given count, then the bytes that follow.
std::string TextureListPayload(uint64_t count, const std::string& rest) {
    std::string payload;
    AppendU64(payload, count);
    return payload + rest;
}

TEST(EffectSerializationTest, DamagedPayloadsClearTheFlag) {
    std::string good;
    {
        Effect effect;
        effect.messages = "abc";
        effect.spirv["main"] = {0x07230203, 1, 2};
        SerializeModule(good, effect);
    }
    // Offsets inside the good payload: 84 bytes of counts, except the spirv list and the message.
    const size_t spirvCount = 5 * 8 + 4 + 2 * 8;
    // The SPIR-V count sits at 60. Its 8 bytes, the name's 8-byte length and the 4 letters of
    // "main" put the word count at 80. Another 8 bytes and three 4-byte words put the message
    // length at 100.
    const size_t wordCount = spirvCount + 8 + 8 + 4;
    const size_t messageLength = wordCount + 8 + 12;
    // Overwrites one 8-byte count in a copy of the good payload; the total size stays the same.
    const auto patched = [&](size_t offset, uint64_t value) {
        std::string bytes = good;
        std::string field;
        AppendU64(field, value);
        bytes.replace(offset, 8, field);
        return bytes;
    };
    // The payload is 119 bytes long. After the word count 31 bytes remain, so 7 words would fit
    // and 8 words need 32. After the message length 11 remain, so 12 is one too many. The huge
    // values catch checks that overflow: 108 plus 2^64 - 8 wraps round to 100, which would look
    // like a position inside the payload.
    const struct {
        const char* name;
        std::string payload;
        bool sound;
    } cases[] = {
        {"as written", good, true},
        {"truncated by one byte", good.substr(0, good.size() - 1), false},
        {"one byte appended", good + '\0', false},
        {"empty", std::string(), false},
        {"list count past the end", patched(spirvCount, 1u << 30), false},
        {"word count one past the bytes", patched(wordCount, 8), false},
        {"word count of all ones", patched(wordCount, ~uint64_t{0}), false},
        {"string length one past the end", patched(messageLength, 3 + 8 + 1), false},
        {"string length huge", patched(messageLength, ~uint64_t{0} - 7), false},
    };
    for (const auto& c : cases) {
        Effect effect;
        EXPECT_EQ(Deserialize(c.payload, effect), c.sound) << c.name;
    }
}

TEST(EffectSerializationTest, ReaderEdges) {
    // A count larger than the bytes after it leaves the list untouched.
    Effect effect;
    effect.module.textures.resize(2);
    // With 24 bytes left, a count of 25 cannot be met even at one byte per record, so it is
    // refused before anything is resized. The cursor stays at 8, just past the count.
    const std::string payload = TextureListPayload(25, std::string(24, '\0'));
    PayloadReader reader(payload);
    DeserializeModule(reader, effect);
    EXPECT_FALSE(reader.ok);
    EXPECT_EQ(effect.module.textures.size(), 2u);
    EXPECT_EQ(reader.cursor, 8u);

    // A string that ends exactly at the end is read; one byte more is not.
    std::string text;
    AppendString(text, "xyz");
    PayloadReader exact(text);
    std::string read;
    ReadString(exact, read);
    EXPECT_TRUE(exact.AtEnd());
    EXPECT_EQ(read, "xyz");
    // The length still says 3 but only "xy" follows. The target keeps its old text instead of
    // receiving a partial string.
    PayloadReader shortOne(std::string_view(text).substr(0, text.size() - 1));
    read = "kept";
    ReadString(shortOne, read);
    EXPECT_FALSE(shortOne.ok);
    EXPECT_EQ(read, "kept");
    // After a failure every read yields zero.
    EXPECT_EQ(ReadU8(shortOne), 0u);
}

TEST(EffectSerializationTest, TypeBitsBeyondTheirFieldsAreDropped) {
    Effect effect;
    effect.module.storages.emplace_back();
    std::string payload;
    SerializeModule(payload, effect);
    // The storage's type follows the texture, sampler and storage counts and its mip level.
    const size_t type = 8 + 8 + 8 + 2;
    // These overwrite base, rows, cols and qualifiers, each stored as a 32-bit word but held in a
    // narrower field. 0x1FF keeps its low 8 bits, 17 is 0x11 and loses the bit worth 16, 0x21
    // loses the bit worth 32, and 0x12345 keeps its low 16 bits.
    const uint32_t words[4] = {0x1FF, 17, 0x21, 0x12345};
    std::memcpy(payload.data() + type, words, sizeof words);
    Effect read;
    ASSERT_TRUE(Deserialize(payload, read));
    const fxlang::fx_type& t = read.module.storages[0].type;
    EXPECT_EQ(t.base, 0xFFu);
    EXPECT_EQ(t.rows, 1u);
    EXPECT_EQ(t.cols, 1u);
    EXPECT_EQ(t.qualifiers, 0x2345u);
}

TEST(EffectSerializationTest, RepeatedEntryPointKeepsTheFirstCode) {
    // Zeros for every list and the block size before the SPIR-V list. Two entries named "main"
    // follow, with the single words 1 and 2; the later one must neither replace nor extend the
    // first.
    std::string payload(5 * 8 + 4 + 2 * 8, '\0');
    AppendU64(payload, 2);
    for (uint32_t word : {1u, 2u}) {
        AppendString(payload, "main");
        AppendU64(payload, 1);
        AppendU32(payload, word);
    }
    AppendString(payload, "");
    AppendU64(payload, 0);
    Effect effect;
    ASSERT_TRUE(Deserialize(payload, effect));
    EXPECT_EQ(effect.spirv.at("main"), std::vector<uint32_t>{1});
}

// Each nesting level costs only 80 bytes; a deep chain must be refused, not recursed into.
TEST(EffectSerializationTest, DeeplyNestedConstantIsRefused) {
    // Empty texture, sampler and storage lists, to reach the uniforms.
    std::string payload(3 * 8, '\0');
    AppendU64(payload, 1);  // one uniform
    // The uniform up to its value: 24 bytes of type, two empty names, size, offset, no annotations
    // and the has_value byte.
    payload += std::string(24 + 8 + 8 + 4 + 4 + 8 + 1, '\0');
    for (int level = 0; level < 100000; ++level) {
        // Each level is 64 bytes of slots, an empty text and an element count of 1, which makes
        // the next level its only element. At 100000 levels, one call per level could exhaust the
        // stack before any result is returned.
        payload += std::string(64 + 8, '\0');
        AppendU64(payload, 1);
    }
    Effect effect;
    EXPECT_FALSE(Deserialize(payload, effect));
}

}  // namespace
}  // namespace fx
