#pragma once

// What the tray remembers between frames, and the per-call context every tray routine receives.
// Each tray's State (over the game, in the launcher's game page) belongs to the interface state
// of the window that draws it and is handed to the entry point, which makes it the current
// context's tray for the tray routines below it. UI thread only.

#include "launcher/model/launcher_host.hpp"
#include "launcher/model/launcher_model.hpp"
#include "launcher/tray/interface_context.hpp"

#include <imgui.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace launcher::tray {

// The launcher page the tray asks for.
enum PageRequest : int { NoPage = 0, GamesPage = 1, SettingsPage = 2, AddonsPage = 3, MessagesPage = 4 };

enum SheetKind : int {
    NoSheet = 0,
    TuneSheetKind = 1,
    AddSheetKind = 2,
    PresetsSheetKind = 3,
    MoreSheetKind = 4,
    ShotSheetKind = 5,
    ConfirmSheetKind = 6,
};

// The question of the Confirm sheet.
enum ConfirmKind : int {
    SaveBeforeSwitch = 0,
    DiscardChanges = 1,
    DeletePresetQuestion = 2,
    ResetEffectQuestion = 3,
    ResetShortcutsQuestion = 4,
};

// More sheet tabs.
enum MoreTab : int { GameTab = 0, MenuTab = 1, ShortcutsTab = 2, AddonsTab = 3 };

struct Frame;

// Where and how a tile was drawn last, in design units relative to the grid's corner.
struct TileRecord {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    ImU32 accent = 0;
    bool on = false;
    std::string label;
};

struct LeavingTile {
    TileRecord record;
    double time = 0;  // when it disappeared
};

struct State {
    bool started = false;
    bool playOpen = false;
    double firstUseTime = -100.0;
    bool tuckedAway = false;
    std::set<std::string> presetEffects;
    std::string presetKey;
    bool presetKeyKnown = false;
    std::string presetName;
    int presetSlide = 1;
    double presetNameChangedAt = -100.0;
    std::map<std::string, TileRecord> tileRecords;
    std::vector<LeavingTile> leavingTiles;
    bool addTileSeen = false;
    std::string pressedTile;
    ImVec2 pressPos{0, 0};
    ImVec2 grabOffset{0, 0};
    bool dragging = false;
    std::vector<std::string> dragOrder;
    int sheet = NoSheet;
    int shownSheet = NoSheet;
    int drawnSheet = NoSheet;
    float drawnSheetHeight = 0;
    float sheetHeightTarget = 0;
    float slideDir = 0;
    bool openedFromNone = false;
    std::string tuneEffect;
    int moreTab = GameTab;
    int confirmKind = SaveBeforeSwitch;
    int confirmReturn = NoSheet;
    std::string switchTarget;
    int switchSlide = 1;
    std::string deleteTarget;
    std::string resetTarget;
    char addSearch[128] = {};
    bool addFresh = false;
    std::string addSlot;
    std::set<std::string> addPicks;
    std::string addPack;
    int naming = 0;  // 0 none, 1 new preset, 2 duplicate, 3 rename
    std::string namingPath;
    char nameBuffer[128] = {};
    bool nameFocus = false;
    bool nameActive = false;
    bool customRateShown = false;
    char customRateText[8] = {};
    bool customRateFocus = false;
    bool customRateActive = false;
    bool captureFromMore = false;
    bool saveShown = false;
    bool compareHeld = false;
    std::string undoLabel;
    std::function<void(Frame&)> undoAction;
    float menuX = -1;
    float menuY = -1;
    float seenMenuX = -2;
    float seenMenuY = -2;
    int sizePercent = 100;
    int seenSizePercent = 0;
    bool movingMenu = false;
    ImVec2 moveGrab{0, 0};
    bool maskEditing = false;
    ImVec2 maskDragStart{0, 0};
    bool maskScene = false;
    bool sizing = false;
    int sizeAtGrab = 100;
    float sizeGrabX = 0;
    float sizeAnchorX = 0;
    bool sizeSliderActive = false;
    float sizeSliderValue = 100;
    double shutterTime = -100.0;
    float menuOpacity = 1;
    bool opacitySliderActive = false;
    bool smallTiles = false;
    // Keyboard navigation closes a popup on Escape before the tray draws, so a popup open at the
    // end of the last frame keeps Escape from the tray too.
    bool popupWasOpen = false;
    ImGuiID movingItem = 0;      // which of the two areas that move the panel holds it
    bool moveListShown = false;  // the preset menu shows its move list instead of its main rows
    std::string lastFault;       // the last fault that ended a frame's drawing, logged once
};

// The context of one call of an entry point. Everything after effects is filled by the body.
struct Frame {
    const Model* model = nullptr;
    Host* host = nullptr;
    const GameEntry* game = nullptr;  // the running game's row
    unsigned gameIndex = 0;
    const EffectList* effects = nullptr;
    bool sideDocked = false;
    bool buttonsOnTop = false;
    float contentWidth = 0;
    ImVec2 panelPos{0, 0};
    float panelWidth = 0;
    float panelHeight = 0;
    float barHeight = 0;
    unsigned tileCount = 0;
    unsigned tilesOn = 0;
};

// The tray being drawn, which its entry point made the current context's, and whether it is the
// card's; what lasts between frames is in the State.
inline State& Current()
{
    return *CurrentContext().tray;
}
inline bool InCard()
{
    return CurrentContext().inCard;
}

// The Frame of a Model: its running game and effect list, the rest zero.
Frame MakeFrame(const Model& model, Host& host);
// A keyed tween's id outside any ImGui id scope; the card and the overlay animate apart.
ImGuiID AnimationKey(const char* name);
void CloseAllPopups();

void SyncState(const Model& model);
void SyncWithPreset(Frame& frame);
std::optional<unsigned> FindEffect(const EffectList& list, const std::string& id);
const PresetRow* FindPresetRow(const GameEntry& game, const std::string& path);

}  // namespace launcher::tray
