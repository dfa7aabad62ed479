/*
 * Keeps track of which sheet of the tray is open and draws it. The open and close functions change
 * the shared State and restart the entry animation; SheetHost then calls the routine for the shown
 * kind inside a child window, slides and fades it in, and records the height it used. LeaveSheet
 * has to run before Show, because it compares the new kind with the sheet that is still open.
 */
#include "launcher/tray/tray_sheets.hpp"

#include "ui/animation.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"

#include <imgui_internal.h>

#include <algorithm>

namespace launcher::tray {

namespace {

using SheetRoutine = float (*)(Frame&, ImVec2, float, float);

// By sheet kind; 0 draws nothing.
constexpr SheetRoutine Sheets[] = {nullptr, TuneSheet, AddSheet, PresetsSheet, MoreSheet, ShotSheet, ConfirmSheet};

void RestartEntry()
{
    ui::SnapAnimation(AnimationKey("sheet enter"), 0);
}

// Leaving the Add sheet forgets its picks; any sheet but Presets ends its naming.
void LeaveSheet(int next)
{
    State& state = Current();
    if (state.sheet == AddSheetKind && next != AddSheetKind) state.addPicks.clear();
    if (next != PresetsSheetKind) state.naming = 0;
}

void Show(int kind, float slide)
{
    State& state = Current();
    state.slideDir = slide;
    // Must be read before the next line overwrites state.sheet.
    state.openedFromNone = state.sheet == NoSheet;
    state.sheet = state.shownSheet = kind;
    RestartEntry();
}

}  // namespace

void OpenSheet(int kind, float slide)
{
    State& state = Current();
    // Marks a fresh start only when coming from another sheet or from none, so opening the Add
    // sheet again while it is open keeps its state.
    if (kind == AddSheetKind && state.sheet != AddSheetKind) state.addFresh = true;
    LeaveSheet(kind);
    Show(kind, slide);
}

void CloseSheet()
{
    State& state = Current();
    LeaveSheet(NoSheet);
    // shownSheet is left alone, so SheetHost can go on drawing the last sheet after it has been
    // closed.
    state.sheet = NoSheet;
    RestartEntry();
}

void OpenConfirm(int question, int returnSheet)
{
    State& state = Current();
    // A question raised from the confirm sheet itself must not lead back to it, so it returns to
    // no sheet.
    state.confirmReturn = returnSheet == ConfirmSheetKind ? NoSheet : returnSheet;
    state.confirmKind = question;
    LeaveSheet(ConfirmSheetKind);
    Show(ConfirmSheetKind, 0);
}

void OpenTuneSheet(const std::vector<TileItem>& tiles, const std::string& name)
{
    State& state = Current();
    float direction = 0;
    if (state.sheet == TuneSheetKind) {
        if (state.tuneEffect == name) {
            CloseSheet();
            return;
        }
        // Moving from tile 2 to tile 5 gives 1 and the content comes in from the right; moving
        // back gives -1.
        direction = TileIndex(tiles, state.tuneEffect) < TileIndex(tiles, name) ? 1.0f : -1.0f;
    }
    state.tuneEffect = name;
    LeaveSheet(TuneSheetKind);
    Show(TuneSheetKind, direction);
}

unsigned TileIndex(const std::vector<TileItem>& tiles, const std::string& name)
{
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i].name == name) return static_cast<unsigned>(i);
    }
    // A name that is not found counts as standing after the last tile.
    return static_cast<unsigned>(tiles.size());
}

float SheetMaxHeight(const Frame& frame, float share, float limit, float used)
{
    const float s = ui::Scale;
    const float f = frame.sideDocked ? 0.26f : share;
    // At scale 1, on a display 1000 high with a share of 0.38, a limit of 500 and 60 used, this is
    // the smaller of 430.4 and 380. The floor of 60 wins when hardly any room is left.
    return std::max(60 * s, std::min(limit - used - 9.6f * s, f * ImGui::GetIO().DisplaySize.y));
}

void SheetHost(Frame& frame, ImVec2 corner, float height, float limit)
{
    State& state = Current();
    const float s = ui::Scale;
    ImGui::SetCursorScreenPos(corner);
    ImGui::BeginChild("##sheet", ImVec2(frame.contentWidth, height), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    const float e = ui::Animate(AnimationKey("sheet enter"), 1, 0.38f, ui::Out);
    // The upward rise is only for a sheet opened from none without a sideways slide.
    const float dy = state.slideDir == 0 && state.openedFromNone ? 16 * s * (1 - e) : 0;
    const float top = (frame.buttonsOnTop ? 19.2f : 4.8f) * s;
    const float bottom = (frame.buttonsOnTop ? 4.8f : 19.2f) * s;
    const ImVec2 content(corner.x + 4.8f * s + 32 * s * state.slideDir * (1 - e), corner.y + top + dy);
    const int kind = state.shownSheet;
    float used = 0;
    ImGui::PushID(kind);
    if (kind > 0 && kind < static_cast<int>(std::size(Sheets))) {
        used = Sheets[kind](frame, content, frame.contentWidth - 9.6f * s, limit - top - bottom);
    }
    ImGui::PopID();
    ImGui::SetCursorScreenPos(corner);
    ImGui::Dummy(ImVec2(0, 0));
    // Taken before EndChild, after which the current window is the parent again.
    ImGuiWindow* child = ImGui::GetCurrentWindow();
    ImGui::EndChild();
    ui::FadeWindow(child, std::clamp(e, 0.0f, 1.0f));
    state.drawnSheet = kind;
    // Stored without the scale, so it must be multiplied by ui::Scale when used.
    state.drawnSheetHeight = (used + top + bottom) / s;
}

}  // namespace launcher::tray
