/*
 * Measures, places and draws the tray's panel, with its tiles, hint, sheet and bar. Body leads: it
 * works out the sizes into a Frame and a PanelLayout, adds them up to the panel's height, finds
 * the position, and only then opens the window and draws. Measuring has to come first because the
 * window needs its size and place when it begins. The heights of the tiles, hint and sheet are
 * animated, so the panel grows and shrinks smoothly and its contents follow from the same numbers.
 * What has to last between frames, such as a drag, the sheet's drawn height or an undo offer,
 * lives in the State that Current returns.
 */
#include "launcher/tray/tray_body.hpp"

#include "launcher/tray/effect_tiles.hpp"
#include "launcher/tray/top_bar.hpp"
#include "launcher/tray/tray.hpp"
#include "launcher/tray/tray_sheets.hpp"
#include "ui/animation.hpp"
#include "ui/buttons.hpp"
#include "ui/ink_backing.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace launcher::tray {

namespace {

using ui::BodySize;
constexpr float HintSize = 17.28f;
constexpr float GapUnderTiles = 12.8f;
constexpr float PillHeight = 41.6f;
constexpr const char* HintText =
    "Click a tile for its settings. The dot in its corner turns it off, and dragging it changes the order effects "
    "run in.";

ImVec2 Add(ImVec2 a, ImVec2 b)
{
    return ImVec2(a.x + b.x, a.y + b.y);
}

// The panel's measurements before anything is drawn, in design units unless named pixels.
struct PanelLayout {
    std::vector<TileItem> tiles;
    std::vector<unsigned> addons;
    std::vector<TopBarItem> bar;
    int columns = 1;
    float columnWidth = 0;
    float tileHeight = 0;
    // The animated height, which differs from that of the full grid while rows come or go.
    float tilesHeight = 0;
    float gapUnder = 0;
    bool hintShown = false;
    // The hint's full height. It stays the same while hintHeight runs between 0 and this value, so
    // the text can be laid out once and merely uncovered.
    float hintTarget = 0;
    float hintHeight = 0;
    float hintTextHeight = 0;  // pixels
    float sheetHeight = 0;
    float topPad = 0;
    float bottomPad = 0;
};

// Picks the effects that belong to the preset and the add-ons that are running. The counters are
// cleared first, so a frame without effects reports no tiles, and it gets no add-ons either.
void CollectTiles(Frame& frame, PanelLayout& layout)
{
    const State& state = Current();
    frame.tileCount = 0;
    frame.tilesOn = 0;
    if (!frame.effects) return;
    const std::vector<EffectEntry>& tiles = frame.effects->tiles;
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (!state.presetEffects.count(tiles[i].id)) continue;
        // The number kept is the place in the full effect list, not in this filtered one: the
        // second tile here may well carry index 5.
        layout.tiles.push_back({tiles[i].id, static_cast<unsigned>(i)});
        if (tiles[i].enabled) ++frame.tilesOn;
    }
    frame.tileCount = static_cast<unsigned>(layout.tiles.size());
    if (frame.model->addons) {
        const std::vector<AddonEntry>& addons = *frame.model->addons;
        for (size_t i = 0; i < addons.size(); ++i) {
            if (addons[i].is_picture_running) layout.addons.push_back(static_cast<unsigned>(i));
        }
    }
}

void MeasureGrid(const Frame& frame, PanelLayout& layout)
{
    const float s = ui::Scale;
    const bool small = Current().smallTiles;
    const float w0 = small ? 99.2f : 121.6f;
    layout.tileHeight = small ? 56 : 73.6f;
    // n tiles need n widths and n - 1 gaps, so one gap is added to the room before dividing. If
    // TileGap were 8, a content width of 1000 would give 1008 / 129.6, that is 7 columns, each
    // then widened to (1000 - 48) / 7 = 136 so that the row is filled.
    const int n = static_cast<int>((frame.contentWidth / s + TileGap) / (w0 + TileGap));
    layout.columns = std::max(1, n);
    layout.columnWidth = (frame.contentWidth / s - TileGap * static_cast<float>(layout.columns - 1)) /
                         static_cast<float>(layout.columns);
    // One cell more than the tiles and add-ons, so a preset without effects still has a row.
    const size_t count = frame.effects ? layout.tiles.size() + layout.addons.size() + 1 : 0;
    // Rounds up: 15 cells in 7 columns make (15 + 6) / 7 = 3 rows. With no rows the next step must
    // not compute rows - 1, which would wrap round to a huge unsigned number.
    const size_t rows = (count + static_cast<size_t>(layout.columns) - 1) / static_cast<size_t>(layout.columns);
    const float grid =
        rows == 0 ? 0 : static_cast<float>(rows) * layout.tileHeight + static_cast<float>(rows - 1) * TileGap;
    // A spring can swing past its target, so the height is kept from going below zero and
    // shortening the panel.
    layout.tilesHeight = std::max(0.0f, ui::Animate(AnimationKey("tiles height"), grid, 0.52f, ui::Spring));
    layout.gapUnder = count != 0 ? GapUnderTiles : 0;
}

