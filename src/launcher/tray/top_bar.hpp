#pragma once

// The tray's row of controls: preset stepping and the preset pill, Save and Discard, and on the
// other side compare, screenshot, debug information, More, back to the game and the power
// button.

#include "launcher/tray/tray_state.hpp"

#include <imgui.h>

#include <string>
#include <vector>

namespace launcher::tray {

enum TopBarKind : int {
    PreviousItem = 0,
    PresetItem = 1,
    NextItem = 2,
    SaveItem = 3,
    DiscardItem = 4,
    CompareItem = 5,
    ScreenshotItem = 6,
    DebugItem = 7,
    MoreItem = 8,
    BackItem = 9,
    PowerItem = 10,
};

struct TopBarItem {
    int kind = 0;
    float x = 0;  // from the bar's left edge, pixels
    float width = 0;
    int row = 0;
};

// A bar row and the gap between rows, in design units.
inline constexpr float BarRow = 48;
inline constexpr float BarRowGap = 8;

struct Status {
    std::string text;
    ImU32 colour = 0;
};

std::vector<TopBarItem> TopBarLayout(const Frame& frame);
// True while "Hold to compare" is held.
bool TopBar(Frame& frame, ImVec2 corner, const std::vector<TopBarItem>& items);
bool BackButton(const char* id, ImVec2 corner, const std::string& keyText);
float BackButtonWidth(const std::string& keyText);
void PresetSelector(Frame& frame, ImVec2 corner, float width);
Status StatusLine(const Frame& frame);
void StepPreset(Frame& frame, int step);

}  // namespace launcher::tray
