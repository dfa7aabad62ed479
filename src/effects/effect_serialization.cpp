/*
 * Writes a compiled effect's module, SPIR-V, messages and used definitions to a byte string and
 * reads them back. The format has no tags or field names: integers are little-endian, strings and
 * lists start with a 64-bit count, and each Read function must take the same fields, widths and
 * order as its Append counterpart. Errors are kept in reader.ok: once it is false, later reads
 * yield zeros or leave their target alone and the cursor stays put, so one check at the end of a
 * load is enough.
 */
#include "effects/effect_serialization.hpp"

#include <bit>
#include <cstring>
#include <utility>

namespace fx {
namespace {

// Array constants hold their elements as nested constants; real effects nest a few levels at
// most, and a damaged file must not recurse deep enough to exhaust the stack.
constexpr int MaxConstantNesting = 64;

// Builds an unsigned value from little-endian bytes, whatever the machine's own order: 34 12 reads
// as 0x1234. With too few bytes left it clears ok, returns 0 and does not move the cursor.
template <typename T>
T ReadFixed(PayloadReader& reader)
{
    if (!reader.ok || reader.Remaining() < sizeof(T)) {
        reader.ok = false;
        return 0;
    }
    T value = 0;
    // The byte is widened to T before the shift, because shifting a promoted int by 32 or more, as
    // the upper half of a 64-bit value needs, is undefined.
    for (size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | (static_cast<T>(reader.data[reader.cursor + i]) << (8 * i)));
    reader.cursor += sizeof(T);
    return value;
}

// The inverse of ReadFixed, lowest byte first: the 16-bit value 0x1234 is written as 34 12.
template <typename T>
void AppendFixed(std::string& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A count never exceeds the bytes left, and the list grows one element at a time, so memory
// follows the bytes actually read rather than a damaged count.
template <typename T, typename ReadElement>
void ReadList(PayloadReader& reader, std::vector<T>& list, ReadElement readElement)
{
    const uint64_t count = ReadU64(reader);
    // The comparison works because every element type read here takes at least one byte. A count
    // of 1000 with 40 bytes left is refused before any element is made, and the list keeps what it
    // held.
    if (!reader.ok || count > reader.Remaining()) {
        reader.ok = false;
        return;
    }
    list.clear();
    // Each element is created in place and then filled, so after a failure the last one may be
    // only partly read.
    for (uint64_t i = 0; i < count && reader.ok; ++i) readElement(reader, list.emplace_back());
}

// Writes the count that ReadList expects, then the elements. An empty list is just eight zero
// bytes.
template <typename T, typename WriteElement>
void AppendList(std::string& out, const std::vector<T>& list, WriteElement writeElement)
{
    AppendU64(out, list.size());
    for (const T& element : list) writeElement(out, element);
}

// No length is stored, as N is fixed by the array's type. Changing N therefore changes the
// payload's layout.
template <size_t N>
void ReadBytes(PayloadReader& reader, std::array<uint8_t, N>& bytes)
{
    for (uint8_t& byte : bytes) byte = ReadU8(reader);
}

template <size_t N>
void AppendBytes(std::string& out, const std::array<uint8_t, N>& bytes)
{
    for (uint8_t byte : bytes) AppendU8(out, byte);
}

// The bit pattern travels, not a rounded number, so -0 and NaNs come back as they were written.
float ReadFloat(PayloadReader& reader)
{
    return std::bit_cast<float>(ReadU32(reader));
}
void AppendFloat(std::string& out, float value)
{
    AppendU32(out, std::bit_cast<uint32_t>(value));
}

// Negative numbers pass through their unsigned form: -1 is stored as FF FF FF FF and converts back
// to -1.
int32_t ReadI32(PayloadReader& reader)
{
    return static_cast<int32_t>(ReadU32(reader));
}
void AppendI32(std::string& out, int32_t value)
{
    AppendU32(out, static_cast<uint32_t>(value));
}

// Each field takes four bytes in the payload, but the first four keep only their low bits: 8 for
// base, 4 for rows and cols, 16 for qualifiers. A larger stored value is cut without failing the
// read, so rows stored as 0x14 becomes 4.
void ReadType(PayloadReader& reader, fxlang::fx_type& type)
{
    type.base = ReadU32(reader) & 0xFF;
    type.rows = ReadU32(reader) & 0xF;
    type.cols = ReadU32(reader) & 0xF;
    type.qualifiers = ReadU32(reader) & 0xFFFF;
    type.array_length = ReadI32(reader);
    type.definition = ReadU32(reader);
}

void AppendType(std::string& out, const fxlang::fx_type& type)
{
    AppendU32(out, type.base);
    AppendU32(out, type.rows);
    AppendU32(out, type.cols);
    AppendU32(out, type.qualifiers);
    AppendI32(out, type.array_length);
    AppendU32(out, type.definition);
}

// depth is 0 for the outermost constant and grows by one for each level of elements. Depths 0 to
// 63 are accepted; a constant at depth 64 fails the whole read, even if it has no elements of its
// own.
void ReadConstant(PayloadReader& reader, fxlang::constant_value& value, int depth)
{
    for (fxlang::constant_slot& slot : value.slots) slot.as_uint = ReadU32(reader);
    ReadString(reader, value.text);
    // Clearing ok is what ends the recursion: the ReadList below then returns before it creates an
    // element.
    if (depth >= MaxConstantNesting) reader.ok = false;
    ReadList(reader, value.elements,
             [depth](PayloadReader& r, fxlang::constant_value& element) { ReadConstant(r, element, depth + 1); });
}

// Calls itself through AppendList for nested elements. A constant without elements ends with a
// zero count, which stops the recursion here and in ReadConstant.
void AppendConstant(std::string& out, const fxlang::constant_value& value)
{
    for (const fxlang::constant_slot& slot : value.slots) AppendU32(out, slot.as_uint);
    AppendString(out, value.text);
    AppendList(out, value.elements, AppendConstant);
}

void ReadAnnotation(PayloadReader& reader, fxlang::fx_annotation& annotation)
{
    ReadType(reader, annotation.type);
    ReadString(reader, annotation.name);
    // The nesting depth starts again at 0, so the limit applies to each annotation's value and not
    // to the payload as a whole.
    ReadConstant(reader, annotation.value, 0);
}

void AppendAnnotation(std::string& out, const fxlang::fx_annotation& annotation)
{
    AppendType(out, annotation.type);
    AppendString(out, annotation.name);
    AppendConstant(out, annotation.value);
}

// The widths are part of the format: depth and mip_levels take two bytes, dimensions and format
// one. Reading a field at another width would shift everything after it, often without an error
// until a later count looks too large.
void ReadTexture(PayloadReader& reader, fxlang::fx_texture& texture)
{
    texture.width = ReadU32(reader);
    texture.height = ReadU32(reader);
    texture.depth = ReadU16(reader);
    texture.mip_levels = ReadU16(reader);
    texture.dimensions = ReadU8(reader);
    texture.format = ReadU8(reader);
    texture.id = ReadU32(reader);
    ReadString(reader, texture.name);
    ReadString(reader, texture.unique_name);
    ReadString(reader, texture.semantic);
    ReadList(reader, texture.annotations, ReadAnnotation);
    texture.used_as_target = ReadU8(reader);
    texture.used_as_storage = ReadU8(reader);
    texture.reserved = ReadI32(reader);
}

void AppendTexture(std::string& out, const fxlang::fx_texture& texture)
{
    AppendU32(out, texture.width);
    AppendU32(out, texture.height);
    AppendU16(out, texture.depth);
    AppendU16(out, texture.mip_levels);
    AppendU8(out, texture.dimensions);
    AppendU8(out, texture.format);
    AppendU32(out, texture.id);
    AppendString(out, texture.name);
    AppendString(out, texture.unique_name);
    AppendString(out, texture.semantic);
    AppendList(out, texture.annotations, AppendAnnotation);
    AppendU8(out, texture.used_as_target);
    AppendU8(out, texture.used_as_storage);
    AppendI32(out, texture.reserved);
}

// The seven fields up to lod_bias are the ones SamplerKeyOf uses. As the floats keep their exact
// bits, a record that was read back gives the same key as the one written.
void ReadSampler(PayloadReader& reader, fxlang::fx_sampler& sampler)
{
    sampler.filter = ReadU8(reader);
    sampler.address_u = ReadU8(reader);
    sampler.address_v = ReadU8(reader);
    sampler.address_w = ReadU8(reader);
    sampler.min_lod = ReadFloat(reader);
    sampler.max_lod = ReadFloat(reader);
    sampler.lod_bias = ReadFloat(reader);
    ReadType(reader, sampler.type);
    sampler.id = ReadU32(reader);
    ReadString(reader, sampler.name);
    ReadString(reader, sampler.unique_name);
    ReadString(reader, sampler.texture);
    ReadList(reader, sampler.annotations, ReadAnnotation);
    sampler.srgb = ReadU8(reader);
}

void AppendSampler(std::string& out, const fxlang::fx_sampler& sampler)
{
    AppendU8(out, sampler.filter);
    AppendU8(out, sampler.address_u);
    AppendU8(out, sampler.address_v);
    AppendU8(out, sampler.address_w);
    AppendFloat(out, sampler.min_lod);
    AppendFloat(out, sampler.max_lod);
    AppendFloat(out, sampler.lod_bias);
    AppendType(out, sampler.type);
    AppendU32(out, sampler.id);
    AppendString(out, sampler.name);
    AppendString(out, sampler.unique_name);
    AppendString(out, sampler.texture);
    AppendList(out, sampler.annotations, AppendAnnotation);
    AppendU8(out, sampler.srgb);
}

// Unlike textures and samplers, storages carry no annotation list in the payload.
void ReadStorage(PayloadReader& reader, fxlang::fx_storage& storage)
{
    storage.mip_level = ReadU16(reader);
    ReadType(reader, storage.type);
    storage.id = ReadU32(reader);
    ReadString(reader, storage.name);
    ReadString(reader, storage.unique_name);
    ReadString(reader, storage.texture);
}

void AppendStorage(std::string& out, const fxlang::fx_storage& storage)
{
    AppendU16(out, storage.mip_level);
    AppendType(out, storage.type);
    AppendU32(out, storage.id);
    AppendString(out, storage.name);
    AppendString(out, storage.unique_name);
    AppendString(out, storage.texture);
}

// Serves both uniforms and specialization constants, which share one layout.
void ReadUniform(PayloadReader& reader, fxlang::fx_uniform& uniform)
{
    ReadType(reader, uniform.type);
    ReadString(reader, uniform.name);
    ReadString(reader, uniform.unique_name);
    uniform.size = ReadU32(reader);
    uniform.offset = ReadU32(reader);
    ReadList(reader, uniform.annotations, ReadAnnotation);
    uniform.has_value = ReadU8(reader);
    // Read whatever has_value says, since AppendUniform writes the value in either case. Skipping
    // it would leave its bytes to be taken for the next record.
    ReadConstant(reader, uniform.value, 0);
}

void AppendUniform(std::string& out, const fxlang::fx_uniform& uniform)
{
    AppendType(out, uniform.type);
    AppendString(out, uniform.name);
    AppendString(out, uniform.unique_name);
    AppendU32(out, uniform.size);
    AppendU32(out, uniform.offset);
    AppendList(out, uniform.annotations, AppendAnnotation);
    AppendU8(out, uniform.has_value);
    AppendConstant(out, uniform.value);
}

// Does not touch srgb, so sampler and storage slots keep the value a new element starts with.
void ReadBinding(PayloadReader& reader, fxlang::fx_binding& binding)
{
    binding.index = ReadU64(reader);
    binding.binding = ReadU32(reader);
}

void AppendBinding(std::string& out, const fxlang::fx_binding& binding)
{
    AppendU64(out, binding.index);
    AppendU32(out, binding.binding);
}

// Texture slots alone carry the sRGB flag.
void ReadTextureBinding(PayloadReader& reader, fxlang::fx_binding& binding)
{
    ReadBinding(reader, binding);
    binding.srgb = ReadU8(reader);
}

void AppendTextureBinding(std::string& out, const fxlang::fx_binding& binding)
{
    AppendBinding(out, binding);
    AppendU8(out, binding.srgb);
}

void ReadPass(PayloadReader& reader, fxlang::fx_pass& pass)
{
    ReadString(reader, pass.name);
    // No count is stored for the target names. Both sides loop over the container as it stands, so
    // its length is part of the format.
    for (std::string& target : pass.target_names) ReadString(reader, target);
    ReadString(reader, pass.vertex_shader);
    ReadString(reader, pass.pixel_shader);
    ReadString(reader, pass.compute_shader);
    pass.auto_mipmaps = ReadU8(reader);
    pass.clear_targets = ReadU8(reader);
    ReadBytes(reader, pass.blend_on);
    ReadBytes(reader, pass.color_src);
    ReadBytes(reader, pass.color_dst);
    ReadBytes(reader, pass.color_op);
    ReadBytes(reader, pass.alpha_src);
    ReadBytes(reader, pass.alpha_dst);
    ReadBytes(reader, pass.alpha_op);
    pass.srgb_output = ReadU8(reader);
    ReadBytes(reader, pass.color_mask);
    // The pointers let one loop fill nine single-byte fields. Their order must match the list of
    // values in AppendPass.
    for (uint8_t* field :
         {&pass.stencil_on, &pass.stencil_read, &pass.stencil_write, &pass.stencil_ref, &pass.stencil_compare,
          &pass.stencil_pass, &pass.stencil_fail, &pass.stencil_depth_fail, &pass.topology})
        *field = ReadU8(reader);
    pass.vertex_count = ReadU32(reader);
    pass.size_x = ReadU32(reader);
    pass.size_y = ReadU32(reader);
    pass.size_z = ReadU32(reader);
    // A texture slot takes 13 bytes, the other two kinds 12, so each list must be read with the
    // function that matches its writer.
    ReadList(reader, pass.texture_slots, ReadTextureBinding);
    ReadList(reader, pass.sampler_slots, ReadBinding);
    ReadList(reader, pass.storage_slots, ReadBinding);
}

void AppendPass(std::string& out, const fxlang::fx_pass& pass)
{
    AppendString(out, pass.name);
    for (const std::string& target : pass.target_names) AppendString(out, target);
    AppendString(out, pass.vertex_shader);
    AppendString(out, pass.pixel_shader);
    AppendString(out, pass.compute_shader);
    AppendU8(out, pass.auto_mipmaps);
    AppendU8(out, pass.clear_targets);
    AppendBytes(out, pass.blend_on);
    AppendBytes(out, pass.color_src);
    AppendBytes(out, pass.color_dst);
    AppendBytes(out, pass.color_op);
    AppendBytes(out, pass.alpha_src);
    AppendBytes(out, pass.alpha_dst);
    AppendBytes(out, pass.alpha_op);
    AppendU8(out, pass.srgb_output);
    AppendBytes(out, pass.color_mask);
    // Same order as the pointer list in ReadPass; a field added or moved here must be added or
    // moved there too.
    for (uint8_t field :
         {pass.stencil_on, pass.stencil_read, pass.stencil_write, pass.stencil_ref, pass.stencil_compare,
          pass.stencil_pass, pass.stencil_fail, pass.stencil_depth_fail, pass.topology})
        AppendU8(out, field);
    AppendU32(out, pass.vertex_count);
    AppendU32(out, pass.size_x);
    AppendU32(out, pass.size_y);
    AppendU32(out, pass.size_z);
    AppendList(out, pass.texture_slots, AppendTextureBinding);
    AppendList(out, pass.sampler_slots, AppendBinding);
    AppendList(out, pass.storage_slots, AppendBinding);
}

void ReadTechnique(PayloadReader& reader, fxlang::fx_technique& technique)
{
    ReadString(reader, technique.name);
    ReadList(reader, technique.passes, ReadPass);
    ReadList(reader, technique.annotations, ReadAnnotation);
}

void AppendTechnique(std::string& out, const fxlang::fx_technique& technique)
{
    AppendString(out, technique.name);
    AppendList(out, technique.passes, AppendPass);
    AppendList(out, technique.annotations, AppendAnnotation);
}

void ReadEntryPoint(PayloadReader& reader, fxlang::fx_entry_point& entry)
{
    ReadString(reader, entry.name);
    // The stage is stored as the enum's number, so renumbering fx_shader_stage would change the
    // meaning of payloads already written.
    entry.stage = static_cast<fxlang::fx_shader_stage>(ReadU32(reader));
}

void AppendEntryPoint(std::string& out, const fxlang::fx_entry_point& entry)
{
    AppendString(out, entry.name);
    AppendU32(out, static_cast<uint32_t>(entry.stage));
}

void ReadDefinition(PayloadReader& reader, Definition& definition)
{
    ReadString(reader, definition.name);
    ReadString(reader, definition.value);
}

void AppendDefinition(std::string& out, const Definition& definition)
{
    AppendString(out, definition.name);
    AppendString(out, definition.value);
}

using EntryPointCode = std::pair<std::string, std::vector<uint32_t>>;

// Reads one entry point's name and its SPIR-V words. The count is in words, not bytes.
void ReadCode(PayloadReader& reader, EntryPointCode& code)
{
    ReadString(reader, code.first);
    const uint64_t count = ReadU64(reader);
    // The bytes left are divided rather than the count multiplied, because count * 4 could wrap
    // around for a huge count and pass the test. With 10 bytes left, at most 2 words are accepted.
    // This also bounds the resize below.
    if (!reader.ok || count > reader.Remaining() / 4) {
        reader.ok = false;
        return;
    }
    std::vector<uint32_t>& words = code.second;
    words.resize(count);
    // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (count == 0) return;
    // On a little-endian machine the payload's byte order is already that of memory, so the words
    // are copied in one block. Other machines assemble them one by one, with the same result.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(words.data(), reader.data + reader.cursor, count * 4);
        reader.cursor += count * 4;
    } else {
        for (uint32_t& word : words) word = ReadU32(reader);
    }
}

// Three words are written as the count 3 followed by 12 bytes. Both branches produce the same
// bytes, so a payload does not depend on the machine that wrote it.
void AppendCode(std::string& out, const std::string& name, const std::vector<uint32_t>& words)
{
    AppendString(out, name);
    AppendU64(out, words.size());
    if (words.empty()) return;
    if constexpr (std::endian::native == std::endian::little) {
        out.append(reinterpret_cast<const char*>(words.data()), words.size() * 4);
    } else {
        for (uint32_t word : words) AppendU32(out, word);
    }
}

}  // namespace

uint8_t ReadU8(PayloadReader& reader)
{
    return ReadFixed<uint8_t>(reader);
}
uint16_t ReadU16(PayloadReader& reader)
{
    return ReadFixed<uint16_t>(reader);
}
uint32_t ReadU32(PayloadReader& reader)
{
    return ReadFixed<uint32_t>(reader);
}
uint64_t ReadU64(PayloadReader& reader)
{
    return ReadFixed<uint64_t>(reader);
}

// The length is checked before anything is allocated. On failure text keeps its earlier content;
// on success it holds its own copy of the bytes, which may include zeros.
void ReadString(PayloadReader& reader, std::string& text)
{
    const uint64_t length = ReadU64(reader);
    if (!reader.ok || length > reader.Remaining()) {
        reader.ok = false;
        return;
    }
    text.assign(reinterpret_cast<const char*>(reader.data + reader.cursor), length);
    reader.cursor += length;
}

void AppendU8(std::string& out, uint8_t value)
{
    out.push_back(static_cast<char>(value));
}
void AppendU16(std::string& out, uint16_t value)
{
    AppendFixed(out, value);
}
void AppendU32(std::string& out, uint32_t value)
{
    AppendFixed(out, value);
}
void AppendU64(std::string& out, uint64_t value)
{
    AppendFixed(out, value);
}

// The length goes first and no terminator is written, so text with zero bytes in it survives the
// round trip.
void AppendString(std::string& out, std::string_view text)
{
    AppendU64(out, text.size());
    out.append(text);
}

// Appends to the payload without clearing it, so bytes the caller put there first are kept. The
// order of the sections must stay the same as in DeserializeModule.
void SerializeModule(std::string& payload, const Effect& effect)
{
    const fxlang::fx_module& module = effect.module;
    AppendList(payload, module.textures, AppendTexture);
    AppendList(payload, module.samplers, AppendSampler);
    AppendList(payload, module.storages, AppendStorage);
    AppendList(payload, module.uniforms, AppendUniform);
    AppendList(payload, module.spec_constants, AppendUniform);
    AppendU32(payload, module.uniform_block_size);
    AppendList(payload, module.techniques, AppendTechnique);
    AppendList(payload, module.entry_points, AppendEntryPoint);
    // spirv is a map, which AppendList does not take, so its count and entries are written by hand
    // in the same layout. That lets DeserializeModule read them with ReadList.
    AppendU64(payload, effect.spirv.size());
    for (const auto& [name, words] : effect.spirv) AppendCode(payload, name, words);
    AppendString(payload, effect.messages);
    AppendList(payload, effect.used_definitions, AppendDefinition);
}

// Reads from the cursor onwards and leaves it after the last section. Nothing is returned: the
// caller must check reader.ok afterwards, as a failed read leaves the effect partly filled. The
// effect should come in new, because the lists are replaced but entries already in spirv are kept.
void DeserializeModule(PayloadReader& reader, Effect& effect)
{
    fxlang::fx_module& module = effect.module;
    ReadList(reader, module.textures, ReadTexture);
    ReadList(reader, module.samplers, ReadSampler);
    ReadList(reader, module.storages, ReadStorage);
    ReadList(reader, module.uniforms, ReadUniform);
    ReadList(reader, module.spec_constants, ReadUniform);
    module.uniform_block_size = ReadU32(reader);
    ReadList(reader, module.techniques, ReadTechnique);
    ReadList(reader, module.entry_points, ReadEntryPoint);

    // ReadList fills elements in place, which a map's constant keys do not allow, so the code is
    // gathered in a vector first and then moved into the map without copying the words.
    std::vector<EntryPointCode> code;
    ReadList(reader, code, ReadCode);
    // The first entry of a repeated name stays.
    for (EntryPointCode& entry : code) effect.spirv.try_emplace(std::move(entry.first), std::move(entry.second));

    ReadString(reader, effect.messages);
    ReadList(reader, effect.used_definitions, ReadDefinition);
}

}  // namespace fx
