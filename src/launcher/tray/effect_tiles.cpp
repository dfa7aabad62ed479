/*
 * Draws the tray's grid of tiles: add-ons first, then effects, then the tile that opens the add
 * sheet, and handles clicks, the context menu and dragging to reorder. Each frame DrawTiles fills
 * a GridFrame that the tile functions share, and invisible buttons at the resting cells take the
 * input while the faces are animated separately. Tiles leave a record of their last look in State;
 * a missing record marks a tile as new, and a record without a tile becomes a fading ghost. Ghosts
 * are therefore handled before this frame's records are written, and a dragged tile is drawn last.
 */
#include "launcher/tray/effect_tiles.hpp"

#include "launcher/tray/tray_sheets.hpp"
#include "ui/animation.hpp"
#include "ui/buttons.hpp"
#include "ui/fields.hpp"
#include "ui/fonts.hpp"
#include "ui/icons.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace launcher::tray {

namespace {

// Times are in seconds, matching ImGui::GetTime. Lengths are in units before ui::Scale, and a
// negative lift moves a tile up because y grows downwards.
constexpr float LeaveTime = 0.26f;
constexpr float JustOpened = 1.2f;
constexpr float Lift = 5.6f;
constexpr float HoverLift = -3.2f;
constexpr float Rise = 25.6f;

uint64_t Fnv1a64(const std::string& text)
{
    uint64_t hash = 1469598103934665603ull;
    // The unsigned type keeps bytes above 127 from being sign-extended before the xor. The
    // multiplication wraps on overflow, which is well defined for uint64_t, so the same text gives
    // the same hash.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

ImVec2 Scaled(ImVec2 v, float s)
{
    return ImVec2(v.x * s, v.y * s);
}

// The grid's geometry and the moment, shared by every tile of one frame.
struct GridFrame {
    ImVec2 corner;
    int columns = 1;
    float width = 0;
    float height = 0;
    double now = 0;
    bool justOpened = false;
    bool busy = false;
    bool effectsOff = false;

    // Cells fill row by row: with 4 columns, cell 6 is column 2 of row 1. The column count must be
    // at least 1, since it is the divisor.
    ImVec2 CellOffset(size_t cell) const
    {
        const size_t c = static_cast<size_t>(columns);
        return ImVec2(static_cast<float>(cell % c) * (width + TileGap),
                      static_cast<float>(cell / c) * (height + TileGap));
    }
    ImVec2 CellMin(size_t cell) const
    {
        const ImVec2 offset = Scaled(CellOffset(cell), ui::Scale);
        return ImVec2(corner.x + offset.x, corner.y + offset.y);
    }
    // Tiles grow from 0.7 of their size while the tray has just opened and from 0.2 when added
    // later; both formulas reach 1 when appear is 1.
    float AppearScale(float appear) const { return justOpened ? 0.3f * appear + 0.7f : 0.8f * appear + 0.2f; }
};

// The entrance of a tile in its cell: new tiles start from nothing.
float Appear(const GridFrame& grid, bool isNew, size_t cell)
{
    const ImGuiID id = ImGui::GetID("appear");
    if (isNew) ui::SnapAnimation(id, 0);
    const float delay = isNew && grid.justOpened ? 0.12f + 0.028f * static_cast<float>(cell) : 0.0f;
    return ui::Animate(id, 1, grid.justOpened ? 0.6f : 0.65f, ui::Spring, delay);
}

// The tweens of the face that follow the on flag.
void AnimateFace(ui::TileFace& face, bool on, bool effectsOff, bool dotHovered, size_t position)
{
    const float target = on ? 1.0f : 0.0f;
    face.Ripple = ui::Animate(ImGui::GetID("reveal"), target, 0.55f, ui::Out);
    face.Emphasis = ui::Animate(ImGui::GetID("ink"), target, 0.35f, ui::Out);
    // The delay grows by 0.03 seconds per position, so greying runs across the grid as a wave;
    // position 10 starts 0.3 seconds after position 0.
    face.Off = ui::Animate(ImGui::GetID("gray"), effectsOff ? 1.0f : 0.0f, 0.4f, ui::Out,
                           0.03f * static_cast<float>(position));
    face.DotFill = ui::Animate(ImGui::GetID("dot"), target, 0.3f, ui::Out);
    // A spring can overshoot below zero on its way back to 0, so the value is cut off there.
    face.DotCore = std::max(0.0f, ui::Animate(ImGui::GetID("spot"), target, 0.4f, ui::Spring));
    face.DotScale = ui::Animate(ImGui::GetID("dot scale"), dotHovered ? 1.15f : 1.0f, 0.25f, ui::Spring);
    face.Small = Current().smallTiles;
}

struct DotButton {
    bool hovered = false;
    bool clicked = false;
};

// The invisible square over a tile's on/off dot.
DotButton Dot(ImVec2 cellMin, ImVec2 cellSize)
{
    const float right = cellMin.x + cellSize.x;
    const ImVec2 centre = ui::TileDotCentre(cellMin, right, Current().smallTiles);
    // The square reaches as far left of the dot's centre as the tile's edge lies to its right.
    // With the centre 20 pixels from the edge, it is 40 pixels wide and sits in the tile's top
    // right corner.
    const float side = 2 * (right - centre.x);
    ImGui::SetCursorScreenPos(ImVec2(right - side, cellMin.y));
    DotButton dot;
    dot.clicked = ImGui::InvisibleButton("on", ImVec2(side, side));
    dot.hovered = ImGui::IsItemHovered();
    return dot;
}

// Positions are kept in unscaled units relative to the grid corner, with the lift included, so a
// ghost starts where its tile was last placed even if the grid has moved since.
void StoreRecord(const std::string& key, ImVec2 at, float lift, ImVec2 size, ImU32 accent, bool on,
                 const std::string& label)
{
    Current().tileRecords[key] = TileRecord{at.x, at.y + lift, size.x, size.y, accent, on, label};
}

void DrawLeavingTiles(const GridFrame& grid, const std::set<std::string>& present)
{
    State& state = Current();
    for (auto record = state.tileRecords.begin(); record != state.tileRecords.end();) {
        if (present.count(record->first)) {
            ++record;
            continue;
        }
        // Moves the record of a vanished tile to the ghosts. Erasing it also means that a tile
        // returning under the same key counts as new and plays its entrance again.
        state.leavingTiles.push_back({record->second, grid.now});
        record = state.tileRecords.erase(record);
    }
    // Runs before the drawing loop, so the elapsed share used there does not exceed 1.
    std::erase_if(state.leavingTiles, [&](const LeavingTile& tile) { return grid.now - tile.time > LeaveTime; });
    const float s = ui::Scale;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (const LeavingTile& tile : state.leavingTiles) {
        const TileRecord& r = tile.record;
        ui::TileFace face;
        face.Name = r.label;
        face.Accent = r.accent;
        face.Ripple = face.Emphasis = face.DotFill = face.DotCore = r.on ? 1.0f : 0.0f;
        face.Small = state.smallTiles;
        const ImVec2 min(grid.corner.x + r.x * s, grid.corner.y + r.y * s);
        const ImVec2 max(min.x + r.width * s, min.y + r.height * s);
        const int mark = drawList->VtxBuffer.Size;
        ui::DrawTileFace(drawList, min, max, face);
        // After 0.13 of the 0.26 seconds the input to the easing is 0.5. As the eased value goes
        // from 0 to 1, the ghost shrinks from full size to 0.2 and fades out.
        const float t = ui::Ease(ui::InGentle, static_cast<float>((grid.now - tile.time) / LeaveTime));
        ui::TransformVertices(drawList, mark, ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2), 1 - 0.8f * t, 0,
                              ImVec2(0, 0), 1 - t);
    }
}

void AddonTile(Frame& frame, const GridFrame& grid, unsigned addonIndex, size_t i)
{
    State& state = Current();
    const AddonEntry& addon = (*frame.model->addons)[addonIndex];
    // The prefix keeps add-on keys apart from effect names in the shared records. DrawTiles builds
    // the same key, and the two must agree or the tile would be taken as gone on each frame.
    const std::string key = "addon:" + addon.id;
    const float s = ui::Scale;
    ImGui::PushID(key.c_str());
    // Has to be read before StoreRecord writes this tile's record further down.
    const bool isNew = !state.tileRecords.count(key);
    const ImVec2 cellMin = grid.CellMin(i);
    const ImVec2 cellSize(grid.width * s, grid.height * s);
    ImGui::SetCursorScreenPos(cellMin);
    const bool clicked = ImGui::InvisibleButton("addon", cellSize);
    // Lets the dot's button, placed on top of this one afterwards, receive the mouse. It refers to
    // the last item, so it must follow the tile's button directly.
    ui::AllowOverlapOfLastItem();
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    ui::HandCursorOnHover();
    const bool on = !addon.off_in_preset;
    const DotButton dot = Dot(cellMin, cellSize);
    ui::HandCursorOnHover();
    ui::Tooltip(on ? "Turn off" : "Turn on");
    const bool tabShowing = state.sheet == MoreSheetKind && state.moreTab == AddonsTab;
    if (dot.clicked) {
        // True is the value this code passes to turn an add-on off, as Solo in EffectMenu does
        // too. Passing the present state therefore flips it: a tile that is on sends true.
        frame.host->SetAddonActive(addonIndex, on);
    } else if (clicked) {
        if (tabShowing) {
            CloseSheet();
        } else {
            state.moreTab = AddonsTab;
            OpenSheet(MoreSheetKind, 0);
        }
    }

    const float appear = Appear(grid, isNew, i);
    const ImVec2 at = ui::AnimateVec2(ImGui::GetID("at"), grid.CellOffset(i), 0.65f, ui::Spring);
    const ImVec2 size = ui::AnimateVec2(ImGui::GetID("size"), ImVec2(grid.width, grid.height), 0.65f, ui::Spring);
    const float liftTarget = tabShowing ? (frame.buttonsOnTop ? Lift : -Lift) : hovered && !held ? HoverLift : 0;
    const float lift = ui::Animate(ImGui::GetID("lift"), liftTarget, 0.4f, ui::Spring);
    const float press = ui::Animate(ImGui::GetID("press"), held && !tabShowing ? 0.95f : 1.0f, 0.3f, ui::Spring);

    ui::TileFace face;
    face.Name = addon.name;
    face.Subtitle = "Add-on";
    face.SubtitleColor = !on ? ui::Palette.MutedText : grid.effectsOff ? ui::Palette.Text : ui::TileQuietInk;
    face.Accent = ui::AccentColor(Fnv1a64(addon.id));
    AnimateFace(face, on, grid.effectsOff, dot.hovered, i);
    // While the tray has just opened, tiles also rise into place: at appear 0 they sit 25.6 units
    // low, at 0.5 they sit 12.8 units low. This shift is left out of the stored record.
    const ImVec2 min(grid.corner.x + s * at.x,
                     grid.corner.y + s * (at.y + lift) + (grid.justOpened ? Rise * s * (1 - appear) : 0));
    const ImVec2 max(min.x + s * size.x, min.y + s * size.y);
    StoreRecord(key, at, lift, size, face.Accent, on, addon.name);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const int mark = drawList->VtxBuffer.Size;
    ui::DrawTileFace(drawList, min, max, face);
    // The spring may overshoot 1, which suits the scale but not the opacity, so the latter is
    // clamped.
    ui::TransformVertices(drawList, mark, ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2),
                          press * grid.AppearScale(appear), 0, ImVec2(0, 0), std::clamp(appear, 0.0f, 1.0f));
    ImGui::PopID();
}

