#include "launcher/launcher_sheets.hpp"

#include "launcher/launcher_views.hpp"
#include "launcher/view_text.hpp"
#include "platform/launcher_frame.hpp"
#include "ui/animation.hpp"
#include "ui/buttons.hpp"
#include "ui/control.hpp"
#include "ui/fields.hpp"
#include "ui/fonts.hpp"
#include "ui/icons.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace launcher {

namespace {

enum SheetKind : int {
    GamesSheet = 1,
    SettingsSheet = 2,
    AddonsSheet = 3,
    MessagesSheet = 4,
    PickerSheet = 5,
    FirstRunSheet = 6,
    ConfirmSheet = 7,
    QuitSheet = 8,
};

using ui::Black;
using ui::White;
constexpr ImU32 OkGreen = 0xFF80DE4A;

bool HasBody(int kind)
{
    return kind != ConfirmSheet && kind != QuitSheet;
}

int WantedSheet(const Model& model)
{
    const ViewState& views = Views();
    if (ViewMode() == 1 && model.menu_closing) return 0;
    if (ViewMode() == 0 && !model.quit_preset.empty()) return QuitSheet;
    if (model.picker) return PickerSheet;
    if (ViewMode() == 0 && !model.discovered_games.empty()) return FirstRunSheet;
    return views.pageRequest;
}

void KeepCopies(const Model& model)
{
    ViewState& views = Views();
    if (model.picker) {
        PickerCopy copy;
        copy.adding = model.picker->adding;
        copy.game = model.picker->game;
        copy.windows = model.picker->windows;
        copy.found = model.picker->found;
        copy.offersFile = model.picker->show_found;
        copy.browseError = model.picker->browse_error;
        views.pickerLists = std::move(copy);
    }
    if (!model.discovered_games.empty()) views.discoveredGames = model.discovered_games;
    if (!model.quit_preset.empty()) views.quitPreset = model.quit_preset;
}

void Dismiss(Host& host, int kind)
{
    ViewState& views = Views();
    if (kind == PickerSheet)
        host.ClosePicker();
    else if (kind == ConfirmSheet)
        views.pageRequest = views.confirmReturn;
    else if (kind == QuitSheet)
        host.CancelQuit();
    else if (kind != FirstRunSheet)
        views.pageRequest = NoPage;
}

std::string PresetNameOf(const Model& model, const std::string& path)
{
    for (const GameEntry& game : model.games)
        for (const PresetRow& preset : game.presets)
            if (preset.path == path) return preset.name;
    return "";
}

float DrawGamesBody(const Model& model, Host& host, ImVec2 position, float width)
{
    float y = position.y;
    if (ShowsStatusBar(model))
        y += DrawStatusBar(model, host, ImVec2(position.x, y), width, ui::Palette.Fill) + 14.4f * S();
    DrawGamesShelf(model, host, ImVec2(position.x, y), width, false);
    y += 83.2f * S() + 9.6f * S();
    if (const std::optional<size_t> game = FindGameRow(model, Views().selectedGame))
        y += DrawGamePage(model, host, *game, ImVec2(position.x, y), width, false);
    return y - position.y;
}

bool PickerRow(RowLayout& layout, ImDrawList* drawList, const char* id, const PickRow& row, float titleEnd)
{
    const ImRect cell = layout.Place(64 * S(), 1);
    const ui::Control control = ui::SubmitControl(id, cell.Min, cell.GetSize());
    drawList->AddRectFilled(cell.Min, cell.Max, control.Hovered ? ui::Palette.FillHover : ui::Palette.Fill, 8 * S());
    const float icon = 36 * S();
    DrawGameIcon(drawList, ImVec2(cell.Min.x + 14 * S(), cell.GetCenter().y - icon / 2), icon, 9.6f * S(), row.text,
                 row.picture, row.text);
    const float textX = cell.Min.x + 14 * S() + icon + 12 * S();
    const float centre = cell.GetCenter().y;
    ui::DrawTextFit(drawList, textX, cell.Max.x - titleEnd, row.detail.empty() ? centre : centre - 9 * S(), row.text,
                    ui::Palette.Text, 19.2f, true, false);
    if (!row.detail.empty())
        ui::DrawTextFit(drawList, textX, cell.Max.x - titleEnd, centre + 11 * S(), row.detail, ui::Palette.MutedText,
                        17.28f, false, false);
    ui::ApplyPress(control, 0.96f);
    return control.Clicked;
}

void DrawPickerHeading(RowLayout& layout, const char* text)
{
    const ImRect cell = layout.Place(30 * S(), 0);
    ui::DrawTextFit(ImGui::GetWindowDrawList(), cell.Min.x + 4.8f * S(), cell.Max.x, cell.Max.y - 11 * S(), text,
                    ui::Palette.MutedText, 18.24f, true, false);
}

float DrawCard(RowLayout& layout, Host& host, const Card& card, size_t index, float width)
{
    float buttons = 0;
    for (size_t i = 0; i < card.buttons.size(); ++i)
        buttons += ui::ButtonWidth(card.buttons[i].c_str(), i == 0 ? ui::Primary : ui::Quiet) + 6.4f * S();
    buttons -= 6.4f * S();
    const bool sideBySide = card.buttons.empty() || width - buttons - 2 * 17.6f * S() - 12.8f * S() >= 220 * S();
    const float textWidth = width - 2 * 17.6f * S() - (sideBySide && !card.buttons.empty() ? 12.8f * S() + buttons : 0);
    float content = WrappedHeight(card.title, 19.2f, true, textWidth);
    if (!card.text.empty()) content += 2 * S() + WrappedHeight(card.text, 17.28f, false, textWidth);
    if (card.progress >= 0) content += 9.6f * S() + 4.48f * S();
    const float buttonRow = card.buttons.empty() ? 0 : 36 * S();
    const float d = sideBySide ? std::max(buttonRow, content) : content + 9.6f * S() + buttonRow;
    ImGui::PushID(static_cast<int>(index));
    const ImRect cell = layout.Place(d + 2 * 14.4f * S(), 0);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(cell.Min, cell.Max, ui::Palette.Fill, 8 * S());
    if (card.highlighted)
        drawList->AddRect(ImVec2(cell.Min.x + 1.2f * S(), cell.Min.y + 1.2f * S()),
                          ImVec2(cell.Max.x - 1.2f * S(), cell.Max.y - 1.2f * S()), ui::Palette.Text, 8 * S(), 0,
                          2.4f * S());
    const float textX = cell.Min.x + 17.6f * S();
    float y = cell.Min.y + 14.4f * S() + (sideBySide ? (d - content) / 2 : 0);
    y += DrawWrapped(drawList, ImVec2(textX, y), textWidth, card.title, ui::Palette.Text, 19.2f, true);
    if (!card.text.empty())
        y += 2 * S() + DrawWrapped(drawList, ImVec2(textX, y + 2 * S()), textWidth, card.text, ui::Palette.MutedText,
                                   17.28f, false);
    if (card.progress >= 0) {
        const ImVec2 min(textX, y + 9.6f * S());
        const ImVec2 max(textX + textWidth, min.y + 4.48f * S());
        drawList->AddRectFilled(min, max, ui::Palette.Fill, 2.24f * S());
        const float shown =
            std::clamp(ui::Animate(ImGui::GetID("progress"), card.progress, 0.2f, ui::Linear), 0.0f, 1.0f);
        ui::DrawRainbowBar(drawList, min, max, shown, 1);
    }
    float x = sideBySide ? cell.Max.x - 17.6f * S() - buttons : textX;
    const float buttonY = sideBySide ? cell.GetCenter().y - 18 * S() : cell.Max.y - 14.4f * S() - 36 * S();
    for (size_t i = 0; i < card.buttons.size(); ++i) {
        const int kind = i == 0 ? ui::Primary : ui::Quiet;
        const std::string label = card.buttons[i] + "##" + std::to_string(i);
        if (ui::Button(label.c_str(), ImVec2(x, buttonY), 36 * S(), kind)) host.RunCardAction(index, i);
        x += ui::ButtonWidth(label.c_str(), kind) + 6.4f * S();
    }
    ImGui::PopID();
    return cell.GetHeight();
}

ImU32 MessageDot(int level)
{
    switch (level) {
    case LogOk: return OkGreen;
    case LogWarning: return ui::Palette.Warning;
    case LogError: return ui::Palette.Danger;
    default: return ui::Palette.Track;
    }
}

bool IsTrailingPunctuation(char c)
{
    return std::string_view(".,;:!?)'\"").find(c) != std::string_view::npos;
}

// Only secure addresses are offered as links; the Host opens nothing else.
bool StartsLink(std::string_view word)
{
    return word.rfind("https://", 0) == 0;
}

// Installing is refused, with the reason above the rows, where nothing can be installed.
void DrawAddonRow(RowLayout& layout, Host& host, const AddonEntry& addon, size_t index, float width, bool installable)
{
    std::vector<ButtonSpec> buttons;
    if (addon.state == 0)
        buttons.push_back({addon.message.empty() ? "Install" : "Try again", ui::Primary, installable});
    if (addon.state == 1) buttons.push_back({"Cancel", ui::Quiet, true});
    if (addon.state == 2) {
        buttons.push_back({"Don't load", ui::Quiet, true});
        buttons.push_back({"Load", ui::Primary, true});
    }
    const bool installed = addon.state >= 3 && addon.state <= 5;
    if (installed && addon.update_available) buttons.push_back({"Update", ui::Secondary, installable});
    std::string info;
    for (const std::string* part : {&addon.version, &addon.author, addon.official ? nullptr : &addon.folder}) {
        if (part == nullptr || part->empty()) continue;
        info += (info.empty() ? "" : " \xC2\xB7 ") + *part;
    }
    const std::string description =
        addon.state == 2 ? "This isn't an official Corvanta add-on. Add-ons run with the same access as Corvanta."
                         : addon.description;
    const std::string error = addon.state == 1 ? "" : addon.message;
    float controls = (addon.state == 1 ? 96 * S() + 6.4f * S() : 0) + (installed ? 54.4f * S() : -6.4f * S());
    for (const ButtonSpec& button : buttons)
        controls += ui::ButtonWidth(button.label.c_str(), button.kind) + 6.4f * S();
    const float room = width - 2 * 17.6f * S() - 44 * S() - 12.8f * S();
    const bool sideBySide = room - controls - 12.8f * S() >= 200 * S();
    const float textWidth = sideBySide ? room - controls - 12.8f * S() : room;
    float texts = WrappedHeight(addon.name, 19.2f, true, textWidth);
    if (!info.empty()) texts += 2 * S() + WrappedHeight(info, 17.28f, false, textWidth);
    if (!description.empty()) texts += 2 * S() + WrappedHeight(description, 17.28f, false, textWidth);
    if (!error.empty()) texts += 4.8f * S() + WrappedHeight(error, 17.28f, false, textWidth);
    const float m = std::max(44 * S(), texts);
    const float s = sideBySide ? std::max(m, 36 * S()) : m + 9.6f * S() + 36 * S();
    ImGui::PushID(addon.id.c_str());
    const ImRect cell = layout.Place(s + 2 * 14.4f * S(), 0);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(cell.Min, cell.Max, ui::Palette.Fill, 8 * S());
    const float top = cell.Min.y + 14.4f * S();
    const float iconY = sideBySide ? cell.GetCenter().y - 22 * S() : top;
    DrawGameIcon(drawList, ImVec2(cell.Min.x + 17.6f * S(), iconY), 44 * S(), 11.2f * S(), addon.name, addon.icon,
                 addon.id);
    const float textX = cell.Min.x + 17.6f * S() + 44 * S() + 12.8f * S();
    float y = texts < 44 * S() ? iconY + (44 * S() - texts) / 2 : (sideBySide ? cell.GetCenter().y - texts / 2 : top);
    y += DrawWrapped(drawList, ImVec2(textX, y), textWidth, addon.name, ui::Palette.Text, 19.2f, true);
    if (!info.empty())
        y += 2 * S() +
             DrawWrapped(drawList, ImVec2(textX, y + 2 * S()), textWidth, info, ui::Palette.MutedText, 17.28f, false);
    if (!description.empty())
        y += 2 * S() + DrawWrapped(drawList, ImVec2(textX, y + 2 * S()), textWidth, description, ui::Palette.MutedText,
                                   17.28f, false);
    if (!error.empty())
        DrawWrapped(drawList, ImVec2(textX, y + 4.8f * S()), textWidth, error, ui::Palette.Danger, 17.28f, false);
    float x = sideBySide ? cell.Max.x - 17.6f * S() - controls : textX;
    const float lineY = sideBySide ? cell.GetCenter().y - 18 * S() : cell.Max.y - 14.4f * S() - 36 * S();
    if (addon.state == 1) {
        const ImVec2 min(x, lineY);
        const ImVec2 max(x + 96 * S(), lineY + 36 * S());
        drawList->AddRectFilled(min, max, Black, 18 * S());
        const float shown =
            std::clamp(ui::Animate(ImGui::GetID("progress"), addon.progress, 0.2f, ui::Linear), 0.0f, 1.0f);
        DrawRainbowFill(drawList, min, max, 18 * S(), shown);
        ui::DrawTextFit(drawList, min.x, max.x, lineY + 18 * S(),
                        std::to_string(std::lround(addon.progress * 100)) + "%", White, 19.2f, true, true);
        x += 96 * S() + 6.4f * S();
    }
    for (const ButtonSpec& button : buttons) {
        if (ui::Button(button.label.c_str(), ImVec2(x, lineY), 36 * S(), button.kind, button.enabled)) {
            if (addon.state == 1)
                host.CancelAddonInstall(index);
            else if (addon.state == 2)
                host.AnswerAddonTrust(index, button.label == "Load");
            else
                host.InstallAddon(index);
        }
        x += ui::ButtonWidth(button.label.c_str(), button.kind) + 6.4f * S();
    }
    if (installed) {
        if (ui::ToggleSwitch("switch", ImVec2(x, lineY + 2 * S()), addon.state == 3))
            host.SetAddonEnabled(index, addon.state != 3);
        if (addon.state == 5) ui::Tooltip("Turn on to try again");
    }
    ImGui::PopID();
}

// Where the shown sheet's card goes and how much room its body has.
struct SheetGeometry {
    int kind = 0;
    ImRect card;
    float pad = 0;
    float contentWidth = 0;
    float header = 0;
    float room = 0;
    bool body = false;
};

SheetGeometry MeasureSheet(int kind)
{
    const ViewState& views = Views();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    SheetGeometry sheet;
    sheet.kind = kind;
    const float width = std::min(0.9f * display.x, 736 * S());
    sheet.pad = 22.4f * S();
    sheet.contentWidth = width - 2 * sheet.pad;
    sheet.header = views.headerHeight * S();
    sheet.room = std::max(80 * S(), 0.86f * display.y - sheet.header - 44.8f * S() - 14.4f * S());
    if (kind == SettingsSheet)
        sheet.room = std::min(sheet.room, 560 * S());
    else if (views.bodyKind == kind)
        sheet.room = std::min(sheet.room, views.bodyHeight * S());
    sheet.body = HasBody(kind);
    const float height = 44.8f * S() + sheet.header + (sheet.body ? 14.4f * S() + sheet.room : 0);
    const ImVec2 corner(std::round((display.x - width) / 2), std::round((display.y - height) / 2));
    sheet.card = ImRect(corner, ImVec2(corner.x + width, corner.y + height));
    return sheet;
}

// The full-display window the sheet lives in; while closing it takes no input.
ImGuiWindow* BeginModal(bool wanted)
{
    ViewState& views = Views();
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse;
    if (!wanted) flags |= ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    if (views.focusSheet) {
        ImGui::SetNextWindowFocus();
        views.focusSheet = false;
    }
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::Begin("##modal", nullptr, flags);
    ImGui::PopStyleVar(3);
    return ImGui::GetCurrentWindow();
}

float DrawSheetBody(const Model& model, Host& host, int kind, ImVec2 origin, float width)
{
    switch (kind) {
    case GamesSheet: return DrawGamesBody(model, host, origin, width);
    case SettingsSheet: return DrawSettingsSheet(model, host, origin, width);
    case AddonsSheet: return DrawAddonsSheet(model, host, origin, width);
    case MessagesSheet: return DrawMessagesSheet(model, host, origin, width);
    case PickerSheet: return DrawWindowPicker(host, origin, width);
    case FirstRunSheet: return DrawDiscoveredGames(origin, width);
    default: return 0;
    }
}

// The dimmed display, the card with its header and body, lifted and scaled while it springs in.
void DrawSheetCard(const Model& model, Host& host, const SheetGeometry& sheet, float lift)
{
    ViewState& views = Views();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(ImVec2(0, 0), display, 0x99000000);
    const int first = drawList->VtxBuffer.Size;
    drawList->AddRectFilled(sheet.card.Min, sheet.card.Max, ui::Palette.Surface, 12 * S());
    drawList->AddRect(sheet.card.Min, sheet.card.Max, ui::Palette.PanelEdge, 12 * S());
    const ImVec2 content(sheet.card.Min.x + sheet.pad, sheet.card.Min.y + sheet.pad);
    float measured = 0;
    ImGui::PushID(sheet.kind);
    DrawSheetHeader(model, host, content, ImVec2(sheet.contentWidth, sheet.header), measured);
    views.headerHeight = measured / S();
    const float scale = 1 - 0.08f * lift;
    const ImVec2 offset(0, 32 * S() * lift);
    if (sheet.body) {
        ImGui::SetCursorScreenPos(ImVec2(content.x, content.y + sheet.header + 14.4f * S()));
        ImGui::BeginChild("##body", ImVec2(sheet.contentWidth, std::max(1.0f, sheet.room)), false,
                          ImGuiWindowFlags_NoScrollbar);
        ImGuiWindow* body = ImGui::GetCurrentWindow();
        const ImVec2 origin = body->DC.CursorStartPos;
        const float used = DrawSheetBody(model, host, sheet.kind, origin, sheet.contentWidth);
        ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + used));
        ImGui::Dummy(ImVec2(1, 0));
        ui::DrawScrollIndicator(body, ui::Palette.FillActive);
        views.bodyHeight = used / S();
        views.bodyKind = sheet.kind;
        MoveWindowContents(body, sheet.card.GetCenter(), scale, offset);
        ImGui::EndChild();
    }
    ImGui::PopID();
    ui::TransformVertices(drawList, first, sheet.card.GetCenter(), scale, 0, offset, 1);
}

}  // namespace

