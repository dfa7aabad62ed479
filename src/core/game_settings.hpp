#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/data_folder.hpp"
#include "core/mask_rect.hpp"

// Values of Corvanta.ini set for every game (section PERFORMANCE, the empty game name) or for one
// game (section "PERFORMANCE." and the game's name), and each game's preset (GAMEPRESETS). Every
// call reads the file afresh; every write sets one value and writes the whole file back.

// The keys that clearing and moving a game's values walk, in order.
inline constexpr const char* GameSettingKeys[] = {"FrameRateLimit", "EffectResolution", "HdrOutput", "UiMask",
                                                  "DetectUi"};

std::string PerformanceSection(const std::string& game);

// The first three fall back from the game's section to PERFORMANCE.
// 0 (no limit) or 30 to 500.
int ReadFrameRateLimit(const std::string& game, const SettingsFolders& folders = CurrentSettingsFolders());
// 25 to 100 percent.
int ReadEffectResolution(const std::string& game, const SettingsFolders& folders = CurrentSettingsFolders());
bool ReadHdrOutput(const std::string& game, const SettingsFolders& folders = CurrentSettingsFolders());
bool ReadDetectUi(const std::string& game, const SettingsFolders& folders = CurrentSettingsFolders());
std::vector<MaskRect> ReadUiMask(const std::string& game, const SettingsFolders& folders = CurrentSettingsFolders());
// Empty when the game has none.
std::filesystem::path ReadGamePreset(const std::string& game,
                                     const SettingsFolders& folders = CurrentSettingsFolders());

void WriteFrameRateLimit(const std::string& game, int framesPerSecond,
                         const SettingsFolders& folders = CurrentSettingsFolders());
void WriteEffectResolution(const std::string& game, int percent,
                           const SettingsFolders& folders = CurrentSettingsFolders());
void WriteHdrOutput(const std::string& game, bool on, const SettingsFolders& folders = CurrentSettingsFolders());
void WriteDetectUi(const std::string& game, bool on, const SettingsFolders& folders = CurrentSettingsFolders());
void WriteUiMask(const std::string& game, const std::vector<MaskRect>& rects,
                 const SettingsFolders& folders = CurrentSettingsFolders());
void WriteGamePreset(const std::string& game, const std::filesystem::path& preset,
                     const SettingsFolders& folders = CurrentSettingsFolders());

// Empties the game's own values, so that it follows the values for every game again.
void ClearGameSettings(const std::string& game, const SettingsFolders& folders = CurrentSettingsFolders());
// Moves the game's own values to its new name; the preset is moved by the caller.
void MoveGameSettings(const std::string& oldGame, const std::string& newGame,
                      const SettingsFolders& folders = CurrentSettingsFolders());

// The text of UiMask: "x,y,width,height" with four decimals, ",scene" for scene rectangles,
// items joined by ";".
std::string UiMaskText(const std::vector<MaskRect>& rects);
std::vector<MaskRect> ParseUiMask(const std::string& text);