void MeasureHint(const Frame& frame, PanelLayout& layout)
{
    const float s = ui::Scale;
    layout.hintShown = frame.model->menu_hints && !layout.tiles.empty() && Current().sheet == NoSheet;
    const float gotIt = ui::ButtonWidth("Got it", ui::Quiet);
    layout.hintTextHeight = ui::MeasureText(HintText, HintSize, false, frame.contentWidth - gotIt - 17.6f * s).y;
    // Text is measured in pixels, the layout is in design units. At scale 1 a text 30 pixels high
    // gives max(41.6, 30) + 8 = 49.6, which is also the least this can be, so DrawHint may divide
    // by it.
    layout.hintTarget = (std::max(PillHeight * s, layout.hintTextHeight) + 8 * s) / s;
    layout.hintHeight = std::max(
        0.0f, ui::Animate(AnimationKey("hint height"), layout.hintShown ? layout.hintTarget : 0, 0.4f, ui::Out));
}

// A sheet's real height is known only once it has been drawn. Until drawnSheet matches the sheet
// now open, the previous target stays in use, so changing from one sheet to another does not
// collapse the panel in between.
void MeasureSheet(PanelLayout& layout)
{
    State& state = Current();
    float height = 0;
    if (state.sheet != NoSheet) {
        state.shownSheet = state.sheet;
        if (state.drawnSheet == state.sheet) state.sheetHeightTarget = state.drawnSheetHeight;
        height = ui::Animate(AnimationKey("sheet height"), state.sheetHeightTarget, 0.62f, ui::Spring);
    } else {
        state.sheetHeightTarget = 0;
        height = ui::Animate(AnimationKey("sheet height"), 0, 0.32f, ui::In);
        // shownSheet outlives state.sheet, so that a closing sheet still has contents to draw
        // until less than half a unit of it is left.
        if (height < 0.5f) state.shownSheet = NoSheet;
    }
    layout.sheetHeight = std::max(0.0f, height);
}

ImVec2 DraggedPanelPosition(const Frame& frame)
{
    const State& state = Current();
    const float s = ui::Scale;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    ImVec2 position(mouse.x - state.moveGrab.x, std::max(0.0f, mouse.y - state.moveGrab.y));
    const float centred = (display.x - frame.panelWidth) / 2;
    // Snaps to the middle. On a display 1920 wide a panel of 1000 is centred at 460, so at scale 1
    // a left edge of 475 snaps and one of 480 does not.
    if (std::fabs(position.x - centred) <= 18 * s) {
        position.x = centred;
        const float x = std::round(display.x / 2);
        ImDrawList* drawList = ImGui::GetForegroundDrawList();
        // A dark line under a narrower light one keeps the guide visible on both bright and dark
        // pictures.
        drawList->AddLine(ImVec2(x, 0), ImVec2(x, display.y), IM_COL32(0, 0, 0, 0x5A), 4 * s);
        drawList->AddLine(ImVec2(x, 0), ImVec2(x, display.y), IM_COL32(255, 255, 255, 0xE6), 1.6f * s);
    }
    return position;
}

