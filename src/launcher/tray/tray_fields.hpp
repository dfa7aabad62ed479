#pragma once

// How every tray sheet lays out its content: a list of fields, each a height, a width in grid
// columns and a draw callback, flowed left to right into rows inside a scrolling child; and
// the ready-made fields the sheets share. Sizes are pixels at ui::Scale.

#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

struct ImGuiStorage;

namespace launcher::tray {

struct Field {
    float height = 0;
    int span = 0;  // grid columns taken; 0: the whole row
    std::function<void(ImVec2 corner, ImVec2 size)> draw;
};

struct Grid {
    int columns = 1;
    float width = 0;  // of one column
};

struct Action {
    const char* label = "";
    int kind = 0;  // ui::ButtonKind
};

// The gap between columns and rows, in design units.
inline constexpr float GridGap = 8.8f;

Grid MakeGrid(float available, float minimumColumn);
// Returns the visible height. A field without a callback takes its place and draws nothing.
float LayoutFields(const char* childId, const std::vector<Field>& fields, const Grid& grid, ImVec2 corner, ImVec2 size,
                   float limit);
// The width of a row field spanning every column of the grid.
float RowWidth(const Grid& grid);

// The card behind a row field, and its label ending at the right limit with a tooltip when
// the tooltip text is not empty.
void DrawRowCard(ImVec2 corner, ImVec2 size);
void DrawRowLabel(ImVec2 corner, ImVec2 size, float rightLimit, const std::string& label, const std::string& tooltip);

Field Heading(const std::string& text);
Field Category(const std::string& text, ImGuiStorage* storage, ImGuiID id, bool open);
Field Note(const std::string& text, ImU32 colour, float width);
Field Space(float height);
Field Progress(const std::string& label, float fraction);
Field Choices(const std::string& id, const std::string& label, const std::vector<const char*>& options, int current,
              std::function<void(int)> onChange, const std::string& tooltip, const Grid& grid);
Field Switched(const std::string& id, const std::string& label, bool value, std::function<void(bool)> onChange,
               const std::string& tooltip, const Grid& grid);
Field Actions(const std::string& id, const std::string& label, const std::vector<Action>& actions,
              std::function<void(int)> onClick, float width);

}  // namespace launcher::tray