std::vector<TextPiece> SplitLinkedText(const std::string& text)
{
    std::vector<TextPiece> pieces;
    bool lineBreak = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!word.empty()) {
            size_t linkEnd = word.size();
            if (StartsLink(word))
                while (linkEnd > 0 && IsTrailingPunctuation(word[linkEnd - 1])) --linkEnd;
            if (StartsLink(word) && linkEnd > 0) {
                pieces.push_back({word.substr(0, linkEnd), true, lineBreak, false});
                if (linkEnd < word.size()) pieces.push_back({word.substr(linkEnd), false, false, true});
            } else {
                pieces.push_back({word, false, lineBreak, false});
            }
            lineBreak = false;
        }
        if (end < text.size() && text[end] == '\n') lineBreak = true;
        start = end + 1;
    }
    return pieces;
}

float DrawLinkedText(ImDrawList* drawList, Host& host, ImVec2 position, float rightEdge, const std::string& text,
                     int index)
{
    ui::PushFont(19.2f, false);
    const float space = ImGui::CalcTextSize(" ").x;
    const float line = ImGui::GetFontSize();
    float x = position.x;
    float y = position.y;
    bool lineStart = true;
    int link = 0;
    for (const TextPiece& piece : SplitLinkedText(text)) {
        const bool attached = piece.attached;
        const float width = ImGui::CalcTextSize(piece.text.c_str()).x;
        if (piece.lineBreak) {
            x = position.x;
            y += line;
            lineStart = true;
        }
        float left = lineStart || attached ? x : x + space;
        if (!lineStart && !attached && left + width > rightEdge) {
            x = position.x;
            y += line;
            left = x;
        }
        if (drawList != nullptr && piece.link) {
            ImGui::PushID(index * 64 + link++);
            ImGui::SetCursorScreenPos(ImVec2(left, y));
            if (ImGui::InvisibleButton("link", ImVec2(std::max(1.0f, width), line))) host.OpenUrl(piece.text);
            const bool hovered = ImGui::IsItemHovered();
            if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            ImGui::PopID();
            drawList->AddRectFilled(ImVec2(left, y + line - 2 * S() - 1.5f * S()),
                                    ImVec2(left + width, y + line - 2 * S()),
                                    hovered ? ui::Palette.Text : ui::Palette.FillActive);
        }
        if (drawList != nullptr)
            drawList->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(left, y), ui::Palette.Text,
                              piece.text.c_str());
        x = left + width;
        lineStart = false;
    }
    ui::PopFont();
    return y + line - position.y;
}

