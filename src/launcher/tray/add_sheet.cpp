/*
 * Draws the sheet in which the user searches the installed effects and adds them to the preset or
 * takes them out again. AddSheet reads the search text and the pack filter from the shared State,
 * has AddMatches turn them into sorted indices into the effect list, and lays out a card for each
 * index, followed by the effects that did not compile. Cards and the Enter key change the preset
 * through the Host and note additions in addPicks, which keeps a just-added effect in view. The
 * pack filter has to be checked against the current packs before chips and matches read it.
 */
#include "launcher/tray/tray_sheets.hpp"

#include "core/text_helpers.hpp"
#include "platform/key_codes.hpp"
#include "ui/animation.hpp"
#include "ui/buttons.hpp"
#include "ui/fields.hpp"
#include "ui/icons.hpp"
#include "ui/imgui_keys.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <set>

namespace launcher::tray {

namespace {

constexpr float ChipHeight = 35.2f;
constexpr float ChipGap = 6.4f;

// The search text must already be lower case, because just the entry's texts are lowered here. An
// empty search matches every entry.
bool Matches(const EffectEntry& tile, const std::string& search)
{
    if (search.empty()) return true;
    for (const std::string* text : {&tile.name, &tile.file, &tile.tooltip, &tile.pack}) {
        if (AsciiLower(*text).find(search) != std::string::npos) return true;
    }
    return false;
}

void PackChips(ImVec2 corner, float width, const std::set<std::string>& packs)
{
    State& state = Current();
    const float s = ui::Scale;
    ImGui::SetCursorScreenPos(corner);
    ImGui::BeginChild("##packs", ImVec2(width, ChipHeight * s), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    const float wheel = ImGui::GetIO().MouseWheel;
    // The strip has no scrollbar and ImGui's own wheel scrolling is off, so the vertical wheel is
    // turned into sideways scrolling: at Scale 1, one notch up moves the view 160 pixels to the
    // left.
    if (ImGui::IsWindowHovered() && wheel != 0) ImGui::SetScrollX(ImGui::GetScrollX() - 160 * s * wheel);
    const ImVec2 origin = ImGui::GetWindowPos();
    float x = origin.x - ImGui::GetScrollX();
    // ImGui hides the part after ## but counts it in the ID, so a pack that is itself called All
    // does not clash with the chip that clears the filter.
    std::vector<std::pair<std::string, std::string>> chips = {{"All##every pack", ""}};
    for (const std::string& pack : packs) chips.push_back({pack + "##pack", pack});
    for (const auto& [label, value] : chips) {
        const int kind = value == state.addPack ? ui::Primary : ui::Secondary;
        if (ui::Button(label.c_str(), ImVec2(x, origin.y), ChipHeight * s, kind)) {
            // Clicking the selected chip again empties the filter, which selects All, whose value
            // is the empty string.
            state.addPack = value == state.addPack ? std::string() : value;
        }
        // The Secondary width is used even for the selected chip, so positions do not depend on
        // which one is selected.
        x += ui::ButtonWidth(label.c_str(), ui::Secondary) + ChipGap * s;
    }
    ImGui::SetCursorScreenPos(ImVec2(x, origin.y));
    ImGui::Dummy(ImVec2(0, 0));
    ImGui::EndChild();
}

// Drawing is deferred: the lambda keeps a pointer to the frame and an index, so it must run while
// that frame is alive and its effect list still has that entry.
Field EffectCard(Frame& frame, unsigned index)
{
    Field field;
    field.height = 64 * ui::Scale;
    field.span = 1;
    Frame* at = &frame;
    field.draw = [at, index](ImVec2 corner, ImVec2 size) {
        State& state = Current();
        const float s = ui::Scale;
        const EffectEntry& tile = at->effects->tiles[index];
        const bool added = state.presetEffects.count(tile.id) != 0;
        ImGui::PushID(tile.id.c_str());
        ImGui::SetCursorScreenPos(corner);
        const bool clicked = ImGui::InvisibleButton("add", size);
        const ImGuiID item = ImGui::GetItemID();
        const bool hovered = ImGui::IsItemHovered();
        const bool held = ImGui::IsItemActive();
        ui::HandCursorOnHover();
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        // Marks where this card's vertices begin, so the press effect further down can shrink
        // background, text and icon together about the card's centre.
        const int mark = drawList->VtxBuffer.Size;
        const ImVec2 max(corner.x + size.x, corner.y + size.y);
        drawList->AddRectFilled(corner, max, hovered ? ui::Palette.FillHover : ui::Palette.Fill, 17.6f * s);
        const float middle = corner.y + size.y / 2;
        // Text ends 51.2 units before the right edge. The round mark is centred 27.2 units in with
        // radius 16, so it reaches 43.2 units in and 8 units stay free.
        ui::DrawTextFit(drawList, corner.x + 16 * s, max.x - 51.2f * s, middle - 9 * s, tile.name, ui::Palette.Text,
                        19.2f, true, false);
        if (tile.failed) {
            ui::DrawTextFit(drawList, corner.x + 16 * s, max.x - 51.2f * s, middle + 11 * s,
                            tile.did_not_compile ? "Did not compile" : "Could not start on the graphics card",
                            ui::Palette.Danger, 17.28f, false, false);
        } else {
            ui::DrawTextFit(drawList, corner.x + 16 * s, max.x - 51.2f * s, middle + 11 * s,
                            tile.tooltip.empty() ? tile.file : tile.tooltip,
                            ui::WithAlpha(ui::Palette.Text, ui::QuietLineAlpha), 17.28f, false, false);
        }
        const float fill = ui::Animate(ui::AnimationId(item, "fill"), added ? 1.0f : 0.0f, 0.35f, ui::Out);
        // A full turn ends upright, so the icon spins once while plus changes to check and still
        // stands straight.
        const float turn = ui::Animate(ui::AnimationId(item, "turn"), added ? 2 * IM_PI : 0.0f, 0.35f, ui::Spring);
        const ImVec2 markCentre(max.x - 11.2f * s - 16 * s, middle);
        const ImU32 accent = ui::AccentColor(ImHashStr(tile.id.c_str(), 0, 0));
        drawList->AddCircleFilled(markCentre, 16 * s, ui::LerpColor(ui::Palette.Text, accent, fill));
        ui::DrawIcon(drawList, added ? ui::Check : ui::Plus, markCentre, 16 * s,
                     ui::LerpColor(ui::Palette.InverseText, IM_COL32(0, 0, 0, 255), fill), turn);
        const float press = ui::Animate(ui::AnimationId(item, "press"), held ? 0.96f : 1.0f, 0.25f, ui::Spring);
        ui::TransformVertices(drawList, mark, ImVec2(corner.x + size.x / 2, middle), press, 0, ImVec2(0, 0), 1);
        // The flag was read before the click, so this frame still shows the old state. Recording
        // the pick keeps the card listed, which lets a second click take the effect out again.
        if (clicked) {
            if (added) {
                at->host->RemoveEffect(index);
                state.addPicks.erase(tile.id);
            } else {
                at->host->SetEffectEnabled(index, true);
                state.addPicks.insert(tile.id);
            }
        }
        ImGui::PopID();
    };
    return field;
}

void ProblemFields(const EffectList& list, float width, std::vector<Field>& fields)
{
    State& state = Current();
    if (list.problems.empty()) return;
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The open flag lives in ImGui's window storage and starts closed. Category receives the same
    // storage and key, so the heading and this function share one flag.
    const ImGuiID key = ImGui::GetID("##broken");
    const bool open = storage->GetBool(key, false);
    fields.push_back(Category("Did not compile  " + std::to_string(list.problems.size()), storage, key, open));
    if (!open) return;
    for (const EffectProblem& problem : list.problems) {
        // One file name is remembered, so showing the errors of one effect hides those of another.
        const bool expanded = state.addSlot == problem.file;
        const std::string file = problem.file;
        fields.push_back(Actions(
            "broken " + file, file, {{expanded ? "Hide errors" : "Errors", ui::Quiet}},
            [file](int) {
                State& current = Current();
                current.addSlot = current.addSlot == file ? std::string() : file;
            },
            width));
        if (expanded) fields.push_back(Note(problem.messages, ui::Palette.MutedText, width));
    }
}

}  // namespace

bool EffectNameLess(const EffectList& list, unsigned a, unsigned b)
{
    return AsciiLower(list.tiles[a].name) < AsciiLower(list.tiles[b].name);
}

std::vector<unsigned> AddMatches(const EffectList& list, const State& state)
{
    const std::string search = AsciiLower(state.addSearch);
    std::vector<unsigned> matches;
    for (size_t i = 0; i < list.tiles.size(); ++i) {
        const EffectEntry& tile = list.tiles[i];
        // Hides what the preset already had but keeps what was added from this sheet: an id in
        // both sets stays, an id in presetEffects alone is skipped.
        if (state.presetEffects.count(tile.id) && !state.addPicks.count(tile.id)) continue;
        if (!state.addPack.empty() && state.addPack != tile.pack) continue;
        if (Matches(tile, search)) matches.push_back(static_cast<unsigned>(i));
    }
    // Names that differ just in case compare equal, and the stable sort leaves them in list order.
    std::stable_sort(matches.begin(), matches.end(),
                     [&](unsigned a, unsigned b) { return EffectNameLess(list, a, b); });
    return matches;
}

float AddSheet(Frame& frame, ImVec2 corner, float width, float limit)
{
    State& state = Current();
    const float s = ui::Scale;
    float y = 0;
    if (SheetHeader(frame, corner, width, "Add an effect", "", {{"Done", ui::Primary}}, &y, false) == 0) CloseSheet();
    y += 14.4f * s;
    if (!frame.effects) return y;
    const EffectList& list = *frame.effects;

    std::set<std::string> packs;
    for (const EffectEntry& tile : list.tiles) {
        if (!tile.pack.empty()) packs.insert(tile.pack);
    }
    // A pack can vanish when the list changes. A filter left on it would hide every card with no
    // chip shown as selected.
    if (!packs.count(state.addPack)) state.addPack.clear();

    // The request for focus is used up at once, so the search field is not given focus again on
    // later frames.
    const bool focus = state.addFresh;
    state.addFresh = false;
    ui::SearchField("##search", "Search effects", state.addSearch, sizeof state.addSearch,
                    ImVec2(corner.x, corner.y + y), width, focus);
    // Clicking elsewhere also deactivates the field, so Enter must be pressed in the same frame.
    // The test concerns the last ImGui item, so it has to follow the search field directly.
    const bool enter =
        ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ui::KeyIndex(shortcut_key::Enter), false) ||
                                       ImGui::IsKeyPressed(ui::KeyIndex(shortcut_key::KeypadEnter), false));
    y += 57.6f * s + 9.6f * s;
    if (!packs.empty()) {
        PackChips(ImVec2(corner.x, corner.y + y), width, packs);
        y += ChipHeight * s + 9.6f * s;
    }

