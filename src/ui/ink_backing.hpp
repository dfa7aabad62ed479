#pragma once

// Text and icons over a see-through panel read whatever the game shows through it: an item
// drawn in one of the panel's own inks (Text, MutedText, Danger, Warning) gets a plate of the
// panel's colour behind it, just opaque enough that panel and plate together cover as much of
// the game as those inks are chosen for; lines whose plates would overlap share one. The rest of
// the panel lets through as much of the game as the user's opacity says. UI thread only.

#include <imgui.h>

#include "ui/kit_state.hpp"

struct ImRect;

namespace ui {

// How much of the game the panel's colour must cover behind its inks: the palette's text
// colours read at 4.5:1 on it over the darkest and the brightest game.
inline constexpr float LeastInkGround = 0.92f;

// Marks what is drawn in a scope, in the current ImGui context, as lying on a panel of that alpha
// over the game (KitState::PanelAlphaBelow); outside one the panel is opaque and has no plates.
class SeeThroughScope {
public:
    explicit SeeThroughScope(float panelAlpha) : previous_(CurrentKitState().PanelAlphaBelow)
    {
        CurrentKitState().PanelAlphaBelow = panelAlpha;
    }
    ~SeeThroughScope() { CurrentKitState().PanelAlphaBelow = previous_; }
    SeeThroughScope(const SeeThroughScope&) = delete;
    SeeThroughScope& operator=(const SeeThroughScope&) = delete;

private:
    float previous_;
};

// The plate's alpha that, over a panel of that alpha, makes the two cover LeastInkGround of what
// is behind them; 0 when the panel alone does.
float PlateAlpha(float panelAlpha);
// The plate behind an item in that ink from min to max, or 0 (nothing to draw): none for
// another colour (text on a filled button, a tile's accent or a toast brings its own ground)
// and none on a panel that is opaque enough. It fades with an ink faded below a quiet line's.
ImU32 PlateColor(ImU32 ink);
// Draws that plate, when there is one, before the item is drawn over it, for an item whose ink
// lies within `drawn`. It is cut to the list's clip rect, as the item is, and left out when none of
// the item's ink shows there (a line scrolled out of view). Where it would overlap the last plate
// drawn, and that plate's clip rect shows all of it, that plate grows to hold it instead.
void BackInk(ImDrawList* drawList, ImVec2 min, ImVec2 max, ImU32 ink, float rounding, const ImRect& drawn);
// The same for an ImGui text box of that width about to be placed at the cursor, in the current
// font and style, whose text ImGui draws itself in the Text colour.
void BackTextBox(float width);

}  // namespace ui