void DrawRainbowFill(ImDrawList* drawList, ImVec2 min, ImVec2 max, float rounding, float fraction)
{
    const float width = max.x - min.x;
    const float end = min.x + width * fraction;
    for (int i = 0; i < 24; ++i) {
        const float x0 = min.x + static_cast<float>(i) * width / 24;
        if (x0 >= end) break;
        const float x1 = std::min(min.x + static_cast<float>(i + 1) * width / 24 + 0.5f, end);
        const float position = (static_cast<float>(i) + 0.5f) / 24 * 6;
        const int pair = std::min(5, static_cast<int>(position));
        const ImU32 colour =
            ui::LerpColor(ui::AccentColor(static_cast<uint64_t>(pair)),
                          ui::AccentColor(static_cast<uint64_t>(pair + 1)), position - static_cast<float>(pair));
        ui::FillRoundRectClipped(drawList, min, max, rounding,
                                 {ImVec2(x0, min.y), ImVec2(x1, min.y), ImVec2(x1, max.y), ImVec2(x0, max.y)}, colour);
    }
}

int DrawSheetTitle(ImVec2 position, ImVec2 size, const std::string& title, const std::string& text,
                   const std::vector<ButtonSpec>& buttons, float& height)
{
    float total = 0;
    for (const ButtonSpec& button : buttons) total += ui::ButtonWidth(button.label.c_str(), button.kind) + 6.4f * S();
    total = std::max(0.0f, total - 6.4f * S());
    const bool sideBySide = size.x - total - 12.8f * S() >= 200 * S();
    const float textWidth = sideBySide ? size.x - total - 12.8f * S() : size.x;
    const float titleHeight = WrappedHeight(title, 34.56f, true, textWidth);
    const float textHeight = WrappedHeight(text, 19.2f, false, textWidth);
    const float block = titleHeight + textHeight + (!title.empty() && !text.empty() ? 4.8f * S() : 0);
    height = sideBySide ? std::max(36 * S(), block) : block + (buttons.empty() ? 0 : 9.6f * S() + 36 * S());
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const float blockTop = sideBySide ? position.y + height - block : position.y;
    DrawWrapped(drawList, ImVec2(position.x, blockTop), textWidth, title, ui::Palette.Text, 34.56f, true);
    if (!text.empty())
        DrawWrapped(drawList, ImVec2(position.x, blockTop + titleHeight + (title.empty() ? 0 : 4.8f * S())), textWidth,
                    text, ui::Palette.MutedText, 19.2f, false);
    int clicked = -1;
    float x = position.x + size.x - total;
    const float y = position.y + height - 36 * S();
    for (size_t i = 0; i < buttons.size(); ++i) {
        const ButtonSpec& button = buttons[i];
        if (ui::Button(button.label.c_str(), ImVec2(x, y), 36 * S(), button.kind, button.enabled))
            clicked = static_cast<int>(i);
        x += ui::ButtonWidth(button.label.c_str(), button.kind) + 6.4f * S();
    }
    return clicked;
}

