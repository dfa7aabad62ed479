/*
 * Draws the launcher's own window: caption buttons and navigation in the title bar, the logo, a
 * sideways scrolling shelf of games, a status bar when there is something to tell, and the
 * selected game's page with a picture beside it if there is room. DrawLauncherWindow calls the
 * parts in order, and several of them return the width, height or running position they used so
 * that the next can be placed. Clicks turn into Host calls, a new selection or a page request in
 * the current ViewState. Button and no-drag rectangles go into the LauncherFrame shared with the
 * platform layer.
 */
#include "launcher/pictures/backdrops.hpp"
#include "launcher/pictures/game_pictures.hpp"
#include "launcher/launcher_views.hpp"
#include "launcher/view_text.hpp"
#include "platform/launcher_frame.hpp"
#include "ui/animation.hpp"
#include "ui/buttons.hpp"
#include "ui/control.hpp"
#include "ui/fields.hpp"
#include "ui/icons.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace launcher {

namespace {

// Colours are packed in ImGui's default order, alpha in the top byte, then blue, green and red.
// RunningGreen is therefore red 4A, green DE, blue 80.
constexpr ImU32 WindowBackground = 0xFF0C0B0B;
constexpr ImU32 BadgeColor = 0xFF4CE4F8;
constexpr ImU32 QuietContent = 0xFFBFB8B8;
using ui::Black;
using ui::White;
constexpr ImU32 RunningGreen = 0xFF80DE4A;

ImVec2 Add(ImVec2 a, ImVec2 b)
{
    return ImVec2(a.x + b.x, a.y + b.y);
}

// A pill of the badge colour with its text in black, bold 14.4, from x on the centre line.
void DrawBadge(ImDrawList* drawList, float x, float centreY, const std::string& text)
{
    // Leaves 6.4 on each side of the text. NavButtonWidth adds the same 12.8 for its badge, so the
    // two have to change together. The radius of 8.8 is half the height, which makes the ends
    // round.
    const float width = TextWidth(text, 14.4f, true) + 12.8f * S();
    drawList->AddRectFilled(ImVec2(x, centreY - 8.8f * S()), ImVec2(x + width, centreY + 8.8f * S()), BadgeColor,
                            8.8f * S());
    ui::DrawTextFit(drawList, x, x + width, centreY, text, Black, 14.4f, true, true);
}

void DrawCaptionGlyph(ImDrawList* drawList, int button, ImVec2 centre, float box, float stroke, ImU32 colour,
                      bool maximised)
{
    const float d = box - stroke;
    // Moves the rounded corner in by half a stroke so that the lines cover whole pixels. With the
    // centre at x 100, a box of 10 and a stroke of 1, min.x is 95.5 and max.x 104.5, and the
    // stroke fills 95 to 105.
    const ImVec2 min(std::round(centre.x - box / 2) + stroke / 2, std::round(centre.y - box / 2) + stroke / 2);
    const ImVec2 max(min.x + d, min.y + d);
    if (button == platform::kMinimiseButton) {
        drawList->AddLine(ImVec2(min.x, (min.y + max.y) / 2), ImVec2(max.x, (min.y + max.y) / 2), colour, stroke);
    } else if (button == platform::kCloseButton) {
        drawList->AddLine(min, max, colour, stroke);
        drawList->AddLine(ImVec2(min.x, max.y), ImVec2(max.x, min.y), colour, stroke);
    } else if (!maximised) {
        drawList->AddRect(min, max, colour, 0, 0, stroke);
    } else {
        // The restore glyph is a full square at the lower left, with a second one behind it moved
        // right and up. For d = 9 the squares are 7.2 wide and 1.8 apart.
        const float side = 0.8f * d;
        const float shift = 0.2f * d;
        drawList->AddRect(ImVec2(min.x, max.y - side), ImVec2(min.x + side, max.y), colour, 0, 0, stroke);
        // Only the part of the rear square that shows is drawn: this path starts on the front
        // square's top edge, and the last line below ends on its right edge, so nothing crosses
        // the front square.
        const ImVec2 behind[3] = {ImVec2(min.x + shift, max.y - side), ImVec2(min.x + shift, min.y),
                                  ImVec2(max.x, min.y)};
        drawList->AddPolyline(behind, 3, colour, 0, stroke);
        drawList->AddLine(ImVec2(max.x, min.y), ImVec2(max.x, min.y + side), colour, stroke);
        drawList->AddLine(ImVec2(max.x, min.y + side), ImVec2(min.x + side, min.y + side), colour, stroke);
    }
}

void DrawPictureCard(ImDrawList* drawList, const GameEntry& game, ImVec2 min, ImVec2 max)
{
    const int first = drawList->VtxBuffer.Size;
    // White is only a carrier: the shading below replaces the colour of these vertices but keeps
    // their alpha, and with it the rounded corners and their smoothed edge. Nothing else may be
    // drawn between first and that call, or it would be shaded too.
    drawList->AddRectFilled(min, max, White, 12 * S());
    // Asks for the size left after a 14% margin on each side, so 88 gives 88 - 2 x 12 = 64 when
    // S() is 1. Without a texture the card's colour is worked out from 0 and the game's key.
    const ImTextureID ready = PictureTexture(game.picture, 88 * S() - 2 * std::round(88 * S() * 0.14f));
    const ImU32 colour = GameColor(ready != 0 ? PictureColor(game.picture) : 0, game.executable);
    ImGui::ShadeVertsLinearColorGradientKeepAlpha(drawList, first, drawList->VtxBuffer.Size, min, max,
                                                  ui::LerpColor(colour, Black, 0.3f),
                                                  ui::LerpColor(colour, Black, 0.72f));
    const ImVec2 centre(std::round((min.x + max.x) / 2), std::round((min.y + max.y) / 2));
    DrawGameIcon(drawList, ImVec2(centre.x - 44 * S(), centre.y - 44 * S()), 88 * S(), 22 * S(), game.name,
                 game.picture, game.executable);
}

void DrawLivePreview(ImDrawList* drawList, ImTextureID texture, ImVec2 textureSize, ImVec2 min, ImVec2 max)
{
    // Fills the card without distortion by cropping the longer direction equally at both ends. A
    // 1600 x 900 texture in a square card has r = 1 and t = 1.78, so span.x is 0.5625 and the
    // texture is sampled from 0.219 to 0.781 across.
    const float r = (max.x - min.x) / std::max(1.0f, max.y - min.y);
    // A texture without a height takes the card's own ratio, which avoids dividing by zero and
    // leaves the picture uncropped.
    const float t = textureSize.y > 0 ? textureSize.x / textureSize.y : r;
    ImVec2 span(1, 1);
    if (r < t)
        span.x = r / t;
    else
        span.y = t / r;
    const ImVec2 uvMin((1 - span.x) / 2, (1 - span.y) / 2);
    drawList->AddImageRounded(texture, min, max, uvMin, ImVec2(uvMin.x + span.x, uvMin.y + span.y), White, 12 * S());
}

void DrawLogo(ImDrawList* drawList, const Model& model)
{
    const float side = 25.6f * S();
    const ImVec2 corner(std::round(48 * S()), std::round(26 * S() - 12.8f * S()));
    // The badge is placed from the fixed side, not from the texture, so it stays put while there
    // is no logo to draw.
    if (const ImTextureID logo = PictureTexture("logo", side))
        drawList->AddImage(logo, corner, ImVec2(corner.x + side, corner.y + side));
    if (model.beta) DrawBadge(drawList, corner.x + side + 8 * S(), 26 * S(), "BETA");
}

// The shelf's left end (scrolled) and middle line, in screen pixels.
struct ShelfLine {
    float left;
    float middle;
};

// One game's tile at the running x (design units); the running x of the next.
float DrawShelfTile(const ShelfLine& line, const GameEntry& game, float running)
{
    ViewState& views = Views();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // The id comes from the game's key and not its place in the list, so a tile keeps its
    // animations and slides to its new spot when games are added or removed before it.
    ImGui::PushID(game.executable.c_str());
    const bool selected = game.executable == views.selectedGame;
    const float side = ui::Animate(ImGui::GetID("side"), selected ? 70.4f : 54.4f, 0.45f, ui::Spring);
    const float x = ui::Animate(ImGui::GetID("x"), running, 0.45f, ui::Spring);
    // The box is 3.2 wider than the icon on each side, which is the room for the rainbow ring.
    const float box = (side + 6.4f) * S();
    const ImVec2 min(line.left + x * S(), line.middle - box / 2);
    const ImVec2 max(min.x + box, min.y + box);
    // Marks where this tile's vertices begin. The ring, icon and running dot all come after it, so
    // the appear transform at the end moves them as one.
    const int first = drawList->VtxBuffer.Size;
    const ui::Control control = ui::SubmitControl("game", min, ImVec2(box, box));
    ui::Tooltip(game.name);
    // A click on the selected tile is ignored, since SelectGame would clear a name being edited
    // and play the page's fade again.
    if (control.Clicked && !selected) SelectGame(game);
    const ImGuiID appearId = ImGui::GetID("appear");
    // SyncSelectedGame puts an arriving game in newGames. Erasing it here makes the restart from 0
    // happen once; without that the tile would be held at 0 on each frame.
    if (views.newGames.erase(game.executable) > 0) ui::SnapAnimation(appearId, 0);
    const float appear = ui::Animate(appearId, 1, 0.65f, ui::Spring);
    const float ring = ui::Animate(ImGui::GetID("ring"), selected ? 1.0f : 0.0f, 0.3f, ui::Out);
    const float press = ui::Animate(ImGui::GetID("press"),
                                    control.Held      ? 0.94f
                                    : control.Hovered ? 1.06f
                                                      : 1.0f,
                                    0.3f, ui::Spring);
    DrawRainbowRing(drawList, min, max, 19.2f * S(), ring);
    const ImVec2 iconMin(min.x + 3.2f * S(), min.y + 3.2f * S());
    const float iconSide = side * S();
    // The radius grows with the icon: 14.4 at a side of 54.4, 15.36 at 62.4 and 16.32 at 70.4. The
    // clamp keeps it in that range if the spring carries side past either end.
    const float rounding = (14.4f + 1.92f * std::clamp((side - 54.4f) / 16, 0.0f, 1.0f)) * S();
    const int iconFirst = drawList->VtxBuffer.Size;
    DrawGameIcon(drawList, iconMin, iconSide, rounding, game.name, game.picture, game.executable);
    if (ring > 0.01f) {
        // Half the line's width, so the black line lies wholly inside the icon with its outer edge
        // on the icon's edge, parting the picture from the ring.
        const float inset = 1.6f * S();
        drawList->AddRect(ImVec2(iconMin.x + inset, iconMin.y + inset),
                          ImVec2(iconMin.x + iconSide - inset, iconMin.y + iconSide - inset),
                          ui::WithAlpha(Black, ring), rounding - inset, 0, 3.2f * S());
    }
    const ImVec2 iconCentre(iconMin.x + iconSide / 2, iconMin.y + iconSide / 2);
    // Starts at iconFirst, so the press scale and the dimming of a disabled game reach the icon
    // and its black line, but neither the ring drawn before nor the dot drawn after.
    ui::TransformVertices(drawList, iconFirst, iconCentre, press, 0, ImVec2(0, 0), game.enabled ? 1.0f : 0.45f);
    if (game.running) {
        const ImVec2 dot(max.x - 7.6f * S(), max.y - 7.6f * S());
        drawList->AddCircleFilled(dot, 9.2f * S(), Black);
        drawList->AddCircleFilled(dot, 6 * S(), RunningGreen);
    }
    // A new tile grows from a fifth of its size while it fades in: at appear 0.5 it has scale 0.6
    // and half its opacity. Only the opacity is clamped, so the scale may follow the spring beyond
    // 1.
    ui::TransformVertices(drawList, first, ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2), 0.2f + 0.8f * appear, 0,
                          ImVec2(0, 0), std::clamp(appear, 0.0f, 1.0f));
    ImGui::PopID();
    // Steps by the size the tile is heading for, not its animated one. The next tiles get their
    // final places at once and their own x springs smooth the way: 88 after a selected tile, 72
    // after another.
    return running + (selected ? 70.4f : 54.4f) + 6.4f + 11.2f;
}

