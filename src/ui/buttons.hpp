#pragma once

// The kit's clickable controls: pill buttons, round icon buttons, the power button with its
// rainbow ring, toggle switches and segmented choices. Each takes an absolute screen position,
// sizes itself and animates through keyed tweens derived from its ImGui id; the caller owns
// the value it shows.

#include <imgui.h>

#include <string>
#include <vector>

namespace ui {

enum ButtonKind : int {
    Secondary = 0,
    Primary = 1,
    Quiet = 2,
};

// The label is the ImGui id; the text shown is its visible part. A disabled button never
// clicks, hovers or holds.
bool Button(const char* label, ImVec2 position, float height, int kind, bool enabled = true);
float ButtonWidth(const char* label, int kind);
bool RoundIconButton(const char* id, ImVec2 position, int icon, const char* tooltip, bool active, float diameter,
                     float activeAngle);
bool PowerButton(const char* id, ImVec2 position, bool on, const char* tooltip);
// Clicked: the caller flips its value.
bool ToggleSwitch(const char* id, ImVec2 position, bool on);
// The index clicked in this frame, or -1.
int SegmentedChoice(const char* id, ImVec2 position, const std::vector<std::string>& options, int current, bool framed);
float SegmentedChoiceWidth(const std::vector<std::string>& options, bool framed);
void HandCursorOnHover();

}  // namespace ui
