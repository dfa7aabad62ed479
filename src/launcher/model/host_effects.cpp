// Host operations on the running preset's effects and their settings, screenshots, and the
// effects download and reload.

#include "app/app.hpp"
#include "launcher/model/app_host.hpp"
#include "launcher/model/describe.hpp"
#include "launcher/model/launcher_state.hpp"
#include "launcher/pictures/backdrops.hpp"
#include "platform/files/held_folder.hpp"

namespace launcher {

namespace {

// The effect behind a tile, or null for a tile out of range.
fx::Effect* TileEffect(App& app, size_t tile)
{
    const LauncherState& state = TheLauncherState();
    // The map was made when the tiles were last rebuilt, and the runtime's lists may have changed
    // since. Each index is therefore checked again before it is followed.
    if (tile >= state.tile_techniques.size()) return nullptr;
    const size_t technique = state.tile_techniques[tile];
    if (technique >= app.runtime.techniques.size()) return nullptr;
    const uint64_t effect = app.runtime.techniques[technique].effect_index;
    return effect < app.runtime.effects.size() ? &app.runtime.effects[effect] : nullptr;
}

// A settings row of the tile described last, with the effect and uniform behind it.
struct ResolvedRow {
    // Either both pointers are set or both are null, so callers test just the uniform.
    fx::Effect* effect = nullptr;
    const fx::UniformSetting* uniform = nullptr;
};

// Turns the interface's tile and row numbers back into runtime objects. The stored uniforms belong
// to the tile described last, so any other tile is refused, as is each row number from before a
// rebuild of the tiles.
ResolvedRow Resolve(App& app, size_t tile, size_t setting)
{
    const LauncherState& state = TheLauncherState();
    if (tile != state.settings_tile || setting >= state.settings_uniforms.size()) return {};
    fx::Effect* effect = TileEffect(app, tile);
    return effect ? ResolvedRow{effect, state.settings_uniforms[setting]} : ResolvedRow{};
}

// No setting, or one that can't be resolved, gives null, which for HoverSettings means that
// nothing is pointed at.
const fx::UniformSetting* ResolveUniform(App& app, size_t tile, std::optional<size_t> setting)
{
    return setting ? Resolve(app, tile, *setting).uniform : nullptr;
}

bool ValidTile(size_t tile)
{
    return tile < TheLauncherState().tile_techniques.size();
}

}  // namespace

// Tile numbers skip hidden techniques, so they must be translated. With technique 1 hidden, tile 1
// is technique 2.
void AppHost::SetEffectEnabled(size_t tile, bool on)
{
    if (ValidTile(tile)) app_->runtime.SetTechniqueEnabled(TheLauncherState().tile_techniques[tile], on);
}

void AppHost::RemoveEffect(size_t tile)
{
    if (ValidTile(tile)) app_->runtime.RemoveTechnique(TheLauncherState().tile_techniques[tile]);
}

void AppHost::MoveEffect(size_t from, size_t to)
{
    // Both ends are checked before the move, so a bad target leaves the order as it was.
    if (!ValidTile(from) || !ValidTile(to)) return;
    const std::vector<size_t>& techniques = TheLauncherState().tile_techniques;
    app_->runtime.MoveTechnique(techniques[from], techniques[to]);
}

const EffectSettingsList* AppHost::EffectSettings(size_t tile)
{
    return DescribeEffectSettings(*app_, tile);
}

// Takes the new value from the row but finds the uniform by tile and row number. Labels and ranges
// in the row are ignored.
void AppHost::SetEffectSetting(size_t tile, size_t setting, const EffectSetting& row)
{
    const ResolvedRow resolved = Resolve(*app_, tile, setting);
    if (!resolved.uniform) return;
    // Held to 1 to 4 before the cast, as a negative count would turn into a huge unsigned one. A
    // count of 0 becomes 1, and 7 becomes 4.
    const uint64_t count = static_cast<uint64_t>(std::clamp(row.components, 1, 4));
    if (row.is_float)
        app_->runtime.SetUniformFloats(*resolved.effect, *resolved.uniform, row.float_values, count);
    else
        app_->runtime.SetUniformInts(*resolved.effect, *resolved.uniform, row.int_values, count);
    // This flag is what shows the preset as unsaved and lets a rename save or report the change.
    app_->runtime.preset_changed = true;
}

// Resets one row, or the whole effect when no setting is given. The single row needs the tile to
// be the one described last; the whole effect does not.
void AppHost::ResetEffectSettings(size_t tile, std::optional<size_t> setting)
{
    if (setting) {
        const ResolvedRow resolved = Resolve(*app_, tile, *setting);
        if (!resolved.uniform) return;
        app_->runtime.ResetUniform(*resolved.effect, *resolved.uniform);
    } else {
        fx::Effect* effect = TileEffect(*app_, tile);
        if (!effect) return;
        // Wider than the rows on display: hidden and oversized uniforms are reset as well. Those
        // fed by a source and those marked noreset keep their values.
        for (const fx::UniformSetting& uniform : effect->settings)
            if (uniform.source_kind == fx::SourceKind::none && uniform.source.empty() && !uniform.noreset)
                app_->runtime.ResetUniform(*effect, uniform);
    }
    app_->runtime.preset_changed = true;
}

// The definition number counts in the list made by DescribeEffectSettings, so the tile must be the
// one described last. The value is set for the effect's file, not for a single technique.
void AppHost::SetDefinition(size_t tile, size_t definition, std::string_view value)
{
    const LauncherState& state = TheLauncherState();
    fx::Effect* effect = TileEffect(*app_, tile);
    if (!effect || tile != state.settings_tile || definition >= state.settings_list.definitions.size()) return;
    app_->runtime.SetDefinition(effect->file_name, state.settings_list.definitions[definition].name,
                                std::string(value));
}

void AppHost::HoverSettings(size_t tile, std::optional<size_t> first, std::optional<size_t> second)
{
    // The marks are set only while the menu is drawn in the game. Leaving out a setting clears its
    // mark.
    if (!TheLauncherState().drawing_in_game) return;
    app_->hoveredSetting = ResolveUniform(*app_, tile, first);
    app_->activeSetting = ResolveUniform(*app_, tile, second);
}

void AppHost::SetComparing(bool held)
{
    app_->comparingInMenu = held;
}

void AppHost::TakeScreenshot(bool copy)
{
    // The screenshot sheet shows the new shot's copy once it is made, never the last one.
    MarkBackdropNotReady(ScreenshotCopy);
    const Settings& settings = app_->settings;
    app_->RequestScreenshot(
        KindFromSettings(settings.ScreenshotOriginal, settings.ScreenshotEffects, settings.ScreenshotTwoFiles, copy),
        copy);
}

void AppHost::OpenScreenshotsFolder()
{
    platform::FolderProblem problem;
    // The folder is made first, since it may not exist before the first screenshot.
    platform::HeldFolder::Make(app_->folders.screenshots, 0777, problem);
    TheLauncherState().open(fx::PathUtf8(app_->folders.screenshots));
}

void AppHost::DownloadEffects()
{
    StartEffectsDownload(*app_);
}

void AppHost::ReloadEffects()
{
    // What the user changed and did not save yet is what the effects load with.
    app_->runtime.RequestReload();
}

}  // namespace launcher