float DrawAddTile(const ShelfLine& line, Host& host, float running, bool onDark)
{
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    ImGui::PushID("##add");
    const float x = ui::Animate(ImGui::GetID("x"), running, 0.45f, ui::Spring);
    const float side = 54.4f * S();
    // This tile has no ring, so it is set in by the 3.2 a ring would take and lines up with the
    // icons of the games.
    const ImVec2 min(line.left + (x + 3.2f) * S(), line.middle - side / 2);
    const int first = drawList->VtxBuffer.Size;
    const ui::Control add = ui::SubmitControl("add", min, ImVec2(side, side));
    ui::Tooltip("Add game");
    const float press = ui::Animate(ImGui::GetID("press"),
                                    add.Held      ? 0.94f
                                    : add.Hovered ? 1.06f
                                                  : 1.0f,
                                    0.3f, ui::Spring);
    ui::DrawDashedRoundRect(drawList, min, ImVec2(min.x + side, min.y + side), 14.4f * S(),
                            onDark ? 0xFF403A3A : ui::Palette.FillActive, 2.4f * S());
    ui::DrawIcon(drawList, ui::Plus, add.Centre(), 20.8f * S(), onDark ? 0xFF938A8A : ui::Palette.MutedText);
    ui::TransformVertices(drawList, first, add.Centre(), press, 0, ImVec2(0, 0), 1);
    // True is for adding a game; the status bar's "Pick a window" passes false.
    if (add.Clicked) host.StartPicking(true);
    ImGui::PopID();
    // The same step as after an unselected game: 54.4 + 6.4 + 11.2.
    return running + 72;
}