std::string Subtitle(const EffectEntry& tile)
{
    if (tile.failed) return "Failed";
    // A time of zero or less gives no subtitle. Otherwise one decimal is shown, so 1.26 becomes
    // "1.3 ms"; snprintf cuts longer text to fit the buffer.
    if (tile.gpu_ms <= 0) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f ms", tile.gpu_ms);
    return text;
}

// Draws an effect tile now, or returns it to be drawn over the others while it is dragged.
std::optional<TileDraw> EffectTile(Frame& frame, const GridFrame& grid, const std::vector<TileItem>& tiles,
                                   const std::vector<TileItem>& drawn, size_t j, size_t cell)
{
    State& state = Current();
    const TileItem& item = drawn[j];
    const EffectEntry& tile = frame.effects->tiles[item.index];
    const float s = ui::Scale;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // The scope is the effect's name, not its cell, so animations follow the tile when the order
    // changes and it glides from its old cell to the new one.
    ImGui::PushID(item.name.c_str());
    const bool isNew = !state.tileRecords.count(item.name);
    const ImVec2 cellMin = grid.CellMin(cell);
    const ImVec2 cellSize(grid.width * s, grid.height * s);
    ImGui::SetCursorScreenPos(cellMin);
    const bool clicked = ImGui::InvisibleButton("effect", cellSize);
    ui::AllowOverlapOfLastItem();
    // While effects are loading, hovering, dot clicks, dragging and opening the tune sheet are
    // ignored, though the button still exists and tracks presses.
    const bool hovered = ImGui::IsItemHovered() && !grid.busy;
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    const bool held = ImGui::IsItemActive();
    const bool activated = ImGui::IsItemActivated();
    const bool deactivated = ImGui::IsItemDeactivated();

    const DotButton dot = Dot(cellMin, cellSize);
    const bool dotHovered = dot.hovered && !grid.busy;
    if (dotHovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ui::Tooltip(tile.enabled ? "Turn off" : "Turn on");
    }
    if (dot.clicked && !grid.busy) frame.host->SetEffectEnabled(item.index, !tile.enabled);

    if ((hovered || dotHovered) && !state.dragging && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        ImGui::OpenPopup("actions");
    }
    // The popup is opened and begun under the same name, so this call has to stay inside the
    // tile's ID scope.
    EffectMenu(frame, tiles, item);

    if (activated) {
        state.pressedTile = item.name;
        state.pressPos = mouse;
        state.dragging = false;
    }
    if (held && state.pressedTile == item.name && !state.dragging && !grid.busy) {
        const float dx = mouse.x - state.pressPos.x;
        const float dy = mouse.y - state.pressPos.y;
        // A press becomes a drag once the mouse has moved more than 7 scaled pixels, compared as
        // squares to avoid a root. At Scale 1, a move of (5, 5) gives 50 > 49 and starts a drag;
        // (4, 5) gives 41 and is still a click.
        if (dx * dx + dy * dy > (7 * s) * (7 * s)) {
            state.dragging = true;
            state.dragOrder.clear();
            // Dragging starts from the order on screen, stored by name so that it does not depend
            // on indices.
            for (const TileItem& other : drawn) state.dragOrder.push_back(other.name);
            const auto record = state.tileRecords.find(item.name);
            // The grab point is measured from the tile's last recorded place rather than its cell,
            // so a tile caught in mid-flight does not jump to its cell first.
            const ImVec2 from =
                record != state.tileRecords.end() ? ImVec2(record->second.x, record->second.y) : grid.CellOffset(cell);
            state.grabOffset = ImVec2((mouse.x - grid.corner.x) / s - from.x, (mouse.y - grid.corner.y) / s - from.y);
        }
    }
    // Taken before the release is handled below, so on the frame of the release the tile is still
    // drawn at the mouse and springs to its cell from there.
    const bool dragged = state.dragging && state.pressedTile == item.name;
    // Covers a click that arrives without the button being released in the same frame. A usual
    // mouse click goes through the branch below instead, so the sheet is not opened twice.
    if (clicked && !deactivated && !grid.busy) OpenTuneSheet(drawn, item.name);
    if (deactivated && state.pressedTile == item.name) {
        if (state.dragging)
            CommitTileDrag(frame, tiles, drawn, item.name);
        else if (clicked && !grid.busy)
            OpenTuneSheet(drawn, item.name);
        // Cleared after the commit, because the test above and the drag state depend on both
        // values.
        state.pressedTile.clear();
        state.dragging = false;
    }

    ImVec2 at;
    float drag = 0;
    if (dragged) {
        at = ImVec2((mouse.x - grid.corner.x) / s - state.grabOffset.x,
                    (mouse.y - grid.corner.y) / s - state.grabOffset.y);
        // Following the mouse directly would leave the animation at its old value; snapping keeps
        // it in step, so after the release the tile springs from where it was dropped.
        ui::SnapAnimationVec2(ImGui::GetID("at"), at);
        ui::SnapAnimation(ImGui::GetID("drag"), 1);
        drag = 1;
    } else {
        at = ui::AnimateVec2(ImGui::GetID("at"), grid.CellOffset(cell), 0.65f, ui::Spring);
        drag = ui::Animate(ImGui::GetID("drag"), 0, 0.6f, ui::Spring);
    }
    const ImVec2 size = ui::AnimateVec2(ImGui::GetID("size"), ImVec2(grid.width, grid.height), 0.65f, ui::Spring);
    // The delay counts effect tiles from zero instead of using the cell, so on opening the first
    // effect starts together with the first add-on.
    const float appear = Appear(grid, isNew, j);
    const bool selected = state.sheet == TuneSheetKind && state.tuneEffect == item.name;
    const float liftTarget = selected ? (frame.buttonsOnTop ? Lift : -Lift) : hovered && !held ? HoverLift : 0;
    const float lift = ui::Animate(ImGui::GetID("lift"), liftTarget, 0.4f, ui::Spring);
    const float press = ui::Animate(ImGui::GetID("press"), held && !state.dragging ? 0.95f : 1.0f, 0.3f, ui::Spring);
    const float selectedAmount = ui::Animate(ImGui::GetID("selected"), selected ? 1.0f : 0.0f, 0.25f, ui::Out);

    TileDraw draw;
    draw.drawList = ImGui::GetWindowDrawList();
    ui::TileFace& face = draw.face;
    face.Name = tile.name;
    face.Subtitle = Subtitle(tile);
    face.Accent = ui::AccentColor(ImHashStr(item.name.c_str(), 0, 0));
    AnimateFace(face, tile.enabled, grid.effectsOff, dotHovered, j);
    const bool timeShown = !tile.failed && tile.gpu_ms > 0;
    // A tile that is on greys while the effects are off, and then only Text reads on it.
    const ImU32 ink = grid.effectsOff ? ui::Palette.Text : ui::TileInk;
    const ImU32 quietInk = grid.effectsOff ? ui::Palette.Text : ui::TileQuietInk;
    // Without a time the subtitle is either empty or "Failed". That word is in the danger colour
    // on a tile that is off and blends into the tile's ink as it turns on.
    face.SubtitleColor = timeShown ? quietInk : ui::LerpColor(ui::Palette.Danger, ink, face.Emphasis);
    face.Missing = grid.busy;
    // The phase repeats every 1.1 seconds, and each tile is 0.09 seconds ahead of the one before
    // it. For j = 2 at 10 seconds, 10.18 / 1.1 is about 9.25, which leaves a phase of 0.25.
    const float phase = static_cast<float>((0.09 * static_cast<double>(j) + grid.now) / 1.1);
    face.HatchPhase = phase - std::floor(phase);
    draw.min = ImVec2(grid.corner.x + s * at.x,
                      grid.corner.y + s * (at.y + lift) + (grid.justOpened ? Rise * s * (1 - appear) : 0));
    draw.max = ImVec2(draw.min.x + s * size.x, draw.min.y + s * size.y);
    StoreRecord(item.name, at, lift, size, face.Accent, tile.enabled, tile.name);
    // A dragged tile is 8 percent larger and tilted by 0.0524 radians, about 3 degrees. Both fade
    // out with the drag value after the release.
    draw.scale = (1 + 0.08f * drag) * press * grid.AppearScale(appear);
    draw.rotation = -0.0524f * drag;
    draw.alpha = std::clamp(appear, 0.0f, 1.0f);
    draw.selected = selectedAmount;
    draw.drag = drag;
    ImGui::PopID();
    if (dragged) return draw;
    DrawTile(draw);
    return std::nullopt;
}