    const std::string search = AsciiLower(state.addSearch);
    const std::vector<unsigned> matches = AddMatches(list, state);
    // Enter adds the first card in sorted order, unless the search is empty or that effect is
    // already in the preset. Clearing the text and setting addFresh readies the field for another
    // name on the next call.
    if (enter && !search.empty() && !matches.empty() && !state.presetEffects.count(list.tiles[matches[0]].id)) {
        frame.host->SetEffectEnabled(matches[0], true);
        state.addPicks.insert(list.tiles[matches[0]].id);
        state.addSearch[0] = '\0';
        state.addFresh = true;
    }

    const Grid grid = MakeGrid(width, frame.sideDocked ? width : 216 * s);
    std::vector<Field> fields;
    const ImU32 muted = ui::Palette.MutedText;
    if (list.loading && list.tiles.empty()) {
        fields.push_back(Note("Loading effects. The first time can take a minute.", muted, width));
    } else if (list.tiles.empty() && list.problems.empty()) {
        fields.push_back(Note("No effects are installed.", muted, width));
    } else if (matches.empty() && !list.tiles.empty()) {
        fields.push_back(Note(search.empty() ? "Every effect is in the preset." : "No effects match.", muted, width));
    }
    for (unsigned index : matches) fields.push_back(EffectCard(frame, index));
    ProblemFields(list, width, fields);
    const float share = frame.sideDocked ? 0.26f : 0.36f;
    // The list gets the smaller of the room left and a share of the screen, but at least 60 units.
    // At Scale 1 with limit 600, y 140 and a screen 1000 high that is min(450.4, 360) = 360, or
    // 260 when docked at the side.
    const float fieldsLimit = std::max(60 * s, std::min(limit - y - 9.6f * s, share * ImGui::GetIO().DisplaySize.y));
    return y + LayoutFields("##library", fields, grid, ImVec2(corner.x, corner.y + y), ImVec2(width, 0), fieldsLimit);
}

}  // namespace launcher::tray