// "Removed <name>." with its Undo control.
float DrawUndo(const ShelfLine& line, Host& host, const RemovedGame& removed, float running, bool onDark)
{
    // Unlike the tiles, this follows running directly, without a spring of its own.
    const std::string text = "Removed " + removed.name + ".";
    const float textWidth = TextWidth(text, 19.2f, false);
    const float textX = line.left + running * S();
    ui::DrawTextFit(ImGui::GetWindowDrawList(), textX, textX + textWidth + 1, line.middle, text,
                    onDark ? QuietContent : ui::Palette.MutedText, 19.2f, false, false);
    const float controlX = textX + textWidth + 6.4f * S();
    float controlWidth = 0;
    if (onDark) {
        // The dark shelf uses the navigation's button style, 32 high, and the light one a quiet
        // button, 36 high. Each is raised by half its height to sit on the shelf's middle line.
        controlWidth = NavButtonWidth("Undo", 0, "");
        if (NavButton("undo", "Undo", ImVec2(controlX, line.middle - 16 * S()), 0, "")) host.UndoRemoveGame();
    } else {
        controlWidth = ui::ButtonWidth("Undo", ui::Quiet);
        if (ui::Button("Undo", ImVec2(controlX, line.middle - 18 * S()), 36 * S(), ui::Quiet)) host.UndoRemoveGame();
    }
    // The widths are in pixels but running is in design units, so their sum is converted before it
    // is added.
    return running + (6.4f * S() + textWidth + controlWidth) / S() + 11.2f;
}