// Over the game: dragged, or from the stored position; slid in or out; gliding home after a drop.
ImVec2 OverlayPanelPosition(const Frame& frame)
{
    State& state = Current();
    const float s = ui::Scale;
    ImVec2 position = state.movingMenu ? DraggedPanelPosition(frame) : PanelPosition(frame, frame.panelHeight);
    const ImGuiID openKey = AnimationKey("open");
    // The flag is used up here. The animation is put at 1, which means fully off the screen, and
    // the call below then brings it towards 0, the resting place.
    if (state.playOpen) {
        state.playOpen = false;
        ui::SnapAnimation(openKey, 1);
    }
    const bool closing = frame.model->menu_closing;
    const float open = closing ? ui::Animate(openKey, 1, 0.3f, ui::InSteep) : ui::Animate(openKey, 0, 0.5f, ui::Spring);
    state.tuckedAway = closing && open >= 1;
    // The panel's own height plus 48 units, enough to take it past the edge it leaves by. It goes
    // up when the buttons are on top and down otherwise.
    const float away = (48 * s + frame.panelHeight) * open;
    position.y += frame.buttonsOnTop ? -away : away;
    const ImVec2 drop = ui::AnimateVec2(AnimationKey("drop"), ImVec2(0, 0), 0.65f, ui::Spring);
    // Whole pixels keep the panel's edges and text from blurring while it moves.
    return ImVec2(std::round(position.x + drop.x * s), std::round(position.y + drop.y * s));
}

// Opens a child of the current window when embedded and a window of its own otherwise, so Body has
// to end it with EndChild or End to match.
void BeginPanelWindow(const Frame& frame, bool embedded, float fade)
{
    const float s = ui::Scale;
    const ImVec2 min = frame.panelPos;
    const ImVec2 size(frame.panelWidth, frame.panelHeight);
    const ImVec2 max = Add(min, size);
    if (embedded) {
        ImGui::SetCursorScreenPos(min);
        ImGui::BeginChild("##tray", size, false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
        return;
    }
    ImGui::SetNextWindowPos(min, ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin("##tray", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
    // Begin has already read these three, so they are popped at once and do not reach windows
    // opened inside the panel.
    ImGui::PopStyleVar(3);
    ImDrawList* background = ImGui::GetBackgroundDrawList();
    ui::DrawSoftShadow(background, min, max, PanelRadius * s, 14 * s, 40 * s, 0.32f * fade);
    const ImTextureID backdrop = BackdropTexture ? BackdropTexture(0, nullptr) : ImTextureID{};
    if (backdrop) {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        // The texture coordinates cut out the part of the picture that lies behind the panel: a
        // left edge at 480 on a display 1920 wide starts at 0.25.
        background->AddImageRounded(backdrop, min, max, ImVec2(min.x / display.x, min.y / display.y),
                                    ImVec2(max.x / display.x, max.y / display.y), IM_COL32_WHITE, PanelRadius * s);
    }
}

ImU32 PanelFill(bool embedded)
{
    return embedded ? ui::Palette.Panel : ui::PanelOverGame(Current().menuOpacity);
}

void DrawPanelFill(const Frame& frame, bool embedded)
{
    const float s = ui::Scale;
    const ImVec2 min = frame.panelPos;
    const ImVec2 max(min.x + frame.panelWidth, min.y + frame.panelHeight);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, max, PanelFill(embedded), PanelRadius * s);
    drawList->AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), ui::Palette.PanelEdge,
                      PanelRadius * s, 0, 1);
}

void DrawProgress(const Frame& frame)
{
    if (!frame.effects) return;
    const float s = ui::Scale;
    const float alpha = ui::Animate(AnimationKey("progress"), frame.effects->loading ? 1.0f : 0.0f, 0.3f, ui::Linear);
    if (alpha <= 0) return;
    // The total can be 0, which counts as no progress instead of a division by zero. Otherwise 30
    // compiled out of 120 fill a quarter of the bar.
    const float fraction = frame.effects->total == 0
                               ? 0.0f
                               : static_cast<float>(frame.effects->compiled) / static_cast<float>(frame.effects->total);
    const ImVec2 min(frame.panelPos.x + 35.2f * s, frame.panelPos.y);
    const ImVec2 max(frame.panelPos.x + frame.panelWidth - 35.2f * s, frame.panelPos.y + 4.48f * s);
    ui::DrawRainbowBar(ImGui::GetWindowDrawList(), min, max, fraction, alpha);
}

