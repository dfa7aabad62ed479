// The running preset's effect tiles, the settings rows of one tile, and the preset's missing
// effects and add-ons.

#include <algorithm>
#include <limits>

#include "app/app.hpp"
#include "launcher/model/addons_access.hpp"
#include "launcher/model/describe.hpp"
#include "launcher/model/launcher_state.hpp"

namespace launcher {

namespace {

// Stands for no tile in settings_tile. As the largest size_t it lies beyond any real tile number,
// so Resolve refuses every tile that exists.
constexpr size_t NoTile = std::numeric_limits<size_t>::max();

// Covers effects that did not compile and those that failed later on the GPU. The tile keeps
// did_not_compile apart, so the two can be told from each other.
bool EffectFailed(const fx::Effect& effect)
{
    return !effect.compiled || effect.gpu_failed;
}

std::string TileName(const fx::Technique& technique)
{
    return technique.label.empty() ? technique.name : technique.label;
}

std::string FirstLine(const std::string& text)
{
    // Without a line break the search gives npos, and substr then returns the whole text.
    return text.substr(0, text.find_first_of("\r\n"));
}

// Walks the visible techniques and the cached tiles side by side. With technique 1 of three
// hidden, tile 0 must stand for technique 0 and tile 1 for technique 2. The values that
// DescribeEffects sets each frame are not compared.
bool TilesValid(const App& app)
{
    const LauncherState& state = TheLauncherState();
    const std::vector<fx::Technique>& techniques = app.runtime.techniques;
    size_t tile = 0;
    for (size_t i = 0; i < techniques.size(); ++i) {
        const fx::Technique& technique = techniques[i];
        if (technique.hidden) continue;
        // The size is tested first, since running out of tiles means that a technique was added or
        // unhidden.
        if (tile >= state.tiles.size() || state.tile_techniques[tile] != i) return false;
        const EffectEntry& entry = state.tiles[tile];
        const fx::Effect& effect = app.runtime.effects[technique.effect_index];
        if (entry.name != TileName(technique) || entry.file != effect.file_name ||
            entry.failed != EffectFailed(effect) || entry.did_not_compile != !effect.compiled)
            return false;
        ++tile;
    }
    // Tiles left over belong to techniques that are gone or hidden now.
    return tile == state.tiles.size();
}

// Builds the tiles together with tile_techniques, the map from tile number to technique index
// through which the host operations find their technique. Both lists must grow in step.
void RebuildTiles(const App& app)
{
    LauncherState& state = TheLauncherState();
    state.tiles.clear();
    state.tile_techniques.clear();
    const std::vector<fx::Technique>& techniques = app.runtime.techniques;
    for (size_t i = 0; i < techniques.size(); ++i) {
        const fx::Technique& technique = techniques[i];
        if (technique.hidden) continue;
        const fx::Effect& effect = app.runtime.effects[technique.effect_index];
        EffectEntry tile;
        tile.id = fx::TechniqueId(technique, effect);
        tile.name = TileName(technique);
        tile.file = effect.file_name;
        tile.failed = EffectFailed(effect);
        tile.did_not_compile = !effect.compiled;
        tile.tooltip = FirstLine(technique.tooltip);
        tile.pack = EffectPack(effect.path);
        state.tiles.push_back(std::move(tile));
        state.tile_techniques.push_back(i);
    }
    // The tile numbers may mean other techniques now. The new revision marks the change for
    // readers of the list, and clearing settings_tile makes Resolve refuse old settings rows until
    // a tile is described again.
    ++state.tiles_revision;
    state.settings_tile = NoTile;
}

bool IsFloatBase(uint32_t base)
{
    // The reduced-precision type counts as float too, so its values go through the float array.
    return base == fxlang::fx_type::t_float || base == fxlang::fx_type::t_min16float;
}

// Hidden, special, matrix and oversized uniforms get no row.
bool HasRow(const fx::UniformSetting& uniform)
{
    // A uniform with a source gets its value from elsewhere, not from the user. Four components
    // are also the most that SetEffectSetting writes back.
    return !uniform.hidden && uniform.source_kind == fx::SourceKind::none && uniform.source.empty() &&
           uniform.type.numeric_base() && uniform.type.cols <= 1 && uniform.ComponentCount() <= 4;
}

EffectSetting DescribeUniform(const App& app, const fx::Effect& effect, const fx::UniformSetting& uniform)
{
    EffectSetting row;
    row.is_float = IsFloatBase(uniform.type.base);
    row.components = static_cast<int32_t>(uniform.ComponentCount());
    row.label = uniform.label.empty() ? uniform.name : uniform.label;
    row.tooltip = uniform.tooltip;
    row.category = uniform.category;
    row.text = uniform.text;
    row.items = uniform.items;
    row.units = uniform.units;
    row.spacing = uniform.spacing;
    row.category_closed = uniform.category_closed;
    row.resettable = !uniform.noreset;
    // The extreme float values stand for a bound that was not given. Both bounds must be set, or a
    // slider would have no usable span.
    row.has_range =
        uniform.min > std::numeric_limits<float>::lowest() && uniform.max < std::numeric_limits<float>::max();
    row.min = uniform.min;
    row.max = uniform.max;
    // Keeps the step above zero. An int uniform with step 0 gets 0.2, one with step 1 keeps 1.
    row.step = std::max(uniform.step, row.is_float ? 1e-4f : 0.2f);
    // The first match wins, so the order matters. An int with items becomes a list (1) even if it
    // asks for a slider, and a slider lacking a bound falls through to kind 4. A "color" needs at
    // least three float components.
    if (uniform.type.base == fxlang::fx_type::t_bool)
        row.kind = 0;
    else if (!row.items.empty() && !row.is_float && row.components == 1)
        row.kind = 1;
    else if (uniform.ui_type == "color" && row.is_float && row.components >= 3)
        row.kind = 2;
    else if (uniform.ui_type == "slider" && row.has_range)
        row.kind = 3;
    else if (uniform.ui_type == "input")
        row.kind = 5;
    else
        row.kind = 4;
    // One of the two arrays is filled, and is_float tells the reader which.
    if (row.is_float)
        app.runtime.GetUniformFloats(effect, uniform, row.float_values, static_cast<uint64_t>(row.components));
    else
        app.runtime.GetUniformInts(effect, uniform, row.int_values, static_cast<uint64_t>(row.components));
    return row;
}

// Loading, or the first load has not ended: until the game's first frame is rendered (it may
// not be in front) no effect is loaded, and an empty list would read as an empty preset.
bool RuntimeNotReady(const App& app)
{
    return app.runtime.IsLoading() || !app.runtime.all_loaded;
}

// What the preset uses and does not run, rebuilt only when the key changes.
void RefreshPresetGaps(App& app)
{
    LauncherState& state = TheLauncherState();
    const bool notReady = RuntimeNotReady(app);
    const MissingKey key{app.runtime.preset_changed, notReady, app.runtime.effects_revision, app.runtime.preset_path};
    if (state.missing_key == key) return;
    // Stored before the early return, so that the empty lists hold while loading goes on. When
    // loading ends, notReady flips, the key differs and the lists are built.
    state.missing_key = key;
    state.missing_list.clear();
    state.broken_list.clear();
    if (notReady) return;
    // Several entries can lead to the same text, for instance two techniques of one missing file,
    // and the user should read it once.
    const auto add = [](std::vector<std::string>& list, const std::string& text) {
        if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
    };
    for (const fx::PresetEffectProblem& problem : app.runtime.PresetEffectProblems()) {
        if (problem.failed) {
            add(state.broken_list, fx::DidNotCompile(problem.file, problem.error));
            continue;
        }
        const std::string& name = problem.entry;
        const size_t at = name.find('@');
        add(state.missing_list, at != std::string::npos && at + 1 < name.size() ? name.substr(at + 1) : name);
    }
    for (const std::string& name : PresetAddonNames(app)) state.missing_list.push_back("the " + name + " add-on");
}

}  // namespace

// Names the folder that directly holds the effect file. An effect in Packs/Film counts to "Film",
// while one lying directly in a folder spelled exactly "Shaders" has no pack.
std::string EffectPack(const std::filesystem::path& effectFile)
{
    const std::string folder = effectFile.parent_path().filename().string();
    return folder == "Shaders" ? "" : folder;
}

// Brings the cached tiles up to date and hands them over by moving. The map tile_techniques stays
// behind, because the host operations need it between frames.
EffectList DescribeEffects(App& app)
{
    LauncherState& state = TheLauncherState();
    if (!TilesValid(app)) RebuildTiles(app);
    // These values can change at any time without making the tiles invalid, so they are copied in
    // each frame. The indexes fit, since the tiles were checked or rebuilt just before.
    for (size_t tile = 0; tile < state.tiles.size(); ++tile) {
        const fx::Technique& technique = app.runtime.techniques[state.tile_techniques[tile]];
        state.tiles[tile].enabled = technique.enabled;
        state.tiles[tile].listed_off = technique.listed_off;
        state.tiles[tile].gpu_ms = technique.gpu_ms;
    }
    // A load that breaks or mends an effect keeps the number of effects: the key is the load's.
    if (app.runtime.effects_revision != state.problems_revision) {
        state.problems_revision = app.runtime.effects_revision;
        state.problems.clear();
        for (const fx::Effect& effect : app.runtime.effects)
            if (!effect.compiled) state.problems.push_back({effect.file_name, effect.messages});
    }
    EffectList list;
    list.tiles = std::move(state.tiles);
    list.problems = std::move(state.problems);
    state.tiles.clear();
    state.problems.clear();
    list.revision = state.tiles_revision;
    list.effects_on = app.effectsOn;
    list.loading = RuntimeNotReady(app);
    list.compiled = app.runtime.progress_done;
    list.total = app.runtime.progress_total;
    return list;
}

// Describes one tile's settings into a list owned by the launcher state and returns a pointer to
// it, or null for an unknown tile. The next call overwrites that list, so the caller must not hold
// on to it.
const EffectSettingsList* DescribeEffectSettings(App& app, size_t tile)
{
    LauncherState& state = TheLauncherState();
    if (tile >= state.tile_techniques.size()) return nullptr;
    // From here on Resolve and SetDefinition accept this tile's row numbers and no other tile's.
    state.settings_tile = tile;
    state.settings_uniforms.clear();
    EffectSettingsList& list = state.settings_list;
    list.settings.clear();
    list.definitions.clear();
    const fx::Technique& technique = app.runtime.techniques[state.tile_techniques[tile]];
    list.title = technique.tooltip;
    const fx::Effect& effect = app.runtime.effects[technique.effect_index];
    for (const fx::UniformSetting& uniform : effect.settings) {
        if (!HasRow(uniform)) continue;
        list.settings.push_back(DescribeUniform(app, effect, uniform));
        // Pushed in step with the row above, so that a row number finds its uniform even where
        // others were skipped. The pointers lead into the effect's own settings and last only as
        // long as those stay in place.
        state.settings_uniforms.push_back(&uniform);
    }
    // Each row carries the value in force, asked from the runtime, and the one recorded with the
    // effect.
    for (const Definition& definition : effect.used_definitions)
        list.definitions.push_back(
            {definition.name, app.runtime.DefinitionValue(effect.file_name, definition.name), definition.value});
    return &list;
}

std::vector<std::string> MissingEffectsOfPreset(App& app)
{
    // Both getters refresh first, so they may be called in either order. The second call in a
    // frame finds the same key and returns the stored list.
    RefreshPresetGaps(app);
    return TheLauncherState().missing_list;
}

std::vector<std::string> BrokenEffectsOfPreset(App& app)
{
    RefreshPresetGaps(app);
    return TheLauncherState().broken_list;
}

}  // namespace launcher