// A gradient from the background over each edge the shelf is scrolled away from.
void FadeShelfEdges(ImGuiWindow* shelf, ImU32 background)
{
    // Has to run while the shelf is the current child window, because the scroll calls ask the
    // current window, and after the tiles, so that the gradients lie over them.
    ImDrawList* drawList = shelf->DrawList;
    // Keeps the background's colour and clears only its alpha, so the gradient fades out without
    // shifting towards black.
    const ImU32 clear = background & 0x00FFFFFF;
    const float fade = 36 * S();
    const float top = shelf->Pos.y;
    const float bottom = shelf->Pos.y + shelf->Size.y;
    if (ImGui::GetScrollX() > 0.5f)
        drawList->AddRectFilledMultiColor(shelf->Pos, ImVec2(shelf->Pos.x + fade, bottom), background, clear, clear,
                                          background);
    // Half a pixel of slack keeps a rest of scrolling too small to see from showing a fade.
    if (ImGui::GetScrollMaxX() - ImGui::GetScrollX() > 0.5f) {
        const float right = shelf->Pos.x + shelf->Size.x;
        drawList->AddRectFilledMultiColor(ImVec2(right - fade, top), ImVec2(right, bottom), clear, background,
                                          background, clear);
    }
}

}  // namespace

PageColumns PageColumnsFor(float available, float scale)
{
    PageColumns columns;
    columns.wide = available >= PictureColumnFrom * scale;
    // Despite its name this is the width the page takes when the picture stands beside it; the
    // picture gets the rest. At scale 1 an area of 1000 gives 600, 920 gives 552 raised to 560,
    // and from 1200 up it stays at 720.
    columns.pictureTarget = std::clamp(0.6f * available, 560 * scale, 720 * scale);
    return columns;
}

int MessagesBadgeCount(const Model& model)
{
    // Each card counts, but of the messages only warnings and errors do.
    int count = static_cast<int>(model.cards.size());
    for (const LogEntry& message : model.messages)
        if (message.level == LogWarning || message.level == LogError) ++count;
    return count;
}

bool ShowsStatusBar(const Model& model)
{
    // These conditions show the bar even while a game runs. Without them a running game hides it,
    // and with none running, or an empty list, it shows.
    const Status& status = model.status;
    if (status.kind == 2 || status.window_chosen || status.effects_missing || !status.capture_error.empty())
        return true;
    for (const GameEntry& game : model.games)
        if (game.running) return false;
    return true;
}

float DrawCaptionButtons(float centreY)
{
    platform::LauncherFrame& frame = platform::TheLauncherFrame();
    // Returning 0 tells DrawLauncherWindow that no room is taken, and the navigation then ends at
    // the 48 margin instead.
    if (!frame.customFrame) return 0;
    const float w = std::round(40 * S());
    const float half = std::round(20 * S());
    const float right = ImGui::GetIO().DisplaySize.x - std::round(14 * S());
    const float box = std::round(10 * S());
    // Rounds to whole pixels but never below one, so the glyphs do not vanish at small scales.
    const float stroke = std::max(std::round(S()), 1.0f);
    static const char* const ids[3] = {"caption minimize", "caption maximize", "caption close"};
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (int i = 0; i < 3; ++i) {
        // Button numbers start at 1 while the array starts at 0. From left to right the buttons
        // are minimise, maximise and close: with S() at 1 and a display 1280 wide they begin at
        // 1146, 1186 and 1226, ending 14 short of the edge.
        const int button = i + 1;
        const ImVec2 min(right - static_cast<float>(3 - i) * w, centreY - half);
        const ImVec2 max(min.x + w, centreY + half);
        // Hover and press are read back from this same frame object rather than from ImGui, so the
        // rectangle stored here has to match the one drawn.
        frame.captionButtons[static_cast<size_t>(i)] = {min.x, min.y, max.x, max.y};
        // Pressed holds only while the pointer is still over the button that went down; sliding
        // off it drops the pressed look.
        const bool pressed = frame.hoveredButton == button && frame.pressedButton == button;
        const bool lit = frame.hoveredButton == button || pressed;
        const float h = AnimateView(ids[i], lit ? 1.0f : 0.0f, 0.15f, ui::Linear);
        const bool close = button == platform::kCloseButton;
        if (h > 0) {
            // Close fills with red and the others with a faint white. Pressing weakens the fill,
            // for white from 26/255 to 15/255, and h fades either one in and out.
            const ImU32 fill = close ? ui::WithAlpha(0xFF1C2BC4, pressed ? h * 0.9f : h)
                                     : ui::WithAlpha(White, (pressed ? 0x0F : 0x1A) / 255.0f * h);
            drawList->AddRectFilled(min, max, fill, half);
        }
        const ImU32 glyph = pressed && !close ? ui::WithAlpha(White, 0.8f) : ui::LerpColor(QuietContent, White, h);
        DrawCaptionGlyph(drawList, button, ImVec2((min.x + max.x) / 2, centreY), box, stroke, glyph, frame.maximised);
    }
    return 3 * w + std::round(14 * S());
}