void DrawGrabStrip(Frame& frame)
{
    const float s = ui::Scale;
    // The strip lies along the edge away from the buttons, where Body leaves GrabStrip of padding
    // for it.
    const float top = frame.buttonsOnTop ? frame.panelPos.y + frame.panelHeight - GrabStrip * s : frame.panelPos.y;
    ImGui::SetCursorScreenPos(ImVec2(frame.panelPos.x, top));
    ImGui::InvisibleButton("##grab", ImVec2(frame.panelWidth, GrabStrip * s));
    // Has to follow the button directly, since ImGui answers for the last item. Whether the menu
    // is moving is read after MoveMenu instead, so a drag that starts or ends there shows in this
    // frame.
    const bool hovered = ImGui::IsItemHovered();
    MoveMenu(frame);
    const bool moving = Current().movingMenu;
    const float width = ui::Animate(AnimationKey("grab"), moving ? 35.2f : hovered ? 67.2f : 48, 0.3f, ui::Spring) * s;
    const float height = 2 * 2.56f * s;
    const ImVec2 centre(frame.panelPos.x + frame.panelWidth / 2, top + GrabStrip * s / 2);
    const ImU32 colour = moving    ? ui::Palette.Text
                         : hovered ? ui::WithAlpha(ui::Palette.Text, 0.4f)
                                   : ui::WithAlpha(ui::Palette.Text, 0.2f);
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(centre.x - width / 2, centre.y - height / 2),
                                              ImVec2(centre.x + width / 2, centre.y + height / 2), colour, 16 * s);
}

void DrawHint(Frame& frame, const PanelLayout& layout, ImVec2 corner)
{
    if (layout.hintHeight <= 0.5f) return;
    const float s = ui::Scale;
    const float gotIt = ui::ButtonWidth("Got it", ui::Quiet);
    const float box = layout.hintTarget * s;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // Remembers where the hint's vertices begin, so that the fade at the end touches these and not
    // the panel drawn before them.
    const int mark = drawList->VtxBuffer.Size;
    // The contents keep their full-size places and the clip uncovers them from the top. At half
    // height the hint is also at half opacity.
    ImGui::PushClipRect(corner, ImVec2(corner.x + frame.contentWidth, corner.y + layout.hintHeight * s), true);
    ui::DrawWrappedText(drawList, ImVec2(corner.x + 4.8f * s, corner.y + (box - layout.hintTextHeight) / 2),
                        corner.x + frame.contentWidth - gotIt - 12.8f * s, HintText, ui::Palette.MutedText, HintSize,
                        false);
    if (ui::Button("Got it", ImVec2(corner.x + frame.contentWidth - gotIt, corner.y + (box - PillHeight * s) / 2),
                   PillHeight * s, ui::Quiet, layout.hintShown)) {
        frame.host->SetOption(MenuHintsOption, false);
    }
    ImGui::PopClipRect();
    const float alpha = std::clamp(layout.hintHeight / layout.hintTarget, 0.0f, 1.0f);
    ui::TransformVertices(drawList, mark, corner, 1, 0, ImVec2(0, 0), alpha);
}

// The tallest the sheet may be, in pixels, with the panel still on the display. The room runs from
// the bar to the far edge, less 8 units and less all of the panel that is not sheet. The bar is
// taken to be no further than the middle: on a display 1080 high, buttons on top centred at 100
// leave 980, and at 700 they count as 540.
float SheetLimit(const Frame& frame, const PanelLayout& layout, bool embedded)
{
    const float s = ui::Scale;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    if (embedded) return 0.6f * display.y;
    const State& state = Current();
    const float a =
        state.menuY < 0 ? display.y - GrabStrip * s - PanelMargin * s - frame.barHeight / 2 : state.menuY * display.y;
    const float room = frame.buttonsOnTop ? display.y - std::min(display.y / 2, a) : std::max(display.y / 2, a);
    return room + PanelMargin * s + frame.barHeight / 2 - 8 * s - (frame.panelHeight - layout.sheetHeight * s);
}