void AddTile(const GridFrame& grid, size_t cell)
{
    State& state = Current();
    const float s = ui::Scale;
    ImGui::PushID("+add");
    const ImVec2 cellMin = grid.CellMin(cell);
    const ImVec2 cellSize(grid.width * s, grid.height * s);
    ImGui::SetCursorScreenPos(cellMin);
    const bool clicked = ImGui::InvisibleButton("add", cellSize);
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    ui::HandCursorOnHover();
    if (clicked) {
        if (state.sheet == AddSheetKind)
            CloseSheet();
        else
            OpenSheet(AddSheetKind, 0);
    }
    // This tile uses a flag instead of a record, so it plays its entrance once and does not turn
    // into a ghost.
    const bool isNew = !state.addTileSeen;
    state.addTileSeen = true;
    const float appear = Appear(grid, isNew, cell);
    const ImVec2 at = ui::AnimateVec2(ImGui::GetID("at"), grid.CellOffset(cell), 0.65f, ui::Spring);
    const ImVec2 size = ui::AnimateVec2(ImGui::GetID("size"), ImVec2(grid.width, grid.height), 0.65f, ui::Spring);
    const float lift = ui::Animate(ImGui::GetID("lift"), hovered && !held ? HoverLift : 0, 0.4f, ui::Spring);
    const float press = ui::Animate(ImGui::GetID("press"), held ? 0.95f : 1.0f, 0.3f, ui::Spring);
    const bool open = state.sheet == AddSheetKind;
    // An eighth of a turn makes the plus look like a cross while the add sheet is open.
    const float turn = ui::Animate(ImGui::GetID("turn"), open ? IM_PI / 4 : 0, 0.5f, ui::Spring);

    const ImVec2 min(grid.corner.x + s * at.x,
                     grid.corner.y + s * (at.y + lift) + (grid.justOpened ? Rise * s * (1 - appear) : 0));
    const ImVec2 max(min.x + s * size.x, min.y + s * size.y);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const int mark = drawList->VtxBuffer.Size;
    if (open) {
        // Half of the 2.4 stroke, so the outline lies wholly inside the tile; the corner radius
        // shrinks by the same amount to stay concentric.
        const float inset = 1.2f * s;
        drawList->AddRect(ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset), ui::Palette.Text,
                          PanelRadius * s - inset, 0, 2.4f * s);
    } else {
        ui::DrawDashedRoundRect(drawList, min, max, PanelRadius * s, ui::Palette.FillActive, 2.4f * s);
    }
    const bool small = state.smallTiles;
    const float p = (small ? 8 : 10.4f) * s;
    const float q = (small ? 6.4f : 8) * s;
    const float textSize = small ? 14.592f : 16.896f;
    // The font is pushed just to measure its size; the line height places both the label and the
    // icon above it.
    ui::PushFont(textSize, true);
    const float h = 1.1f * ImGui::GetFontSize();
    ui::PopFont();
    ui::DrawTextFit(drawList, min.x + p, max.x - p, max.y - q - h / 2, "Add effect", ui::Palette.Text, textSize, true,
                    false);
    ui::DrawIcon(drawList, ui::Plus, ImVec2(min.x + p + 10.4f * s, max.y - q - h - 12 * s), 20.8f * s, ui::Palette.Text,
                 turn);
    ui::TransformVertices(drawList, mark, ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2),
                          press * grid.AppearScale(appear), 0, ImVec2(0, 0), std::clamp(appear, 0.0f, 1.0f));
    ImGui::PopID();
}

}  // namespace