float NavButtonWidth(const char* label, int icon, const std::string& badge)
{
    // Mirrors the steps NavButton takes while drawing: 12.8 at both ends, 7.2 before the label if
    // there is an icon, and 7.2 before the badge. A change in one has to be made in the other, or
    // contents and hit area drift apart. Icon 0 and an empty badge take no room.
    float width = 2 * 12.8f * S() + TextWidth(label, 19.2f, true);
    if (icon != 0) width += 7.2f * S() + 16.8f * S();
    if (!badge.empty()) width += 7.2f * S() + TextWidth(badge, 14.4f, true) + 12.8f * S();
    return width;
}

bool NavButton(const char* id, const char* label, ImVec2 position, int icon, const std::string& badge)
{
    const ImVec2 size(NavButtonWidth(label, icon, badge), 32 * S());
    // The id scope gives each button its own control and "lit" animation, as both use the same
    // names in all buttons.
    ImGui::PushID(id);
    const ui::Control control = ui::SubmitControl("##nav", position, size);
    const float lit = ui::Animate(ImGui::GetID("lit"), control.Hovered ? 1.0f : 0.0f, 0.15f, ui::Linear);
    ImGui::PopID();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 max = Add(position, size);
    if (lit > 0) drawList->AddRectFilled(position, max, ui::WithAlpha(White, 0x1A / 255.0f * lit), size.y / 2);
    const ImU32 content = ui::LerpColor(QuietContent, White, lit);
    const float centreY = position.y + size.y / 2;
    float x = position.x + 12.8f * S();
    if (icon != 0) {
        DrawNavIcon(drawList, icon, ImVec2(x + 8.4f * S(), centreY), 16.8f * S(), content);
        x += 16.8f * S() + 7.2f * S();
    }
    const float labelWidth = TextWidth(label, 19.2f, true);
    ui::DrawTextFit(drawList, x, x + labelWidth + 1, centreY, label, content, 19.2f, true, false);
    x += labelWidth;
    if (!badge.empty()) DrawBadge(drawList, x + 7.2f * S(), centreY, badge);
    return control.Clicked;
}

void DrawNavIcon(ImDrawList* drawList, int icon, ImVec2 centre, float size, ImU32 colour)
{
    // Shapes are given on a grid of 24 units around the centre, with y pointing down. At the
    // navigation's size of 16.8 a unit is 0.7, so the point (-6, 4) lies 4.2 to the left and 2.8
    // below. An icon number other than 1 to 3 draws nothing.
    const float u = size / 24;
    const auto at = [&](float x, float y) { return ImVec2(centre.x + x * u, centre.y + y * u); };
    if (icon == 1) {
        drawList->PathLineTo(at(-6, 4));
        drawList->PathLineTo(at(-6, -1));
        // As y points down, going from pi to 2 pi passes over the top, from the left side to the
        // right, and forms the dome of the bell.
        drawList->PathArcTo(at(0, -1), 6 * u, IM_PI, 2 * IM_PI, 12);
        drawList->PathLineTo(at(6, 4));
        drawList->PathLineTo(at(8, 6));
        drawList->PathLineTo(at(-8, 6));
        drawList->PathStroke(colour, ImDrawFlags_Closed, 2 * u);
        drawList->AddLine(at(-2, 9), at(2, 9), colour, 2 * u);
    } else if (icon == 2) {
        static const float piece[12][2] = {{-3, -8}, {3, -8}, {3, -4}, {7, -4}, {7, 2},   {3, 2},
                                           {3, 8},   {-3, 8}, {-3, 4}, {-7, 4}, {-7, -4}, {-3, -4}};
        for (const auto& point : piece) drawList->PathLineTo(at(point[0], point[1]));
        drawList->PathStroke(colour, ImDrawFlags_Closed, 2 * u);
    } else if (icon == 3) {
        ui::DrawIcon(drawList, ui::Sliders, centre, size, colour);
    }
}

