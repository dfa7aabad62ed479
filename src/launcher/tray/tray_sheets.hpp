#pragma once

// The sheets that open inside the tray's panel, the routines that open, switch and close them,
// and what they share: the sheet header and the setting field. Every sheet takes the Frame,
// its content's corner, width and height limit, and returns the height it used.

#include "launcher/tray/tray_body.hpp"
#include "launcher/tray/tray_fields.hpp"

#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace launcher::tray {

void SheetHost(Frame& frame, ImVec2 corner, float height, float limit);
void OpenSheet(int kind, float slide);
void CloseSheet();
void OpenConfirm(int question, int returnSheet);
void OpenTuneSheet(const std::vector<TileItem>& tiles, const std::string& name);
unsigned TileIndex(const std::vector<TileItem>& tiles, const std::string& name);
float SheetMaxHeight(const Frame& frame, float share, float limit, float used);

float TuneSheet(Frame& frame, ImVec2 corner, float width, float limit);
float AddSheet(Frame& frame, ImVec2 corner, float width, float limit);
float PresetsSheet(Frame& frame, ImVec2 corner, float width, float limit);
float MoreSheet(Frame& frame, ImVec2 corner, float width, float limit);
float ShotSheet(Frame& frame, ImVec2 corner, float width, float limit);
float ConfirmSheet(Frame& frame, ImVec2 corner, float width, float limit);

// The heading, the text under it and a row of buttons; returns the button clicked or -1.
int SheetHeader(Frame& frame, ImVec2 corner, float width, const std::string& heading, const std::string& text,
                const std::vector<Action>& buttons, float* height, bool wrapHeading);
std::string PresetName(const Frame& frame, const std::string& path);

// What the Confirm sheet asks for the State's question; no buttons for an unknown kind.
struct Question {
    std::string heading;
    std::string sentence;
    std::vector<Action> buttons;
};
Question ConfirmQuestion(const Frame& frame, int kind);

// The slots through which setting fields report the setting under the pointer and the one held.
using SettingSlot = std::optional<unsigned>;
Field SettingField(const std::string& idPrefix, const EffectSetting& setting, unsigned index, ImU32 accent,
                   const Grid& grid, std::function<void(const EffectSetting&)> onChange, std::function<void()> onReset,
                   SettingSlot* pressed, SettingSlot* hovered);
// "%.3f" or "%d" followed by the units with every "%" doubled.
std::string NumberFormat(const EffectSetting& setting);

bool EffectNameLess(const EffectList& list, unsigned a, unsigned b);
// The Add sheet's cards: tiles not in the preset (or added from the sheet), of the chosen pack,
// matching the search, by name.
std::vector<unsigned> AddMatches(const EffectList& list, const State& state);

void SwitchPreset(Frame& frame, const PresetRow& preset, int direction);
void PresetMenu(Frame& frame, const PresetRow& preset);
void PresetNameField(Frame& frame, ImVec2 corner, ImVec2 size);
// Opens the name box with the name and the ending (" copy" for a duplicate); a name too long
// for the box is cut between characters, keeping the ending.
void StartRename(int naming, const std::string& path, const std::string& name, const std::string& ending = "");

// The More sheet's Shortcuts tab lays itself out and returns its height; the Add-ons tab adds
// its fields.
float ShortcutRows(Frame& frame, ImVec2 corner, float width, float limit, const Grid& grid);
void AddonFields(Frame& frame, const Grid& grid, std::vector<Field>& fields);

void InterfaceMaskEditor(Frame& frame);
void DrawDragRect(ImDrawList* drawList, ImVec2 min, ImVec2 max, float strength);

}  // namespace launcher::tray
