#pragma once

// The tray's panel: its layout, placement, Undo pill, and moving, docking and sizing it.

#include "launcher/tray/tray_state.hpp"

#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

namespace launcher::tray {

struct Placement {
    ImVec2 corner{0, 0};    // in the card
    bool embedded = false;  // true in the card
};

// One tile of the grid: the effect's id and its index in the effect list (or an add-on's
// index in the Model's add-ons).
struct TileItem {
    std::string name;
    unsigned index = 0;
};

// Layout constants in design units.
inline constexpr float PanelMargin = 16;
inline constexpr float DockedWidth = 304;
inline constexpr float FreeWidth = 992;
inline constexpr float GrabStrip = 25.6f;
inline constexpr float PanelRadius = 12;
inline constexpr float TileGap = 8;

// Returns the panel height; compareHeld receives whether "Hold to compare" is held.
float Body(Frame& frame, const Placement& placement, float width, bool* compareHeld);
ImVec2 PanelPosition(const Frame& frame, float panelHeight);
bool ContainsTile(const std::vector<TileItem>& tiles, const std::string& name);
void ShowUndo(std::string label, std::function<void(Frame&)> action);
void UndoPill(Frame& frame, ImVec2 panelMin, ImVec2 panelMax);

// Press, hold and release of the item submitted just before it.
void MoveMenu(Frame& frame);
float ClampPanelTop(float top, float panelHeight, bool buttonsOnTop);
void SizeHandle(Frame& frame, ImVec2 panelMin, ImVec2 panelMax);

}  // namespace launcher::tray