float DrawNavigation(const Model& model, float rightEdge, float centreY)
{
    struct Item {
        const char* id;
        const char* label;
        int icon;
        std::string badge;
        int page;
    };
    std::vector<Item> items;
    const int count = MessagesBadgeCount(model);
    items.push_back({"messages", "Messages", 1, count > 0 ? std::to_string(count) : "", MessagesPage});
    if (model.addons) items.push_back({"addons", "Add-ons", 2, "", AddonsPage});
    items.push_back({"settings", "Settings", 3, "", SettingsPage});
    // Starts one gap below zero because the loop adds a gap for each item, including the last. The
    // row must be measured before drawing, since it is laid out from the left but has to end at
    // rightEdge.
    float total = -9.6f * S();
    for (const Item& item : items) total += NavButtonWidth(item.label, item.icon, item.badge) + 9.6f * S();
    float x = rightEdge - total;
    platform::LauncherFrame& frame = platform::TheLauncherFrame();
    const ImRect clip(ImGui::GetCurrentWindow()->ClipRect);
    for (const Item& item : items) {
        const float width = NavButtonWidth(item.label, item.icon, item.badge);
        const ImVec2 position(x, centreY - 16 * S());
        if (NavButton(item.id, item.label, position, item.icon, item.badge)) Views().pageRequest = item.page;
        ImRect button(position, ImVec2(position.x + width, position.y + 32 * S()));
        // Only the part of the button inside the window's clip rectangle is listed. ClipWithFull
        // squeezes a button lying wholly outside to no width or height, and the test below leaves
        // it out.
        button.ClipWithFull(clip);
        if (button.GetWidth() > 0 && button.GetHeight() > 0)
            frame.noDragRects.push_back({button.Min.x, button.Min.y, button.Max.x, button.Max.y});
        x += width + 9.6f * S();
    }
    return total;
}

void DrawGamesShelf(const Model& model, Host& host, ImVec2 position, float width, bool onDark)
{
    // The largest tile box is 70.4 + 6.4 = 76.8 high, so 3.2 stays free above and below it.
    const float h = 83.2f * S();
    ImGui::SetCursorScreenPos(position);
    ImGui::BeginChild("##shelf", ImVec2(std::max(1.0f, width), h), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGuiWindow* shelf = ImGui::GetCurrentWindow();
    // The child turns off ImGui's own wheel scrolling, and the vertical wheel moves the shelf
    // sideways instead, 60 design units a notch. ImGui applies the new scroll at the window's next
    // Begin, so this frame is still laid out with the old one.
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && ImGui::GetIO().MouseWheel != 0)
        ImGui::SetScrollX(ImGui::GetScrollX() - ImGui::GetIO().MouseWheel * 60 * S());
    const ShelfLine line{shelf->Pos.x - ImGui::GetScrollX(), shelf->Pos.y + h / 2};
    float running = 6;
    for (const GameEntry& game : model.games) running = DrawShelfTile(line, game, running);
    running = DrawAddTile(line, host, running, onDark);
    if (model.removed_game) running = DrawUndo(line, host, *model.removed_game, running, onDark);
    // The contents are placed by hand, so an empty item at the final running position marks where
    // they end and lets the shelf scroll far enough to show the last one.
    ImGui::SetCursorScreenPos(ImVec2(line.left + running * S(), shelf->Pos.y));
    ImGui::Dummy(ImVec2(1, h));
    FadeShelfEdges(shelf, onDark ? WindowBackground : ui::Palette.Surface);
    ImGui::EndChild();
}

