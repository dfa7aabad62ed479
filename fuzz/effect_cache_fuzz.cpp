// fuzz-links: corvanta_effects
// Cache files are read back from disk, where anything may have happened to them. The input is
// read as a cache file, as a payload, and as byte edits to a sound payload (so that random
// inputs reach deep into the records). The reader must never crash; a cache file with a sound
// header is accepted exactly when its payload parses to its end; and what was accepted writes
// back into a payload that reads again into the same bytes. What passes the check of a compile
// result then builds its settings and resets every value without a sanitizer's complaint.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/effect_cache.hpp"
#include "effects/effect_limits.hpp"
#include "effects/effect_serialization.hpp"
#include "effects/runtime.hpp"

namespace {

namespace fs = std::filesystem;

const std::vector<Definition> Macros = {{"BUFFER_WIDTH", "64"}, {"FUZZ", "1"}};
const std::string DependencyText = "// the effect's source\n";

// A payload with one of every record, so that edits land in each of them.
std::string SoundPayload()
{
    fx::Effect effect;
    fxlang::fx_annotation annotation;
    annotation.name = "ui_label";
    annotation.value.text = "Label";
    annotation.value.elements.resize(2);
    fxlang::fx_texture texture;
    texture.name = texture.unique_name = "Tex";
    texture.annotations.push_back(annotation);
    effect.module.textures.push_back(texture);
    fxlang::fx_sampler sampler;
    sampler.name = sampler.unique_name = "Samp";
    sampler.texture = "Tex";
    effect.module.samplers.push_back(sampler);
    fxlang::fx_storage storage;
    storage.name = "Store";
    effect.module.storages.push_back(storage);
    fxlang::fx_uniform uniform;
    uniform.name = "Strength";
    uniform.annotations.push_back(annotation);
    effect.module.uniforms.push_back(uniform);
    effect.module.spec_constants.push_back(uniform);
    effect.module.uniform_block_size = 16;
    fxlang::fx_pass pass;
    pass.name = "P";
    pass.texture_slots.resize(1);
    pass.sampler_slots.resize(1);
    pass.storage_slots.resize(1);
    fxlang::fx_technique technique;
    technique.name = "T";
    technique.passes.push_back(pass);
    effect.module.techniques.push_back(technique);
    effect.module.entry_points.push_back({"main", fxlang::fx_shader_stage::pixel});
    // A header and the entry point "main" of the fragment stage.
    effect.spirv["main"] = {0x07230203, 0x00010300, 0, 8, 0, 5u << 16 | 15, 4, 1, 0x6e69616d, 0};
    effect.messages = "warning\n";
    effect.used_definitions.push_back({"MY_OPTION", "1"});
    std::string payload;
    fx::SerializeModule(payload, effect);
    return payload;
}

// Holds one dependency file for the cache files made from the inputs.
struct Workspace {
    fs::path folder = fs::temp_directory_path() / ("corvanta-cache-fuzz-" + std::to_string(::getpid()));
    fs::path dependency = folder / "effect.fx";
    uint64_t files = 0;
    std::string base = SoundPayload();

    Workspace()
    {
        fs::create_directories(folder);
        if (!fx::WriteFileAtomic(dependency, DependencyText)) std::abort();
    }
    ~Workspace()
    {
        std::error_code error;
        fs::remove_all(folder, error);
    }

    // A new name for every file: replacing one file over and over makes some file systems
    // flush to disk each time.
    bool Read(fx::Effect& effect, const std::string& bytes)
    {
        const fs::path file = folder / ("effect-" + std::to_string(++files) + ".bin");
        if (!fx::WriteFileAtomic(file, bytes)) std::abort();
        const bool accepted = fx::ReadCacheFile(effect, file, Macros, {});
        fs::remove(file);
        return accepted;
    }
};

std::string CacheFileAround(const std::string& payload, const std::string& dependency)
{
    std::string file("CORFXC1\0", 8);
    fx::AppendU32(file, fx::CacheVersion);
    fx::AppendU64(file, fx::CacheKeyHash(Macros, {DependencyText}, {}));
    fx::AppendU64(file, 1);
    fx::AppendString(file, dependency);
    fx::AppendU64(file, 0);  // no lookups
    fx::AppendU64(file, fx::Fnv1a64(payload));
    return file + payload;
}

bool ParsesToTheEnd(const std::string& payload, fx::Effect& effect)
{
    fx::PayloadReader reader(payload);
    fx::DeserializeModule(reader, effect);
    return reader.AtEnd();
}

// What a cache hit goes on to do with an effect that passed its check.
void UseAccepted(fx::Effect& effect)
{
    static fx::Runtime runtime;
    if (fx::CheckEffect(effect, fx::DeviceLimits{})) return;
    fx::BuildUniformSettings(effect);
    for (const fx::UniformSetting& setting : effect.settings) runtime.ResetUniform(effect, setting);
}

void Check(Workspace& workspace, const std::string& payload)
{
    fx::Effect parsed;
    const bool sound = ParsesToTheEnd(payload, parsed);
    if (sound) UseAccepted(parsed);

    fx::Effect read;
    if (workspace.Read(read, CacheFileAround(payload, workspace.dependency)) != sound) std::abort();
    if (!sound) return;

    std::string once;
    fx::SerializeModule(once, parsed);
    fx::Effect again;
    if (!ParsesToTheEnd(once, again)) std::abort();
    std::string twice;
    fx::SerializeModule(twice, again);
    if (twice != once) std::abort();
}

// The first byte tells how many (16-bit offset, byte) edits follow and whether to cut the end.
std::string Edited(const std::string& base, const uint8_t* data, size_t size)
{
    std::string payload = base;
    if (size == 0) return payload;
    const size_t edits = std::min<size_t>(data[0] % 6 + 1, (size - 1) / 3);
    for (size_t e = 0; e < edits; ++e) {
        const uint8_t* edit = data + 1 + 3 * e;
        payload[(edit[0] | (edit[1] << 8)) % payload.size()] = static_cast<char>(edit[2]);
    }
    if (data[0] & 0x80) payload.resize(payload.size() - 1 - data[size - 1] % 16);
    return payload;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Workspace workspace;
    const std::string input(reinterpret_cast<const char*>(data), size);

    fx::Effect effect;
    workspace.Read(effect, input);

    Check(workspace, input);
    Check(workspace, Edited(workspace.base, data, size));
    return 0;
}
