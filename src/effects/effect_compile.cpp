/*
 * Compiles one effect file to SPIR-V, or takes the result from the cache. CompileEffect builds the
 * macro list once and uses it for the cache file's name, its key and the compile alike, so that
 * the three cannot disagree. On a miss, CompileSource preprocesses the file, parses it straight
 * into the code generator and takes out one module per entry point. Cached and fresh modules alike
 * must pass RefuseInvalidModules before the effect counts as usable. When cancel stops a compile
 * between its steps, the result is false and nothing is stored.
 */
#include "effects/effect_compile.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "compiler/codegen.hpp"
#include "compiler/frontend/parser.hpp"
#include "compiler/frontend/preprocessor.hpp"
#include "compiler/spirv/spirv_validation.hpp"
#include "effects/effect_cache.hpp"
#include "effects/uniform_setting.hpp"

namespace fx {
namespace {

// Spellings that older effects use for the sampling intrinsics.
constexpr std::string_view CompatibilityPrelude =
    "#define tex2Doffset(s, coords, offset) tex2D(s, coords, offset)\n"
    "#define tex2Dlodoffset(s, coords, offset) tex2Dlod(s, coords, offset)\n"
    "#define tex2Dgather(s, t, c) tex2Dgather##c(s, t)\n"
    "#define tex2Dgatheroffset(s, t, o, c) tex2Dgather##c(s, t, o)\n"
    "#define tex2Dgather0 tex2DgatherR\n"
    "#define tex2Dgather1 tex2DgatherG\n"
    "#define tex2Dgather2 tex2DgatherB\n"
    "#define tex2Dgather3 tex2DgatherA\n";

std::string Decimal(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    return text;
}

// Blank or empty text gives an empty view. The result points into the argument's characters, so it
// must be copied to outlive them, as CollectUsedDefinitions does. For a space, 12 and a tab, first
// is 1 and last is 2, which gives a length of 2.
std::string_view TrimSpacesAndTabs(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The macros the settings interface offers as the effect's adjustable definitions.
bool IsAdjustableDefinition(const std::string& name)
{
    // "BLUR_ON" has seven characters and is left out, "USE_BLUR" has eight and stays. INCLUDE_
    // rules a name out wherever it stands in it, the other spellings only at the start.
    return name.size() >= 8 && name[0] != '_' && !name.starts_with("BUFFER_") && !name.starts_with("LUMIVANE_") &&
           name.find("INCLUDE_") == std::string::npos;
}

void CollectUsedDefinitions(Effect& effect, const fxlang::fx_preprocessor& preprocessor)
{
    for (const auto& [name, value] : preprocessor.list_used_macros()) {
        if (!IsAdjustableDefinition(name)) continue;
        effect.used_definitions.push_back({name, std::string(TrimSpacesAndTabs(value))});
    }
    std::sort(effect.used_definitions.begin(), effect.used_definitions.end(),
              [](const Definition& a, const Definition& b) {
                  return a.name != b.name ? a.name < b.name : a.value < b.value;
              });
}

// Copies one SPIR-V module per entry point out of the generator.
bool TakeEntryPoints(Effect& effect, fxlang::codegen& generator, const std::function<bool()>& cancel)
{
    std::string bytes;
    for (const fxlang::fx_entry_point& entry : effect.module.entry_points) {
        if (cancel()) return false;
        if (!generator.entry_point_output(entry.name, bytes)) {
            effect.messages += generator.messages;
            return false;
        }
        // SPIR-V comes in words of four bytes, so 20 bytes make 5 words. The bytes are copied, not
        // reinterpreted in place, because a string's buffer need not be aligned for uint32_t.
        std::vector<uint32_t> words(bytes.size() / 4);
        std::copy_n(bytes.data(), words.size() * 4, reinterpret_cast<char*>(words.data()));
        effect.spirv[entry.name] = std::move(words);
    }
    return true;
}

// Preprocesses, parses and generates code for the effect file. The compiled-effect cache wraps
// this step: it is what a cache miss costs.
bool CompileSource(Effect& effect, const std::vector<Definition>& macros, const CompileOptions& options,
                   const std::function<bool()>& cancel)
{
    auto preprocessor = std::make_unique<fxlang::fx_preprocessor>();
    for (const Definition& macro : macros) {
        fxlang::fx_macro object;
        object.replacement = macro.value;
        object.predefined = true;
        preprocessor->define_macro(macro.name, object);
    }
    for (platform::HeldFolder& folder : IncludeSearchFolders(effect.path, options))
        preprocessor->add_search_folder(std::move(folder));

    // The macros are defined before this text and the effect's file is read after it: the older
    // spellings are in place when the effect uses them, while a job's definition of the same name
    // comes first and wins.
    preprocessor->process_text(std::string(CompatibilityPrelude), std::wstring());
    const bool preprocessed = preprocessor->process_file(effect.path);
    // Messages, files and lookups are taken over before the outcome is looked at, so a failed
    // preprocessing still tells why it failed and which files it read.
    effect.messages = preprocessor->messages;
    effect.included_files.push_back(effect.path);
    for (std::filesystem::path& file : preprocessor->list_included_files())
        effect.included_files.push_back(std::move(file));
    effect.lookups = preprocessor->list_lookups();
    effect.folders_left_out = preprocessor->list_folders_left_out();
    if (!preprocessed || cancel()) return false;
    CollectUsedDefinitions(effect, *preprocessor);

    std::unique_ptr<fxlang::codegen> generator = fxlang::new_spirv_generator(true, false, false, false, true);
    if (!generator) throw std::bad_alloc();
    auto parser = std::make_unique<fxlang::fx_parser>();
    const bool parsed = parser->parse_effect(preprocessor->output, generator.get());
    effect.messages += parser->messages;
    bool ok = false;
    if (parsed) {
        effect.module = generator->module;
        ok = TakeEntryPoints(effect, *generator, cancel);
    }
    if (ok) {
        BuildUniformSettings(effect);
        effect.compiled = true;
    }
    // The compiled mark set above is provisional: RefuseInvalidModules takes it back when a module
    // fails.
    return ok && RefuseInvalidModules(effect);
}

}  // namespace

std::vector<platform::HeldFolder> IncludeSearchFolders(const std::filesystem::path& effectPath,
                                                       const CompileOptions& options)
{
    std::vector<platform::HeldFolder> folders;
    const std::filesystem::path own = effectPath.parent_path();
    const auto& judged = options.include_folders.Folders();
    const auto listed =
        std::find_if(judged.begin(), judged.end(), [&](const JudgedFolder& folder) { return folder.path == own; });
    // An effect that was not found through the judged folders has its own folder judged alike.
    platform::HeldFolder held = listed != judged.end() ? listed->held : HoldEffectsFolder(own);
    // An own folder that could not be held is left out, and the search goes on with the others.
    // One from the judged list occurs twice, here and at its place below; what counts is that it
    // comes first.
    if (held) folders.push_back(std::move(held));
    for (const JudgedFolder& folder : judged) folders.push_back(folder.held);
    return folders;
}

std::vector<Definition> PredefinedMacros(const std::vector<Definition>& definitions, const CompileOptions& options)
{
    // The reciprocals are expanded as text, and their brackets keep the division whole: at a width
    // of 1920, 3 / BUFFER_RCP_WIDTH is 5760, where without them it would become 3 / 1.0 / 1920.
    std::vector<Definition> macros = {
        {"__LUMIVANE__", "60800"},
        {"__LUMIVANE_PERMUTATION__", "0"},
        {"__LUMIVANE_PERFORMANCE_MODE__", "0"},
        {"__VENDOR__", Decimal(options.vendor_id)},
        {"__DEVICE__", Decimal(options.device_id)},
        {"__RENDERER__", "131072"},
        {"__APPLICATION__", "0"},
        {"BUFFER_WIDTH", Decimal(options.width)},
        {"BUFFER_HEIGHT", Decimal(options.height)},
        {"BUFFER_RCP_WIDTH", "(1.0 / BUFFER_WIDTH)"},
        {"BUFFER_RCP_HEIGHT", "(1.0 / BUFFER_HEIGHT)"},
        {"BUFFER_COLOR_SPACE", options.hdr ? "2" : "1"},
        {"BUFFER_COLOR_FORMAT", options.hdr ? "10" : "87"},
        {"BUFFER_COLOR_BIT_DEPTH", options.hdr ? "16" : "8"},
    };
    for (const Definition& definition : definitions) {
        if (definition.name.empty()) continue;
        macros.push_back({definition.name, definition.value.empty() ? "1" : definition.value});
    }
    return macros;
}

// The map has no fixed order, so with several invalid modules it is open which one the message
// names. An effect without modules passes.
bool RefuseInvalidModules(Effect& effect)
{
    for (const auto& [name, words] : effect.spirv) {
        const std::string complaint = fxlang::validation_complaint(words);
        if (complaint.empty()) continue;
        effect.messages += "the compiler made an invalid module: " + complaint + " (" + name + ")\n";
        effect.compiled = false;
        return false;
    }
    return true;
}

bool CompileEffect(Effect& effect, const std::filesystem::path& path, const std::vector<Definition>& definitions,
                   const CompileOptions& options, const std::function<bool()>& cancel)
{
    effect.path = path;
    effect.file_name = PathUtf8(path.filename());
    const std::vector<Definition> macros = PredefinedMacros(definitions, options);
    if (options.cache_folder.empty()) return CompileSource(effect, macros, options, cancel);

    const std::filesystem::path cacheFile = CacheFilePath(options, path, macros);
    // Must run before the read below, or a file waiting in the other folder would be missed and
    // its effect compiled again.
    TakeCacheFileFromOtherFolder(options, cacheFile);
    // A cache file passes the same check as a fresh result before anything of it is used.
    if (ReadCacheFile(effect, cacheFile, macros, IncludeSearchFolders(path, options)) &&
        !CheckEffect(effect, options.limits) && RefuseInvalidModules(effect)) {
        BuildUniformSettings(effect);
        effect.compiled = true;
        effect.from_cache = true;
        return true;
    }
    // A rejected file may have filled parts of the effect.
    effect = Effect();
    // The reset wiped these two as well, and CompileSource finds the source through the effect's
    // path.
    effect.path = path;
    effect.file_name = PathUtf8(path.filename());
    // Taken before any source is read, so that a file saved during the compile is noticed.
    const auto start = std::filesystem::file_time_type::clock::now();
    // A failed or cancelled compile returns before the write, so it leaves no cache file; the
    // messages gathered so far stay in the effect for the caller.
    if (!CompileSource(effect, macros, options, cancel)) return false;
    WriteCacheFile(effect, cacheFile, macros, CacheDependencies(effect), start);
    return true;
}

}  // namespace fx