int DrawSheetHeader(const Model& model, Host& host, ImVec2 position, ImVec2 size, float& height)
{
    ViewState& views = Views();
    const int kind = views.sheetShown;
    int clicked = -1;
    switch (kind) {
    case GamesSheet:
        if (DrawSheetTitle(position, size, "Games", "", {{"Done", ui::Primary, true}}, height) == 0)
            views.pageRequest = NoPage;
        break;
    case SettingsSheet: DrawSettingsTabs(model, host, position, size.x, height); break;
    case AddonsSheet:
        clicked = DrawSheetTitle(
            position, size, "Add-ons", "",
            {{"Open folder", ui::Quiet, model.addons_refusal.empty()}, {"Done", ui::Primary, true}}, height);
        if (clicked == 0) host.OpenAddonsFolder();
        if (clicked == 1) views.pageRequest = NoPage;
        break;
    case MessagesSheet:
        if (model.messages.empty()) {
            if (DrawSheetTitle(position, size, "Messages", "", {{"Done", ui::Primary, true}}, height) == 0)
                views.pageRequest = NoPage;
        } else {
            clicked = DrawSheetTitle(position, size, "Messages", "",
                                     {{"Clear all", ui::Quiet, true}, {"Done", ui::Primary, true}}, height);
            if (clicked == 0) host.ClearMessages();
            if (clicked == 1) views.pageRequest = NoPage;
        }
        break;
    case PickerSheet: {
        const bool adding = views.pickerLists && views.pickerLists->adding;
        const bool done = adding && (views.pickerLists->offersFile || !views.pickerLists->found.empty());
        const std::string game = views.pickerLists ? views.pickerLists->game : "";
        const std::string text =
            done            ? ""
            : adding        ? "Pick your game's window. If it isn't here, open the game first."
            : !game.empty() ? "Corvanta uses the window you pick as " + game + " until you click Detect automatically."
                            : "Corvanta uses the window you pick until you click Detect "
                              "automatically, which then takes the place of Pick a window.";
        if (DrawSheetTitle(position, size, adding ? "Add a game" : "Pick a window", text,
                           {{done ? "Done" : "Cancel", ui::Quiet, true}}, height) == 0)
            host.ClosePicker();
        break;
    }
    case FirstRunSheet: {
        clicked = DrawSheetTitle(
            position, size, "Pick your games",
            "Corvanta found these on this computer, and turns on when one you pick starts. The + adds any other game "
            "later.",
            {{"Skip", ui::Quiet, true}, {"Add", ui::Primary, !views.chosenDiscoveredGames.empty()}}, height);
        if (clicked == 0) host.AddDiscoveredGames({});
        if (clicked == 1)
            host.AddDiscoveredGames(
                std::vector<size_t>(views.chosenDiscoveredGames.begin(), views.chosenDiscoveredGames.end()));
        if (clicked >= 0) views.chosenDiscoveredGames.clear();
        break;
    }
    case ConfirmSheet:
        if (views.confirmKind == 1) {
            clicked = DrawSheetTitle(position, size, "Reset every shortcut?",
                                     "They go back to the keys Corvanta starts with.",
                                     {{"Cancel", ui::Quiet, true}, {"Reset", ui::Primary, true}}, height);
            if (clicked == 1) host.ResetShortcuts();
        } else {
            clicked = DrawSheetTitle(position, size, "Delete " + PresetNameOf(model, views.confirmPreset) + "?",
                                     "It moves to the trash.",
                                     {{"Cancel", ui::Quiet, true}, {"Delete", ui::Primary, true}}, height);
            if (clicked == 1) host.DeletePreset(views.confirmPreset);
        }
        if (clicked >= 0) views.pageRequest = views.confirmReturn;
        break;
    case QuitSheet:
        clicked = DrawSheetTitle(
            position, size, "Save the changes to " + views.quitPreset + " before quitting?",
            "Without saving, they are lost.",
            {{"Don't save", ui::Quiet, true}, {"Cancel", ui::Quiet, true}, {"Save", ui::Primary, true}}, height);
        if (clicked == 0) host.Quit(false);
        if (clicked == 1) host.CancelQuit();
        if (clicked == 2) host.Quit(true);
        break;
    default: height = 0; break;
    }
    return clicked;
}

