#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiler/frontend/source_paths.hpp"
#include "compiler/fx_module.hpp"
#include "core/definition.hpp"
#include "effects/effect_limits.hpp"
#include "effects/judged_folders.hpp"
#include "effects/texture_files.hpp"
#include "effects/uniform_setting.hpp"

namespace fx {

struct EffectGpu;

// A path as UTF-8 text.
inline std::string PathUtf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// One loaded effect. It travels from its compile job to the main thread by moving.
struct Effect {
    std::filesystem::path path;
    std::string file_name;  // with extension, as found on disk
    bool compiled = false;
    bool from_cache = false;
    std::string messages;                                   // compiler lines, or the failure text
    std::vector<std::filesystem::path> included_files;      // the effect itself first
    std::vector<fxlang::source_lookup> lookups;             // every name #include and exists looked for
    std::vector<fxlang::folder_left_out> folders_left_out;  // passed over by those lookups
    std::vector<Definition> used_definitions;
    fxlang::fx_module module;
    std::unordered_map<std::string, std::vector<uint32_t>> spirv;  // by entry-point name
    std::vector<UniformSetting> settings;
    std::vector<uint8_t> values;                                     // the uniform buffer's bytes
    std::unordered_map<std::string, TextureImage> preloaded_images;  // by texture unique name
    std::unordered_map<std::string, std::string> texture_keys;       // unique name -> pool key
    std::shared_ptr<EffectGpu> gpu;
    bool gpu_failed = false;

    Effect() = default;
    Effect(Effect&&) noexcept = default;
    Effect& operator=(Effect&&) noexcept = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
};

// Why an effect did not compile: the first line of its messages that is no warning, as warnings
// fail nothing, with the effect's own folder left off the name of its file there.
std::string FirstError(const Effect& effect);
// "<name> did not compile: <error>", the sentence that names a failed compile wherever one is told.
std::string DidNotCompile(const std::string& name, const std::string& error);

// The options of one compile job.
struct CompileOptions {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t vendor_id = 0;
    uint32_t device_id = 0;
    bool hdr = false;
    JudgedFolders include_folders;
    std::filesystem::path cache_folder;
    std::filesystem::path other_cache_folder;
    // What a cached result must fit, as a fresh one must once it reaches the graphics card.
    DeviceLimits limits;
};

// A definition change to undo when its effect then fails to compile.
struct DefinitionRevert {
    std::string file_name;
    std::string name;
    std::optional<std::string> old_value;  // absent: the definition did not exist
};

}  // namespace fx