// Works out the layout and height first and draws second, because the background has to be laid
// down before the text whose wrapping decides its height.
float DrawStatusBar(const Model& model, Host& host, ImVec2 position, float width, ImU32 fill)
{
    const Status& status = model.status;
    struct StatusButton {
        const char* label;
        int kind;
        int action;  // 0 show effects, 1 download, 2 pick, 3 detect
    };
    std::vector<StatusButton> buttons;
    // More than one of these can apply at once; the buttons then stand in this order, and the
    // layout below depends on their total width.
    if (status.kind == 2) buttons.push_back({"Show effects", ui::Primary, 0});
    if (status.effects_missing) buttons.push_back({"Download effects and presets", ui::Primary, 1});
    if (status.can_pick) buttons.push_back({"Pick a window", ui::Secondary, 2});
    if (status.window_chosen) buttons.push_back({"Detect automatically", ui::Secondary, 3});
    float buttonsWidth = 0;
    for (const StatusButton& button : buttons) buttonsWidth += ui::ButtonWidth(button.label, button.kind) + 6.4f * S();
    // Takes off the gap after the last button; with no buttons the sum would be -6.4, hence the
    // floor at zero.
    buttonsWidth = std::max(0.0f, buttonsWidth - 6.4f * S());
    const float pad = 19.2f * S();
    const float dotColumn = 22 * S();
    // Buttons stay beside the text only if at least 220 is left for it. With S() at 1 and buttons
    // 250 wide, a bar of 700 leaves 376.8 and keeps them there, while a bar of 500 leaves 176.8
    // and puts them below.
    const bool sideBySide = buttons.empty() || width - 2 * pad - dotColumn - buttonsWidth - 12.8f * S() >= 220 * S();
    const float textLeft = position.x + pad + dotColumn;
    const float textRight = sideBySide ? (buttons.empty() ? position.x + width - pad
                                                          : position.x + width - pad - buttonsWidth - 12.8f * S())
                                       : position.x + width - pad;
    const float textWidth = std::max(1.0f, textRight - textLeft);
    // The gaps of 2 and 4.8 added here come back when the text is drawn, and the two places must
    // agree or the text will not fit the bar's height.
    const float titleHeight = WrappedHeight(status.title, 19.2f, true, textWidth);
    float text = titleHeight;
    if (!status.detail.empty()) text += 2 * S() + WrappedHeight(status.detail, 19.2f, false, textWidth);
    if (!status.capture_error.empty())
        text += 4.8f * S() + WrappedHeight(status.capture_error, 19.2f, false, textWidth);
    const float buttonRow = buttons.empty() ? 0 : 36 * S();
    const float content = sideBySide ? std::max(buttonRow, text) : text + 9.6f * S() + buttonRow;
    const float height = content + 2 * pad;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(position, ImVec2(position.x + width, position.y + height), fill, 12 * S());
    // Beside the buttons, the shorter of text and button row is centred: text 24 high next to a
    // row of 36 starts 6 lower.
    const float textTop = position.y + pad + (sideBySide ? (content - text) / 2 : 0);
    const ImU32 dot = status.kind == 1 ? RunningGreen : status.kind == 2 ? ui::Palette.Track : ui::AccentColor(5);
    // The dot is centred on the title's first line, not on the whole title, so it stays level with
    // the start when the title wraps.
    const float firstLine = TextHeight(19.2f, true);
    drawList->AddCircleFilled(ImVec2(position.x + pad + 6 * S(), textTop + firstLine / 2), 6 * S(), dot);
    float y = textTop;
    y += DrawWrapped(drawList, ImVec2(textLeft, y), textWidth, status.title, ui::Palette.Text, 19.2f, true);
    if (!status.detail.empty())
        y += 2 * S() + DrawWrapped(drawList, ImVec2(textLeft, y + 2 * S()), textWidth, status.detail,
                                   ui::Palette.MutedText, 19.2f, false);
    if (!status.capture_error.empty())
        DrawWrapped(drawList, ImVec2(textLeft, y + 4.8f * S()), textWidth, status.capture_error, ui::Palette.Warning,
                    19.2f, false);
    ImGui::PushID("status");
    float x = sideBySide ? position.x + width - pad - buttonsWidth : textLeft;
    // Beside the text the row is centred in the content; otherwise it is set against the bottom
    // padding, under the last line of text.
    const float buttonTop =
        sideBySide ? position.y + pad + (content - 36 * S()) / 2 : position.y + height - pad - 36 * S();
    for (const StatusButton& button : buttons) {
        if (ui::Button(button.label, ImVec2(x, buttonTop), 36 * S(), button.kind)) {
            if (button.action == 0) host.SetOption(ShowEffectsOption, true);
            if (button.action == 1) host.DownloadEffects();
            if (button.action == 2) host.StartPicking(false);
            if (button.action == 3) host.DetectAutomatically();
        }
        x += ui::ButtonWidth(button.label, button.kind) + 6.4f * S();
    }
    ImGui::PopID();
    return height;
}