// While a tile is dragged: the drawn order follows the mouse over the other tiles' cells.
std::vector<TileItem> DrawnOrder(const PanelLayout& layout, ImVec2 corner)
{
    State& state = Current();
    if (!state.dragging) return layout.tiles;
    std::vector<std::string>& order = state.dragOrder;
    // The order is kept by name between frames while the tiles may change under it. Names that are
    // gone are dropped and new ones go to the end, so no tile is lost from the drawing.
    std::erase_if(order, [&](const std::string& name) { return !ContainsTile(layout.tiles, name); });
    for (const TileItem& tile : layout.tiles) {
        if (std::find(order.begin(), order.end(), tile.name) == order.end()) order.push_back(tile.name);
    }
    const float s = ui::Scale;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const size_t addons = layout.addons.size();
    const auto dragged = std::find(order.begin(), order.end(), state.pressedTile);
    for (size_t i = 0; i < order.size() && dragged != order.end(); ++i) {
        // Add-ons fill the first cells. With 2 of them and 7 columns, the tile at index 6 is in
        // cell 8, which is column 1 of row 1.
        const size_t cell = addons + i;
        const float column = static_cast<float>(cell % static_cast<size_t>(layout.columns));
        const float row = static_cast<float>(cell / static_cast<size_t>(layout.columns));
        const ImVec2 min(corner.x + column * (layout.columnWidth + TileGap) * s,
                         corner.y + row * (layout.tileHeight + TileGap) * s);
        const ImVec2 max(min.x + layout.columnWidth * s, min.y + layout.tileHeight * s);
        // A mouse in the gap between cells, or outside the grid, leaves the order as it is.
        if (mouse.x < min.x || mouse.x >= max.x || mouse.y < min.y || mouse.y >= max.y) continue;
        const size_t from = static_cast<size_t>(dragged - order.begin());
        if (from != i) {
            std::string name = order[from];
            // Taking the name out before putting it in gives it index i in either direction: A
            // moved to index 2 in A B C D gives B C A D. Both calls invalidate the dragged
            // iterator, so the name is copied beforehand and the loop stops right after.
            order.erase(order.begin() + static_cast<long>(from));
            order.insert(order.begin() + static_cast<long>(i), name);
        }
        break;
    }
    std::vector<TileItem> drawn;
    for (const std::string& name : order) {
        for (const TileItem& tile : layout.tiles) {
            if (tile.name == name) drawn.push_back(tile);
        }
    }
    return drawn;
}

}  // namespace