float DrawWindowPicker(Host& host, ImVec2 position, float width)
{
    const ViewState& views = Views();
    if (!views.pickerLists) return 0;
    const PickerCopy& lists = *views.pickerLists;
    RowLayout layout = RowLayout::Make(position, width, 216);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const bool sections = lists.adding && (lists.offersFile || !lists.found.empty());
    if (sections) DrawPickerHeading(layout, "Open now");
    if (lists.windows.empty()) DrawNoteRow(layout, "No open windows.", ui::Palette.MutedText);
    for (size_t i = 0; i < lists.windows.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (PickerRow(layout, drawList, "window", lists.windows[i], 14 * S())) host.PickWindow(i);
        ImGui::PopID();
    }
    if (sections) {
        DrawPickerHeading(layout, lists.found.empty() ? "Not open" : "Installed");
        ImGui::PushID("##installed");
        for (size_t i = 0; i < lists.found.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (PickerRow(layout, drawList, "installed", lists.found[i], 14 * S())) host.AddFoundGame(i);
            ImGui::PopID();
        }
        ImGui::PopID();
        if (lists.offersFile) {
            const ImRect cell = layout.Place(64 * S(), 1);
            const ui::Control control = ui::SubmitControl("browse", cell.Min, cell.GetSize());
            ui::DrawDashedRoundRect(drawList, cell.Min, cell.Max, 8 * S(),
                                    control.Hovered ? ui::WithAlpha(ui::Palette.Text, 0.5f) : ui::Palette.FillActive,
                                    2.4f * S());
            ui::DrawTextFit(drawList, cell.Min.x, cell.Max.x, cell.GetCenter().y, "Choose a file",
                            control.Hovered ? ui::Palette.Text : ui::Palette.MutedText, 19.2f, true, true);
            ui::ApplyPress(control, 0.96f);
            if (control.Clicked) host.BrowseForGame();
            if (!lists.browseError.empty()) DrawNoteRow(layout, lists.browseError, ui::Palette.Danger);
        }
    }
    return layout.Height();
}