void DrawLauncherWindow(const Model& model, Host& host)
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ViewState& views = Views();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(display);
    // Begin reads these values for the window it opens. They are popped right after it so that the
    // child windows and sheets do not inherit them.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, WindowBackground);
    ImGui::Begin("launcher", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    platform::LauncherFrame& frame = platform::TheLauncherFrame();
    frame.titleBarHeight = 52 * S();
    // Must come before DrawNavigation, which appends its buttons, or the rectangles of earlier
    // frames would pile up.
    frame.noDragRects.clear();
    const float centreY = 26 * S();
    // Drawn before the navigation because the width it returns decides where the navigation ends.
    const float captions = DrawCaptionButtons(centreY);
    DrawNavigation(model, captions > 0 ? display.x - captions - 9.6f * S() : display.x - 48 * S(), centreY);
    DrawLogo(drawList, model);
    // The shelf starts 6 left of the 48 margin and its first tile sits 6 inside it, so the tile
    // lines up with the page. The extra 12 in width gives the same 6 on the right.
    DrawGamesShelf(model, host, ImVec2((48 - 6) * S(), 52 * S()), display.x - 96 * S() + 12 * S(), true);

    const float available = std::max(200 * S(), display.x - 96 * S());
    // Looked up after the shelf is drawn, so a tile clicked in this frame already shows its own
    // page. It is empty when the key has no row, and then neither picture nor game page is drawn.
    const std::optional<size_t> selected = FindGameRow(model, views.selectedGame);
    const PageColumns columns = PageColumnsFor(available, S());
    const bool showPicture = selected && columns.wide;
    // Restarts the picture's fade only when it comes back after a frame without it; pictureShown
    // carries that from one frame to the next.
    if (showPicture && !views.pictureShown) ui::SnapAnimation(ViewAnimationId("picture"), 0);
    views.pictureShown = showPicture;
    const float split = AnimateView("split", showPicture ? 1.0f : 0.0f, 0.5f, ui::Out);
    // Slides between the full width and the narrower column as the picture comes or goes. With S()
    // at 1 and an available width of 1200 the column is 720, so halfway the page is 960 wide.
    const float pageWidth = std::max(200 * S(), available + (columns.pictureTarget - available) * split);
    const float page = AnimateView("page", 1, 0.5f, ui::Out);

    if (showPicture) {
        const GameEntry& game = model.games[*selected];
        // Begins after the 48 margin, the page column and a gap of 40. It uses the column's final
        // width, not the sliding one, so the picture itself does not move sideways while the page
        // narrows.
        const ImVec2 min(columns.pictureTarget + 48 * S() + 40 * S(), 148 * S());
        const ImVec2 max(display.x - 48 * S(), std::max(248 * S(), display.y - 38.4f * S()));
        // Taking the smaller value makes the picture fade in again with the page when another game
        // is selected, though its own fade has long finished.
        const float alpha = std::min(AnimateView("picture", 1, 0.5f, ui::Out, 0.06f), page);
        const int first = drawList->VtxBuffer.Size;
        ImVec2 previewSize(0, 0);
        // The live image is tried only for a running game; without a texture the card with the
        // game's icon takes its place.
        const ImTextureID preview = game.running ? BackdropTexture(1, &previewSize) : 0;
        if (preview != 0)
            DrawLivePreview(drawList, preview, previewSize, min, max);
        else
            DrawPictureCard(drawList, game, min, max);
        // Works on the vertices added since first: the picture rises into place from 24 below as
        // alpha goes from 0 to 1.
        ui::TransformVertices(drawList, first, ImVec2(0, 0), 1, 0, ImVec2(0, 24 * S() * (1 - alpha)), alpha);
    }

    ImGui::SetCursorScreenPos(ImVec2(0, 138.4f * S()));
    // With the game's key in the name, each game gets a child window of its own in ImGui and so
    // keeps its own scroll position.
    const std::string pageId = "##page " + views.selectedGame;
    ImGui::BeginChild(pageId.c_str(), ImVec2(display.x, std::max(1.0f, display.y - 138.4f * S())), false,
                      ImGuiWindowFlags_NoScrollbar);
    ImGuiWindow* pageWindow = ImGui::GetCurrentWindow();
    // CursorStartPos already includes the scroll offset, so whatever is placed from origin moves
    // with the page. Unscrolled, 138.4 + 9.6 puts the page's top at 148, level with the picture.
    const ImVec2 origin(pageWindow->DC.CursorStartPos.x + 48 * S(), pageWindow->DC.CursorStartPos.y + 9.6f * S());
    float y = origin.y;
    if (ShowsStatusBar(model))
        y += DrawStatusBar(model, host, ImVec2(origin.x, y), pageWidth, ui::Palette.Panel) + 19.2f * S();
    if (selected) y += DrawGamePage(model, host, *selected, ImVec2(origin.x, y), pageWidth, true);
    // Marks the end of the content placed by hand, with 38.4 of free space below it, so that ImGui
    // knows how far the page can scroll.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, y + 38.4f * S()));
    ImGui::Dummy(ImVec2(1, 1));
    // Moves and fades vertices already in the draw lists, so it has to follow the page's drawing.
    // At page 0 the content is 24 lower and fully faded.
    MoveWindowContents(pageWindow, origin, 1, ImVec2(0, 24 * S() * (1 - page)));
    ui::FadeWindow(pageWindow, page);
    ImGui::EndChild();
    // Stands in for the scrollbar the child window turned off. Coming after the move and the fade,
    // it is not touched by either.
    ui::DrawScrollIndicator(pageWindow, ui::WithAlpha(White, 0.3f));
    ImGui::End();
}

}  // namespace launcher
