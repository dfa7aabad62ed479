#pragma once

// The column grid of the launcher's pages and sheets, and the row builders drawn on it: a note,
// a card with a title and a description, and rows with a switch, a choice or buttons. They draw
// at screen positions into the current window and report the user's action to the caller, which
// calls the Host; they never call it themselves.

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

namespace launcher {

struct ButtonSpec {
    std::string label;
    int kind = 0;  // ui::ButtonKind
    bool enabled = true;
};

struct RowLayout {
    float left = 0;
    float top = 0;
    float width = 0;
    int columns = 1;
    float columnWidth = 0;
    int column = 0;
    float lineHeight = 0;
    float usedHeight = 0;

    // A grid for the width with columns of at least the minimum (design units).
    static RowLayout Make(ImVec2 position, float width, float minimumColumn);
    // The next cell; a span of 0 or more than the columns takes the whole line.
    ImRect Place(float height, int span);
    // The height used so far, without a trailing gap.
    float Height() const;
    float Gap() const;
};

ImRect DrawNoteRow(RowLayout& layout, const std::string& text, ImU32 colour);
ImRect DrawSettingRow(RowLayout& layout, const std::string& title, const std::string& description, float controlWidth);
std::optional<bool> SwitchRow(RowLayout& layout, const char* id, const std::string& title, bool value,
                              const std::string& description);
int ChoiceRow(RowLayout& layout, const char* id, const std::string& title, const std::vector<std::string>& options,
              int current);
int ButtonsRow(RowLayout& layout, const char* id, const std::string& title, const std::vector<ButtonSpec>& buttons,
               const std::string& description);

}  // namespace launcher