float DrawDiscoveredGames(ImVec2 position, float width)
{
    ViewState& views = Views();
    RowLayout layout = RowLayout::Make(position, width, 216);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (size_t i = 0; i < views.discoveredGames.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        const bool ticked = views.chosenDiscoveredGames.count(i) > 0;
        const bool clicked = PickerRow(layout, drawList, "found", views.discoveredGames[i], 48 * S());
        const ImRect cell(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        const ImVec2 tick(cell.Max.x - 26 * S(), cell.GetCenter().y);
        drawList->AddCircle(tick, 11 * S(), ui::Palette.FillActive, 0, 2 * S());
        const float fill = ui::Animate(ImGui::GetID("fill"), ticked ? 1.0f : 0.0f, 0.25f, ui::Out);
        if (fill > 0.01f) {
            drawList->AddCircleFilled(tick, 12 * S() * fill, ui::Palette.Text);
            ui::DrawIcon(drawList, ui::Check, tick, 14 * S(), ui::WithAlpha(ui::Palette.InverseText, fill));
        }
        if (clicked) {
            if (ticked)
                views.chosenDiscoveredGames.erase(i);
            else
                views.chosenDiscoveredGames.insert(i);
        }
        ImGui::PopID();
    }
    return layout.Height();
}

float DrawMessagesSheet(const Model& model, Host& host, ImVec2 position, float width)
{
    RowLayout layout = RowLayout::Make(position, width, 100000);
    if (model.cards.empty() && model.messages.empty()) DrawNoteRow(layout, "No messages.", ui::Palette.MutedText);
    for (size_t i = 0; i < model.cards.size(); ++i) DrawCard(layout, host, model.cards[i], i, width);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (size_t n = model.messages.size(); n-- > 0;) {
        const LogEntry& message = model.messages[n];
        const float textLeft = 37.6f * S();
        const float height =
            DrawLinkedText(nullptr, host, ImVec2(0, 0), width - textLeft - 17.6f * S(), message.text, 0);
        const ImRect cell = layout.Place(height + 2 * 14.4f * S(), 0);
        drawList->AddRectFilled(cell.Min, cell.Max, ui::Palette.Fill, 8 * S());
        const float firstLine = TextHeight(19.2f, false);
        drawList->AddCircleFilled(ImVec2(cell.Min.x + 22.6f * S(), cell.Min.y + 14.4f * S() + firstLine / 2), 5 * S(),
                                  MessageDot(message.level));
        ImGui::PushID("notice");
        DrawLinkedText(drawList, host, ImVec2(cell.Min.x + textLeft, cell.Min.y + 14.4f * S()),
                       cell.Min.x + width - 17.6f * S(), message.text, static_cast<int>(n));
        ImGui::PopID();
    }
    return layout.Height();
}

float DrawAddonsSheet(const Model& model, Host& host, ImVec2 position, float width)
{
    host.ShowingAddons();
    RowLayout layout = RowLayout::Make(position, width, 100000);
    // What the user asked for last comes first.
    if (!model.addons_open_error.empty()) DrawNoteRow(layout, model.addons_open_error, ui::Palette.Danger);
    if (!model.addons_refusal.empty()) DrawNoteRow(layout, model.addons_refusal, ui::Palette.Warning);
    if (!model.addons_notice.empty()) DrawNoteRow(layout, model.addons_notice, ui::Palette.MutedText);
    if (model.addons && !model.addons->empty()) {
        const bool installable = model.addons_refusal.empty();
        for (size_t i = 0; i < model.addons->size(); ++i)
            DrawAddonRow(layout, host, (*model.addons)[i], i, width, installable);
    } else if (model.addons_notice.empty()) {
        DrawNoteRow(layout, "No add-ons yet.", ui::Palette.MutedText);
    }
    return layout.Height();
}

void DrawSheets(const Model& model, Host& host)
{
    ViewState& views = Views();
    const int wanted = WantedSheet(model);
    KeepCopies(model);
    if (model.capturing_shortcut < 0) {
        views.capturingShortcut = false;
    } else if (views.capturingShortcut && !(wanted == SettingsSheet && views.settingsTab == 2)) {
        host.CaptureShortcut(-1);
        views.capturingShortcut = false;
    }
    if (wanted != 0 && !views.sheetOpen) {
        ui::SnapAnimation(ViewAnimationId("modal fade"), 0);
        ui::SnapAnimation(ViewAnimationId("modal lift"), 1);
        views.focusSheet = true;
    }
    if (wanted != 0) views.sheetShown = wanted;
    views.sheetOpen = wanted != 0;
    if (views.sheetShown == 0) return;
    const float fade = AnimateView("modal fade", wanted ? 1.0f : 0.0f, 0.25f, ui::Out);
    const float lift = AnimateView("modal lift", wanted ? 0.0f : 1.0f, 0.5f, ui::Spring);
    if (wanted == 0 && fade < 0.01f) {
        views.sheetShown = 0;
        return;
    }
    const SheetGeometry sheet = MeasureSheet(views.sheetShown);
    if (ViewMode() == 0 && wanted != 0)
        platform::TheLauncherFrame().noDragRects.push_back(
            {sheet.card.Min.x, sheet.card.Min.y, sheet.card.Max.x, sheet.card.Max.y});
    // Escape is judged on the state the frame starts with: a text box or popup that it closes
    // keeps the sheet.
    const bool escapeAllowed = model.capturing_shortcut < 0 && !ImGui::IsAnyItemActive() &&
                               !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    ImGuiWindow* modal = BeginModal(wanted != 0);
    DrawSheetCard(model, host, sheet, lift);
    if (wanted != 0) {
        const bool clickedOutside =
            ImGui::IsMouseClicked(0) && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
            !sheet.card.Contains(ImGui::GetIO().MousePos) && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
        const bool escape = escapeAllowed && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
        if (clickedOutside || escape) Dismiss(host, sheet.kind);
    }
    ui::FadeWindow(modal, fade);
    ImGui::End();
}

}  // namespace launcher
