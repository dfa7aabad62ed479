#pragma once

// The parts of the launcher's sheets and game page that the views share with each other.

#include "launcher/launcher_rows.hpp"
#include "launcher/model/launcher_host.hpp"
#include "launcher/model/launcher_model.hpp"

#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

namespace launcher {

// Game page.
float DrawPresetList(const Model& model, Host& host, size_t game, ImVec2 position, float width, bool running);
void DrawPresetRows(RowLayout& layout, const Model& model, Host& host, size_t game);
void DrawPresetMenu(const Model& model, Host& host, size_t game, const PresetRow& preset);
void DrawPresetNameEntry(Host& host, size_t game, const ImRect& cell);
// The name box opened with the name and the ending, cut between characters to fit as the tray's.
void StartPresetNaming(int mode, const GameEntry& game, const std::string& preset, const std::string& name,
                       const std::string& ending = "");
void DrawGameRow(RowLayout& layout, const Model& model, Host& host, size_t game);

// Sheets.
int DrawSheetTitle(ImVec2 position, ImVec2 size, const std::string& title, const std::string& text,
                   const std::vector<ButtonSpec>& buttons, float& height);
int DrawSheetHeader(const Model& model, Host& host, ImVec2 position, ImVec2 size, float& height);
float DrawMessagesSheet(const Model& model, Host& host, ImVec2 position, float width);
float DrawAddonsSheet(const Model& model, Host& host, ImVec2 position, float width);
float DrawWindowPicker(Host& host, ImVec2 position, float width);
float DrawDiscoveredGames(ImVec2 position, float width);
void DrawRainbowFill(ImDrawList* drawList, ImVec2 min, ImVec2 max, float rounding, float fraction);

// Linked text: words at spaces and line breaks; "https://" words are links without their
// trailing punctuation.
struct TextPiece {
    std::string text;
    bool link = false;
    bool lineBreak = false;  // a line break before this piece
    bool attached = false;   // no space before it: the punctuation after a link
};
std::vector<TextPiece> SplitLinkedText(const std::string& text);
// Draws, or with no draw list only measures; the height.
float DrawLinkedText(ImDrawList* drawList, Host& host, ImVec2 position, float rightEdge, const std::string& text,
                     int index);

// Settings sheet.
void DrawSettingsTabs(const Model& model, Host& host, ImVec2 position, float width, float& height);
float DrawSettingsSheet(const Model& model, Host& host, ImVec2 position, float width);
void DrawPerformanceSettings(RowLayout& layout, Host& host, const GameSettings& settings, std::optional<size_t> game,
                             const std::string& key);
void DrawCustomRate(RowLayout& layout, Host& host, const GameSettings& settings, std::optional<size_t> game);
// The frame-rate option shown: "Follow game", "120 FPS", "60 FPS" or, for any other limit or
// while the box is open, "Custom" (3).
int FrameRateChoice(int limit, bool entryOpen);
// What leaving the custom frame-rate box with the text stores; none for no positive number.
std::optional<int> CustomRateValue(const char* text);
// The labels of the Settings tabs present for the Model, with their tab numbers.
std::vector<std::pair<int, std::string>> SettingsTabs(const Model& model);

}  // namespace launcher