// Needs a loaded frame: effects must not be null, and neither may the model's add-on list when
// addons has entries. Add-on tiles occupy the first cells, so with 2 add-ons the first effect is
// in cell 2.
void DrawTiles(Frame& frame, ImVec2 corner, const std::vector<TileItem>& tiles, const std::vector<TileItem>& drawn,
               const std::vector<unsigned>& addons, int columns, float columnWidth, float tileHeight)
{
    const State& state = Current();
    GridFrame grid;
    grid.corner = corner;
    grid.columns = columns;
    grid.width = columnWidth;
    grid.height = tileHeight;
    grid.now = ImGui::GetTime();
    grid.justOpened = grid.now - state.firstUseTime < JustOpened;
    grid.busy = frame.effects->loading;
    grid.effectsOff = !frame.effects->effects_on;

    std::set<std::string> present;
    for (const TileItem& tile : drawn) present.insert(tile.name);
    for (unsigned index : addons) present.insert("addon:" + (*frame.model->addons)[index].id);
    DrawLeavingTiles(grid, present);

    for (size_t i = 0; i < addons.size(); ++i) AddonTile(frame, grid, addons[i], i);
    std::optional<TileDraw> dragged;
    for (size_t j = 0; j < drawn.size(); ++j) {
        // Holds back the dragged tile, which would otherwise be covered by tiles drawn after it.
        // One name is stored as pressed, so one tile at most is returned.
        if (std::optional<TileDraw> later = EffectTile(frame, grid, tiles, drawn, j, addons.size() + j)) {
            dragged = later;
        }
    }
    AddTile(grid, addons.size() + drawn.size());
    if (dragged) DrawTile(*dragged);
}