// Returns the panel's height in pixels. The width counts only when embedded, and compareHeld may
// be null.
float Body(Frame& frame, const Placement& placement, float width, bool* compareHeld)
{
    State& state = Current();
    const Model& model = *frame.model;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float s = ui::Scale;
    const bool embedded = placement.embedded;
    SyncWithPreset(frame);

    frame.sideDocked = !embedded && (state.menuX == 0 || state.menuX == 1);
    // A menu_buttons of 1 puts the buttons on top and 0 goes by the stored height: 0.3 is on top,
    // 0.5 is at the bottom, and so is a negative value, which stands for no stored height.
    frame.buttonsOnTop =
        !embedded && (model.menu_buttons == 1 || (model.menu_buttons == 0 && state.menuY >= 0 && state.menuY < 0.5f));
    frame.panelWidth = embedded           ? width
                       : frame.sideDocked ? DockedWidth * s
                                          : std::min(FreeWidth * s, 0.94f * display.x);
    frame.contentWidth = std::max(100 * s, frame.panelWidth - 2 * PanelMargin * s);

    PanelLayout layout;
    CollectTiles(frame, layout);
    // A tile can leave the preset while it is held. The drag ends here, before DrawnOrder would
    // look for it.
    if (!state.pressedTile.empty() && !ContainsTile(layout.tiles, state.pressedTile)) {
        state.pressedTile.clear();
        state.dragging = false;
    }
    layout.bar = TopBarLayout(frame);
    int rows = 1;
    for (const TopBarItem& item : layout.bar) rows = std::max(rows, item.row + 1);
    // In pixels, unlike the layout's heights: two rows take 48 * 2 + 8 = 104 units times the
    // scale. That is why the sum for the panel adds it outside the scaled part.
    frame.barHeight = (BarRow * static_cast<float>(rows) + BarRowGap * static_cast<float>(rows - 1)) * s;
    MeasureGrid(frame, layout);
    MeasureHint(frame, layout);
    MeasureSheet(layout);

    layout.topPad = embedded || frame.buttonsOnTop ? PanelMargin : GrabStrip;
    layout.bottomPad = embedded || !frame.buttonsOnTop ? PanelMargin : GrabStrip;
    frame.panelHeight = (layout.topPad + layout.bottomPad + layout.sheetHeight + layout.hintHeight +
                         layout.tilesHeight + layout.gapUnder) *
                            s +
                        frame.barHeight;
    // Needs the finished panelHeight, both to anchor a panel with its buttons at the bottom and to
    // know how far to slide it.
    frame.panelPos = embedded ? placement.corner : OverlayPanelPosition(frame);

    // Uses last frame's compareHeld, as the bar is drawn further down. The panel goes to 5 percent
    // and is still drawn, since the button being held is part of it.
    const float fade = ui::Animate(AnimationKey("compare"), state.compareHeld ? 0.05f : 1.0f, 0.2f, ui::Linear);
    // The shift leaves the colour's alpha byte, so 128 gives about 0.5.
    const float fillAlpha = static_cast<float>(PanelFill(embedded) >> IM_COL32_A_SHIFT) / 255.0f;
    const ui::SeeThroughScope seeThrough(embedded ? 1.0f : fillAlpha);
    BeginPanelWindow(frame, embedded, fade);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 panelMax(frame.panelPos.x + frame.panelWidth, frame.panelPos.y + frame.panelHeight);
    DrawPanelFill(frame, embedded);
    SizeHandle(frame, frame.panelPos, panelMax);
    DrawProgress(frame);
    if (!embedded) DrawGrabStrip(frame);

    const float x = frame.panelPos.x + PanelMargin * s;
    float barY = 0;
    float tilesY = 0;
    float hintY = 0;
    float sheetY = 0;
    // The bar sits at the anchored edge and the sheet at the far one, so a sheet that opens pushes
    // the panel away from the buttons and they stay under the mouse.
    if (frame.buttonsOnTop) {
        barY = frame.panelPos.y + PanelMargin * s;
        tilesY = barY + frame.barHeight + layout.gapUnder * s;
        hintY = tilesY + layout.tilesHeight * s;
        sheetY = hintY + layout.hintHeight * s;
    } else {
        sheetY = frame.panelPos.y + layout.topPad * s;
        hintY = sheetY + layout.sheetHeight * s;
        tilesY = hintY + layout.hintHeight * s;
        barY = tilesY + layout.tilesHeight * s + layout.gapUnder * s;
    }
    DrawHint(frame, layout, ImVec2(x, hintY));
    if (state.shownSheet != NoSheet) {
        // The animated height can be 0 on the first frame, hence at least one pixel. The sheet has
        // to be drawn even then, as drawing it is how its real height becomes known.
        SheetHost(frame, ImVec2(x, sheetY), std::max(1.0f, layout.sheetHeight * s),
                  SheetLimit(frame, layout, embedded));
    }
    if (frame.effects) {
        const std::vector<TileItem> drawn = DrawnOrder(layout, ImVec2(x, tilesY));
        DrawTiles(frame, ImVec2(x, tilesY), layout.tiles, drawn, layout.addons, layout.columns, layout.columnWidth,
                  layout.tileHeight);
    }
    const bool held = TopBar(frame, ImVec2(x, barY), layout.bar);
    if (compareHeld) *compareHeld = held;
    state.compareHeld = held;

    // The drawing above moves the cursor by hand. An empty item at the corner leaves ImGui with a
    // submitted item last and does not stretch the window's contents.
    ImGui::SetCursorScreenPos(frame.panelPos);
    ImGui::Dummy(ImVec2(0, 0));
    ui::FadeWindow(window, fade);
    if (embedded)
        ImGui::EndChild();
    else
        ImGui::End();
    // The pill is a window of its own, so it waits until the panel has been ended.
    if (!model.menu_closing) UndoPill(frame, frame.panelPos, panelMax);
    return frame.panelHeight;
}

ImVec2 PanelPosition(const Frame& frame, float panelHeight)
{
    const State& state = Current();
    const float s = ui::Scale;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float w = frame.panelWidth;
    // A negative menuX means centred, exactly 0 or 1 means docked 20 units from that side, and
    // anything between is where the panel's middle goes: 0.25 on a display 1920 wide is 480.
    const float centre = state.menuX < 0    ? display.x / 2
                         : state.menuX == 0 ? 20 * s + w / 2
                         : state.menuX == 1 ? display.x - 20 * s - w / 2
                                            : state.menuX * display.x;
    // a is the middle of the button bar, not of the panel, so the bar keeps its place when the
    // height changes. With no stored height and the buttons at the bottom, the panel ends
    // GrabStrip above the display's lower edge.
    const float a =
        state.menuY < 0 ? display.y - GrabStrip * s - PanelMargin * s - frame.barHeight / 2 : state.menuY * display.y;
    const float top = frame.buttonsOnTop ? a - PanelMargin * s - frame.barHeight / 2
                                         : a + frame.barHeight / 2 + PanelMargin * s - panelHeight;
    // The inner max keeps the upper bound from dropping below the lower one when the panel is
    // wider than the display, which std::clamp does not allow.
    const float left = std::clamp(centre - w / 2, 0.0f, std::max(0.0f, display.x - w));
    return ImVec2(left, ClampPanelTop(top, panelHeight, frame.buttonsOnTop));
}

