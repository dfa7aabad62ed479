#pragma once

// The launcher's views: the program's own window (mode 0) and the launcher's sheets over the
// game (mode 1), drawn each frame from the frame's Model. They change nothing themselves: every
// action is a call on the Host, or a change of the views' own state below. UI thread only.

#include "launcher/model/launcher_host.hpp"
#include "launcher/model/launcher_model.hpp"
#include "launcher/tray/interface_context.hpp"

#include <imgui.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

struct ImGuiWindow;

namespace launcher {

// A copy of the window picker's lists, kept while its sheet fades out.
struct PickerCopy {
    bool adding = false;
    std::string game;
    std::vector<PickRow> windows;
    std::vector<PickRow> found;
    bool offersFile = false;
    std::string browseError;
};

// Page requests, the values of the tray's requests plus the confirmation.
enum PageRequest : int {
    NoPage = 0,
    GamesPage = 1,
    SettingsPage = 2,
    AddonsPage = 3,
    MessagesPage = 4,
    ConfirmPage = 7
};

struct ViewState {
    std::string selectedGame;
    std::set<std::string> knownGames;
    std::set<std::string> newGames;
    bool selectionMade = false;
    int pageRequest = NoPage;
    int sheetShown = 0;
    bool sheetOpen = false;
    bool focusSheet = false;
    float headerHeight = 0;  // design units
    float bodyHeight = 0;
    int bodyKind = 0;
    std::optional<PickerCopy> pickerLists;
    std::vector<PickRow> discoveredGames;
    std::set<size_t> chosenDiscoveredGames;
    std::string quitPreset;
    int settingsTab = 0;
    int confirmKind = 0;  // 0 delete a preset, 1 reset every shortcut
    int confirmReturn = NoPage;
    std::string confirmPreset;
    bool capturingShortcut = false;
    bool pictureShown = false;
    int namingMode = 0;  // 0 none, 1 new preset, 2 duplicate, 3 rename
    std::string namingGame;
    std::string namingPreset;
    char nameText[128] = {};
    bool nameFocus = false;
    bool nameErrorShown = false;
    std::string nameEditGame;
    char gameNameText[128] = {};
    bool gameNameFocus = false;
    bool gameNameErrorShown = false;
    std::optional<std::string> rateGame;
    char rateText[8] = {};
    bool rateFocus = false;
    bool rateActive = false;
    bool presetMoveList = false;  // the game page's preset menu shows its "Move to" list
};

struct InterfaceState;

// The state of the current context's window and its mode (0 launcher window, 1 over the game).
ViewState& Views();
int ViewMode();
InterfaceState& CurrentInterfaceState();
// Makes the window's state the current one outside any frame, for reading its views between
// frames; DrawLauncherViews makes it current for its frame with a ContextScope.
void UseInterfaceState(InterfaceState& state);
// An animation id outside any ImGui id scope, apart for each mode.
ImGuiID ViewAnimationId(const char* name);
float AnimateView(const char* name, float target, float duration, int easing, float delay = 0);

// Draws the window's views; false only over the game once the closing menu has gone and no
// sheet shows.
bool DrawLauncherViews(const Model& model, Host& host, float scale, InterfaceState& state);
// Forgets what the window's views (and, over the game, the tray) remembered.
void ResetViewState(InterfaceState& state);
void SyncSelectedGame(const Model& model);
void SelectGame(const GameEntry& game);
std::optional<size_t> FindGameRow(const Model& model, const std::string& key);
bool ShowsStatusBar(const Model& model);

// The window of mode 0 and its parts.
void DrawLauncherWindow(const Model& model, Host& host);
float DrawCaptionButtons(float centreY);
int MessagesBadgeCount(const Model& model);
float DrawNavigation(const Model& model, float rightEdge, float centreY);
bool NavButton(const char* id, const char* label, ImVec2 position, int icon, const std::string& badge);
float NavButtonWidth(const char* label, int icon, const std::string& badge);
void DrawNavIcon(ImDrawList* drawList, int icon, ImVec2 centre, float size, ImU32 colour);
void DrawGamesShelf(const Model& model, Host& host, ImVec2 position, float width, bool onDark);
float DrawStatusBar(const Model& model, Host& host, ImVec2 position, float width, ImU32 fill);

// A game's picture, or its monogram on its colour.
void DrawGameIcon(ImDrawList* drawList, ImVec2 position, float size, float rounding, const std::string& name,
                  const std::string& picture, const std::string& key);
ImU32 GameColor(ImU32 pictureColor, const std::string& key);
void DrawRainbowRing(ImDrawList* drawList, ImVec2 min, ImVec2 max, float rounding, float alpha);
// p' = (p - origin) x scale + origin + offset for every vertex and clip rectangle of the window
// and its children.
void MoveWindowContents(ImGuiWindow* window, ImVec2 origin, float scale, ImVec2 offset);

// Wider than this (design units), the launcher window shows the game's picture beside its page.
inline constexpr float PictureColumnFrom = 920.0f;
// The page and picture widths for a page area of width v (pixels), and whether the picture fits.
struct PageColumns {
    bool wide = false;
    float pictureTarget = 0;  // E
};
PageColumns PageColumnsFor(float available, float scale);

// The sheets (launcher_sheets.cpp) and the game page (game_page.cpp).
void DrawSheets(const Model& model, Host& host);
float DrawGamePage(const Model& model, Host& host, size_t game, ImVec2 position, float width, bool inWindow);

// The seeds of the two modes' animation ids: "WIND" and "MENU".
inline constexpr ImGuiID WindowSeed = 0x57494E44;
inline constexpr ImGuiID MenuSeed = 0x4D454E55;

}  // namespace launcher