// Finds the tile's old place in tiles and its new one in drawn, then names as target the effect
// that occupies the new place in the old order. With A B C D shown as B C A D, dragging A gives 0
// and 2, so A is moved to C's index. An unchanged or out-of-range place sends nothing.
void CommitTileDrag(Frame& frame, const std::vector<TileItem>& tiles, const std::vector<TileItem>& drawn,
                    const std::string& name)
{
    const unsigned i = TileIndex(tiles, name);
    const unsigned k = TileIndex(drawn, name);
    if (i != k && i < tiles.size() && k < tiles.size()) frame.host->MoveEffect(tiles[i].index, tiles[k].index);
}

void DrawTile(const TileDraw& tile)
{
    const float s = ui::Scale;
    ImDrawList* drawList = tile.drawList;
    // Taken before the shadows, so shadow, face and selection ring are scaled, tilted and faded as
    // one.
    const int mark = drawList->VtxBuffer.Size;
    const float radius = PanelRadius * s;
    if (tile.drag > 0.01f)
        ui::DrawSoftShadow(drawList, tile.min, tile.max, radius, 22.4f * s, 38.4f * s, 0.4f * tile.drag);
    if (tile.selected > 0.01f) {
        ui::DrawSoftShadow(drawList, tile.min, tile.max, radius, 16 * s, 25.6f * s, 0.25f * tile.selected);
    }
    ui::DrawTileFace(drawList, tile.min, tile.max, tile.face);
    if (tile.selected > 0.01f) {
        // Half of the 3.52 stroke, so the ring's inner edge meets the tile's edge instead of
        // covering it.
        const float out = 1.76f * s;
        drawList->AddRect(ImVec2(tile.min.x - out, tile.min.y - out), ImVec2(tile.max.x + out, tile.max.y + out),
                          ui::WithAlpha(ui::Palette.Text, tile.selected), radius + out, 0, 3.52f * s);
    }
    ui::TransformVertices(drawList, mark, ImVec2((tile.min.x + tile.max.x) / 2, (tile.min.y + tile.max.y) / 2),
                          tile.scale, tile.rotation, ImVec2(0, 0), tile.alpha);
}

