/*
 * Fills the per-call Frame from the Model and brings the current tray's State into line with it.
 * SyncState takes over opacity, size and position except while the user is changing them, and
 * SyncWithPreset drops what belonged to a preset or effect that has gone. Both work on the State
 * behind Current(), so the context must be set before either runs.
 */
#include "launcher/tray/tray_state.hpp"

#include "launcher/tray/tray_sheets.hpp"
#include "ui/animation.hpp"

#include <imgui_internal.h>

namespace launcher::tray {

namespace {

// "PAGE" and "GAME" read as big-endian numbers.
constexpr ImGuiID CardSeed = 0x50414745;
constexpr ImGuiID OverlaySeed = 0x47414D45;

}  // namespace

Frame MakeFrame(const Model& model, Host& host)
{
    Frame frame;
    frame.model = &model;
    frame.host = &host;
    // The first running game is taken. With none running, game stays null and gameIndex stays 0,
    // so test game before using the index.
    for (size_t i = 0; i < model.games.size(); ++i) {
        if (model.games[i].running) {
            frame.game = &model.games[i];
            frame.gameIndex = static_cast<unsigned>(i);
            break;
        }
    }
    // The frame borrows from the model here and in game, so it must not outlive it.
    if (model.effects) frame.effects = &*model.effects;
    return frame;
}

void CloseAllPopups()
{
    // ImGui asserts that the level lies inside the stack, hence the size test. The false leaves
    // the focus where it is.
    if (GImGui->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, false);
}

ImGuiID AnimationKey(const char* name)
{
    return ui::AnimationId(InCard() ? CardSeed : OverlaySeed, name);
}

void SyncState(const Model& model)
{
    State& state = Current();
    if (!state.started) {
        state.started = true;
        state.playOpen = !InCard();
        state.firstUseTime = ImGui::GetTime();
        state.maskEditing = false;
        if (!InCard()) CloseAllPopups();
    }
    if (!state.opacitySliderActive) state.menuOpacity = model.menu_opacity;
    state.smallTiles = model.small_tiles;
    if (InCard()) return;
    // A size is adopted only when the model's differs from the last one seen, so a size chosen in
    // the tray is not overwritten by the same old report. seenSizePercent starts at 0, so a first
    // report of 120 is taken at once.
    if (model.menu_size_percent && *model.menu_size_percent != state.seenSizePercent && !state.sizing &&
        !state.sizeSliderActive) {
        state.seenSizePercent = state.sizePercent = *model.menu_size_percent;
    }
    if ((model.menu_x != state.seenMenuX || model.menu_y != state.seenMenuY) && !state.movingMenu) {
        state.seenMenuX = state.menuX = model.menu_x;
        state.seenMenuY = state.menuY = model.menu_y;
    }
}

void SyncWithPreset(Frame& frame)
{
    State& state = Current();
    const std::string key = frame.game ? frame.game->start_preset : std::string();
    // The flag makes the first call count as a change even when the key is empty, as it is without
    // a running game.
    if (!state.presetKeyKnown || state.presetKey != key) {
        state.presetKeyKnown = true;
        state.presetKey = key;
        state.pressedTile.clear();
        state.dragging = false;
        state.addPicks.clear();
        state.undoAction = nullptr;
        if (state.sheet == TuneSheetKind) CloseSheet();
    }
    state.presetEffects.clear();
    if (frame.effects) {
        for (const EffectEntry& tile : frame.effects->tiles) {
            if (tile.enabled || tile.listed_off) state.presetEffects.insert(tile.id);
        }
    }
    // The tuned effect can vanish while the preset stays the same, so this is tested on each call.
    if (state.sheet == TuneSheetKind && (!frame.effects || !FindEffect(*frame.effects, state.tuneEffect) ||
                                         !state.presetEffects.count(state.tuneEffect))) {
        CloseSheet();
    }
    const PresetRow* row = frame.game ? FindPresetRow(*frame.game, frame.game->start_preset) : nullptr;
    const std::string name = row ? row->name : std::string();
    if (name != state.presetName) {
        // The first name to appear is not a change, so it gets no time stamp.
        if (!state.presetName.empty()) state.presetNameChangedAt = ImGui::GetTime();
        state.presetName = name;
    }
    if (frame.model->capturing_shortcut < 0) {
        // A negative value means no capture is running. One begun from the Shortcuts tab is
        // cancelled with -1 once that tab is no longer showing.
        state.captureFromMore = false;
    } else if (state.captureFromMore && (state.sheet != MoreSheetKind || state.moreTab != ShortcutsTab)) {
        frame.host->CaptureShortcut(-1);
        state.captureFromMore = false;
    }
}

std::optional<unsigned> FindEffect(const EffectList& list, const std::string& id)
{
    for (size_t i = 0; i < list.tiles.size(); ++i) {
        if (list.tiles[i].id == id) return static_cast<unsigned>(i);
    }
    return std::nullopt;
}

const PresetRow* FindPresetRow(const GameEntry& game, const std::string& path)
{
    for (const PresetRow& row : game.presets) {
        if (row.path == path) return &row;
    }
    return nullptr;
}

}  // namespace launcher::tray
