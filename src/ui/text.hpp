#pragma once

// Text operations every widget needs: labels, measuring, one line fitted between two x
// positions, wrapped text, names split into lines, monograms and pills. Sizes are design
// sizes (see fonts.hpp); everything here runs inside an ImGui frame.

#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The size of body text: labels, fields and buttons.
inline constexpr float BodySize = 19.2f;
// The height of a settings row: a label beside its field.
inline constexpr float RowHeight = 52.8f;

// The size of the whole text ("##" not hidden), wrapped as WrappedLines; a negative wrap width
// wraps nowhere.
ImVec2 MeasureText(std::string_view text, float size, bool bold, float wrapWidth = -1);
// The text before the first "##"; the whole label when it has none or is shorter than two.
std::string VisibleLabel(std::string_view label);
// One line between x0 and x1 centred on y; cut with "..." at a character boundary when it
// does not fit (then left-aligned even when centred was asked). Returns whether it was whole.
bool DrawTextFit(ImDrawList* drawList, float x0, float x1, float y, std::string_view text, ImU32 colour, float size,
                 bool bold, bool centred);
// The lines that wrapped text is drawn in: broken at spaces and line breaks, never inside a
// word; a word wider than maxWidth breaks only after a slash of its path (so an address keeps
// its host and file names whole), or stays whole.
std::vector<std::string> WrappedLines(std::string_view text, float size, bool bold, float maxWidth);
// Wrapped at the right edge as WrappedLines; returns the height drawn.
float DrawWrappedText(ImDrawList* drawList, ImVec2 position, float rightEdge, std::string_view text, ImU32 colour,
                      float size, bool bold);
// The same as an item at the cursor of the current window, which then moves below it, in place
// of ImGui's own wrapped text, which breaks a path after its dots.
void WrappedTextItem(std::string_view text, ImU32 colour, float size, bool bold, float rightEdge);
// Lines of at most maxWidth, broken after spaces, '-' and '_' and before an upper-case letter
// that follows a lower-case one; a single word wider than that stays whole.
std::vector<std::string> WrapWords(std::string_view text, float size, bool bold, float maxWidth);
// Without ASCII spaces at both ends.
std::string TrimSpaces(std::string_view text);
// One or two characters standing for a name; "?" when it has no letter or digit.
std::string Monogram(std::string_view name);
float PillWidth(std::string_view text);
void DrawPill(ImDrawList* drawList, ImVec2 position, float height, std::string_view text, ImU32 fill, ImU32 textColour);

}  // namespace ui