void EffectMenu(Frame& frame, const std::vector<TileItem>& tiles, const TileItem& tile)
{
    const float s = ui::Scale;
    // The styles must be pushed before BeginPopup to affect the popup window. Both ways out of the
    // function pop the two of them.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6.4f * s, 6.4f * s));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1.6f * s));
    if (!ImGui::BeginPopup("actions")) {
        ImGui::PopStyleVar(2);
        return;
    }
    ui::PopupAppear();
    State& state = Current();
    Host& host = *frame.host;
    const EffectList& list = *frame.effects;
    const EffectEntry& effect = list.tiles[tile.index];
    const bool on = effect.enabled;
    // Solo is offered when something else is on or this effect is off; otherwise it would change
    // nothing. Add-ons count if they are running a picture and are on in the preset.
    bool othersOn = false;
    for (const TileItem& other : tiles) othersOn |= other.name != tile.name && list.tiles[other.index].enabled;
    const std::vector<AddonEntry> noAddons;
    const std::vector<AddonEntry>& addons = frame.model->addons ? *frame.model->addons : noAddons;
    for (const AddonEntry& addon : addons) othersOn |= addon.is_picture_running && !addon.off_in_preset;
    const unsigned position = TileIndex(tiles, tile.name);
    const ImU32 text = ui::Palette.Text;
    bool acted = false;

    if (ui::MenuRow(on ? "Turn off" : "Turn on", true, text, false)) {
        host.SetEffectEnabled(tile.index, !on);
        acted = true;
    }
    if (ui::MenuRow("Solo", othersOn || !on, text, false)) {
        // Collects just what was really turned off, so that undo does not turn on things that were
        // off before. With A and B on and C off, Solo on C stores A and B; undo turns those on and
        // C off again.
        std::vector<std::string> effectsOff;
        std::vector<std::string> addonsOff;
        for (const TileItem& other : tiles) {
            if (other.name == tile.name || !list.tiles[other.index].enabled) continue;
            host.SetEffectEnabled(other.index, false);
            effectsOff.push_back(other.name);
        }
        for (size_t i = 0; i < addons.size(); ++i) {
            if (!addons[i].is_picture_running || addons[i].off_in_preset) continue;
            host.SetAddonActive(i, true);
            addonsOff.push_back(addons[i].id);
        }
        if (!on) host.SetEffectEnabled(tile.index, true);
        const std::string name = tile.name;
        // Undo runs later with another frame, in which indices may differ and lists may be absent.
        // It therefore captures names and ids by value and looks them up again, skipping those no
        // longer found.
        ShowUndo("Only " + effect.name + " is on", [effectsOff, addonsOff, name, on](Frame& later) {
            if (later.effects) {
                for (const std::string& other : effectsOff) {
                    if (const auto index = FindEffect(*later.effects, other))
                        later.host->SetEffectEnabled(*index, true);
                }
            }
            if (later.model->addons) {
                const std::vector<AddonEntry>& now = *later.model->addons;
                for (size_t i = 0; i < now.size(); ++i) {
                    if (std::find(addonsOff.begin(), addonsOff.end(), now[i].id) != addonsOff.end()) {
                        later.host->SetAddonActive(i, false);
                    }
                }
            }
            if (!on && later.effects) {
                if (const auto index = FindEffect(*later.effects, name)) later.host->SetEffectEnabled(*index, false);
            }
        });
        acted = true;
    }
    if (ui::MenuRow("Move first", position != 0, text, false)) {
        // MoveEffect takes indices into the effect list, not positions in the grid, hence the
        // index of the first tile rather than 0.
        host.MoveEffect(tile.index, tiles.front().index);
        acted = true;
    }
    if (ui::MenuRow("Move last", position + 1 < tiles.size(), text, false)) {
        host.MoveEffect(tile.index, tiles.back().index);
        acted = true;
    }
    if (ui::MenuRow("Reset settings", true, text, false)) {
        // The confirm sheet reads the target from State, so it is set before the question opens.
        // The current sheet is passed along as the place to return to.
        state.resetTarget = tile.name;
        OpenConfirm(ResetEffectQuestion, state.sheet);
        acted = true;
    }
    if (ui::MenuRow("Remove", true, ui::Palette.Danger, false)) {
        host.RemoveEffect(tile.index);
        const std::string name = tile.name;
        // Undo brings the effect back with the same call the add sheet uses to add one.
        ShowUndo("Removed " + effect.name, [name](Frame& later) {
            if (!later.effects) return;
            if (const auto index = FindEffect(*later.effects, name)) later.host->SetEffectEnabled(*index, true);
        });
        // The tune sheet would otherwise stay open on an effect that has just been removed.
        if (state.sheet == TuneSheetKind && state.tuneEffect == tile.name) CloseSheet();
        acted = true;
    }
    if (acted) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    ImGui::PopStyleVar(2);
}

}  // namespace launcher::tray