bool ContainsTile(const std::vector<TileItem>& tiles, const std::string& name)
{
    return std::any_of(tiles.begin(), tiles.end(), [&](const TileItem& tile) { return tile.name == name; });
}

// There is one offer at a time: a new one replaces the label and action of the one before and puts
// the pill back to full opacity.
void ShowUndo(std::string label, std::function<void(Frame&)> action)
{
    State& state = Current();
    state.undoLabel = std::move(label);
    state.undoAction = std::move(action);
    ui::SnapAnimation(AnimationKey("undo"), 1);
}

void UndoPill(Frame& frame, ImVec2 panelMin, ImVec2 panelMax)
{
    State& state = Current();
    if (!state.undoAction) return;
    const float v = ui::Animate(AnimationKey("undo"), 0, 0.3f, ui::Linear, 6);
    // The action doubles as the sign that there is an offer, so clearing it once the pill has
    // faded ends both.
    if (v <= 0.01f) {
        state.undoAction = nullptr;
        return;
    }
    const float s = ui::Scale;
    const float button = 2 * 14.4f * s + ui::MeasureText("Undo", BodySize, true).x;
    // The label gets its own width or what the panel leaves, but at least 40 units. At scale 1, a
    // panel of 400 and a button of 70 leave 400 - 92 - 70 = 238, so a text of 300 has to fit into
    // that.
    const float label =
        std::min(ui::MeasureText(state.undoLabel, BodySize, true).x,
                 std::max(40 * s, panelMax.x - panelMin.x - 64 * s - 17.6f * s - 6.4f * s - button - 4 * s));
    const float width = label + 17.6f * s + 6.4f * s + button + 4 * s;
    const float height = PillHeight * s;
    const float edge = frame.buttonsOnTop ? panelMax.y : panelMin.y;
    // The height is 41.6, so starting 20.8 above the edge puts the pill's middle on the panel's
    // edge, on the side away from the buttons.
    const ImVec2 min(std::round((panelMin.x + panelMax.x - width) / 2), std::round(edge - 20.8f * s));

    ImGui::SetNextWindowPos(min);
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    // Two Begin calls with one name in a frame would add to the same window, so the tray in the
    // card and the one over the game use different names.
    ImGui::Begin(InCard() ? "##undo page" : "##undo", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::PopStyleVar(3);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // The pill overlaps the panel and does not take focus when it appears, so it is raised
    // explicitly.
    ImGui::BringWindowToDisplayFront(window);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 max(min.x + width, min.y + height);
    drawList->AddRectFilled(min, max, ui::Palette.Toast, height / 2);
    drawList->AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), ui::Palette.ToastEdge,
                      height / 2, 0, 1);
    ui::DrawTextFit(drawList, min.x + 17.6f * s, min.x + 17.6f * s + label, min.y + height / 2, state.undoLabel,
                    ui::Palette.ToastText, BodySize, true, false);
    const ImVec2 buttonMin(min.x + width - 4 * s - button, min.y + 4 * s);
    const ImVec2 buttonSize(button, height - 8 * s);
    ImGui::SetCursorScreenPos(buttonMin);
    const bool clicked = ImGui::InvisibleButton("Undo", buttonSize);
    const bool hovered = ImGui::IsItemHovered();
    ui::HandCursorOnHover();
    drawList->AddRectFilled(buttonMin, Add(buttonMin, buttonSize),
                            ui::LerpColor(ui::Palette.Toast, ui::Palette.ToastText, hovered ? 0.3f : 0.16f),
                            buttonSize.y / 2);
    ui::DrawTextFit(drawList, buttonMin.x, buttonMin.x + button, buttonMin.y + buttonSize.y / 2, "Undo",
                    ui::Palette.ToastText, BodySize, true, true);
    ui::FadeWindow(window, v);
    ImGui::End();
    if (clicked) {
        // Runs after End, so the action does not draw into the pill. It is moved out and the state
        // cleared first, so an action that calls ShowUndo itself leaves its new offer standing.
        std::function<void(Frame&)> action = std::move(state.undoAction);
        state.undoAction = nullptr;
        if (action) action(frame);
    }
}

}  // namespace launcher::tray
