/*
 * Stands in for the launcher behind the interface: operations change nothing but the lists kept
 * here, so a test compares text instead of looking at effects. Most overrides pass their arguments
 * to Record, which joins them with spaces and appends the line to Calls; the two that take a list
 * build their line by hand. EffectSettings and AddonSettings are plain queries that leave no line
 * and return whatever pointer the test has set. Set the answers before drawing the frames that ask
 * for them, then read Calls, or a filtered copy of it, afterwards.
 */
#pragma once

// A launcher::Host for interface tests: every call is written as one line of text ("name
// argument argument ...") into Calls, in order, and the operations with a result answer what
// the test put into the public fields.
//
//   RecordingHost host;
//   host.RenameResult = false;
//   ... draw frames ...
//   EXPECT_THAT(host.Calls, ElementsAre("RenamePreset /p/A.ini B"));

#include "launcher/model/launcher_host.hpp"

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

class RecordingHost : public launcher::Host {
public:
    // Only grows: a test that cares about later frames alone has to clear it between steps.
    std::vector<std::string> Calls;
    // The rows of the last SetEffectSetting, SetAddonSetting and SetAddonControl.
    std::vector<launcher::EffectSetting> Rows;
    // Shared by RenameGame and RenamePreset, so a test cannot make one succeed and the other fail
    // at the same time.
    bool RenameResult = true;
    bool NewPresetResult = true;
    bool DuplicateResult = true;
    // Borrowed, not owned: what it points to must outlive the frames that read it. While it is
    // null, EffectSettings answers null for every tile.
    const launcher::EffectSettingsList* Settings = nullptr;
    // Borrowed in the same way, and handed out by AddonSettings whichever add-on is asked about.
    const std::vector<launcher::EffectSetting>* Controls = nullptr;

    // The calls whose name is the given one.
    std::vector<std::string> CallsOf(std::string_view name) const
    {
        std::vector<std::string> found;
        for (const std::string& call : Calls) {
            // The name must end where the call's name ends, at a space or at the end of the line:
            // "PickWindow" finds "PickWindow 2" but not "PickWindowFor 2". The index is in range
            // because it is read only after the prefix matched and the lengths differ.
            if (call.compare(0, name.size(), name) == 0 && (call.size() == name.size() || call[name.size()] == ' ')) {
                found.push_back(call);
            }
        }
        return found;
    }
    // Calls other than the ones every frame makes (SetComparing, HoverSettings).
    std::vector<std::string> Actions() const
    {
        std::vector<std::string> found;
        for (const std::string& call : Calls) {
            // rfind with position 0 tests the start of the line only, so a preset or path
            // containing one of these words is still kept.
            if (call.rfind("SetComparing", 0) != 0 && call.rfind("HoverSettings", 0) != 0) found.push_back(call);
        }
        return found;
    }

    // Flags are streamed as numbers, not words: SetOption(3, true) gives "SetOption 3 1".
    void SetOption(int id, bool on) override { Record("SetOption", id, on); }
    void RunCardAction(size_t card, size_t button) override { Record("RunCardAction", card, button); }
    void OpenLink(size_t link) override { Record("OpenLink", link); }
    void OpenUrl(std::string_view target) override { Record("OpenUrl", target); }
    void ClearMessages() override { Record("ClearMessages"); }
    void StartPicking(bool adding) override { Record("StartPicking", adding); }
    void PickWindow(size_t window) override { Record("PickWindow", window); }
    void PickWindowFor(size_t game) override { Record("PickWindowFor", game); }
    void ClosePicker() override { Record("ClosePicker"); }
    void DetectAutomatically() override { Record("DetectAutomatically"); }
    void AddFoundGame(size_t found) override { Record("AddFoundGame", found); }
    void BrowseForGame() override { Record("BrowseForGame"); }
    void AddDiscoveredGames(const std::vector<size_t>& chosen) override
    {
        std::string line = "AddDiscoveredGames";
        // Indexes keep the order given: {0, 2} gives "AddDiscoveredGames 0 2", and an empty choice
        // leaves the bare name.
        for (size_t index : chosen) line += " " + std::to_string(index);
        Calls.push_back(line);
    }
    void SetGameEnabled(size_t game, bool enabled) override { Record("SetGameEnabled", game, enabled); }
    bool RenameGame(size_t game, std::string_view name) override
    {
        // Recorded before the answer is given, so a rename that the test refuses still shows up in
        // Calls. The name is not quoted: spaces in it look the same as the spaces between
        // arguments.
        Record("RenameGame", game, name);
        return RenameResult;
    }
    void RemoveGame(size_t game) override { Record("RemoveGame", game); }
    void UndoRemoveGame() override { Record("UndoRemoveGame"); }
    void UsePreset(size_t game, std::string_view path) override { Record("UsePreset", game, path); }
    void OpenPresetsFolder(size_t game) override { Record("OpenPresetsFolder", game); }
    bool NewPreset(size_t game, std::string_view name) override
    {
        Record("NewPreset", game, name);
        return NewPresetResult;
    }
    bool DuplicatePreset(size_t game, std::string_view source, std::string_view name) override
    {
        Record("DuplicatePreset", game, source, name);
        return DuplicateResult;
    }
    bool RenamePreset(std::string_view path, std::string_view name) override
    {
        Record("RenamePreset", path, name);
        return RenameResult;
    }
    void MovePreset(std::string_view path, std::string_view folder) override { Record("MovePreset", path, folder); }
    void DeletePreset(std::string_view path) override { Record("DeletePreset", path); }
    bool SavePreset() override
    {
        Record("SavePreset");
        // Success is fixed here; no field lets a test make saving fail.
        return true;
    }
    bool DiscardPresetChanges() override
    {
        Record("DiscardPresetChanges");
        return true;
    }
    void SetEffectEnabled(size_t tile, bool on) override { Record("SetEffectEnabled", tile, on); }
    void RemoveEffect(size_t tile) override { Record("RemoveEffect", tile); }
    void MoveEffect(size_t from, size_t to) override { Record("MoveEffect", from, to); }
    const launcher::EffectSettingsList* EffectSettings(size_t) override { return Settings; }
    void SetEffectSetting(size_t tile, size_t setting, const launcher::EffectSetting& row) override
    {
        Record("SetEffectSetting", tile, setting);
        // The text line holds only the two indexes, so the row's values are checked here. Rows
        // gains one entry for each call of the three setters that take a row, in the same order as
        // their lines in Calls.
        Rows.push_back(row);
    }
    void ResetEffectSettings(size_t tile, std::optional<size_t> setting) override
    {
        // A missing setting means the whole tile: tile 1 gives "ResetEffectSettings 1 all", while
        // setting 4 of it gives "ResetEffectSettings 1 4".
        if (setting)
            Record("ResetEffectSettings", tile, *setting);
        else
            Record("ResetEffectSettings", tile, "all");
    }
    void SetDefinition(size_t tile, size_t definition, std::string_view value) override
    {
        Record("SetDefinition", tile, definition, value);
    }
    void HoverSettings(size_t tile, std::optional<size_t> first, std::optional<size_t> second) override
    {
        Record("HoverSettings", tile, Optional(first), Optional(second));
    }
    void SetComparing(bool held) override { Record("SetComparing", held); }
    void TakeScreenshot(bool copy) override { Record("TakeScreenshot", copy); }
    void OpenScreenshotsFolder() override { Record("OpenScreenshotsFolder"); }
    void ReturnToGame() override { Record("ReturnToGame"); }
    void Quit(bool save) override { Record("Quit", save); }
    void CancelQuit() override { Record("CancelQuit"); }
    void SetGameSetting(std::optional<size_t> game, int which, int value) override
    {
        Record("SetGameSetting", Optional(game), which, value);
    }
    void SaveInterfaceMask(size_t game, const std::vector<MaskRect>& areas) override
    {
        std::string line = "SaveInterfaceMask " + std::to_string(game);
        for (const MaskRect& area : areas) {
            char text[96];
            // Fixed decimals keep the text stable against small float errors, but also hide
            // differences below a thousandth. For game 0, an area at 0.1, 0.2 sized 0.5 by 0.25
            // with scene 1 gives "SaveInterfaceMask 0 0.100,0.200,0.500,0.250,1". Text beyond 95
            // characters would be cut off, not overflow.
            std::snprintf(text, sizeof text, " %.3f,%.3f,%.3f,%.3f,%g", area.x, area.y, area.width, area.height,
                          area.scene);
            line += text;
        }
        Calls.push_back(line);
    }
    void StepMenuSize(int steps) override { Record("StepMenuSize", steps); }
    void SetMenuSize(int percent) override { Record("SetMenuSize", percent); }
    void SetMenuPosition(float x, float y) override { Record("SetMenuPosition", x, y); }
    void SetMenuButtons(int placement) override { Record("SetMenuButtons", placement); }
    // Floats use the stream's default of six significant digits, so 0.5 is written "0.5", without
    // padding.
    void SetMenuOpacity(float opacity) override { Record("SetMenuOpacity", opacity); }
    void CaptureShortcut(int row) override { Record("CaptureShortcut", row); }
    void ClearShortcut(size_t row) override { Record("ClearShortcut", row); }
    bool ResetShortcuts() override
    {
        Record("ResetShortcuts");
        return true;
    }
    void DownloadEffects() override { Record("DownloadEffects"); }
    void ReloadEffects() override { Record("ReloadEffects"); }
    void InstallAddon(size_t official) override { Record("InstallAddon", official); }
    void CancelAddonInstall(size_t official) override { Record("CancelAddonInstall", official); }
    void AnswerAddonTrust(size_t addon, bool load) override { Record("AnswerAddonTrust", addon, load); }
    void SetAddonEnabled(size_t addon, bool load) override { Record("SetAddonEnabled", addon, load); }
    // The flag is written as passed, so a trailing 1 means that off was true.
    void SetAddonActive(size_t addon, bool off) override { Record("SetAddonActive", addon, off); }
    void SetAddonSetting(size_t addon, size_t setting, const launcher::EffectSetting& row) override
    {
        Record("SetAddonSetting", addon, setting);
        Rows.push_back(row);
    }
    const std::vector<launcher::EffectSetting>* AddonSettings(size_t) override { return Controls; }
    void SetAddonControl(size_t addon, size_t control, const launcher::EffectSetting& row) override
    {
        Record("SetAddonControl", addon, control);
        Rows.push_back(row);
    }
    void OpenAddonsFolder() override { Record("OpenAddonsFolder"); }
    void ShowingAddons() override { Record("ShowingAddons"); }

private:
    // The dash holds the place of an absent value, so later arguments stay in position:
    // HoverSettings for tile 1 with only a second setting, 4, gives "HoverSettings 1 - 4".
    static std::string Optional(std::optional<size_t> value) { return value ? std::to_string(*value) : "-"; }

    // Takes whatever can be streamed. The fold runs left to right, putting a space before each
    // argument, so a call without arguments is just its name and an empty string leaves a trailing
    // space. The text is copied into the line, so views passed in need not outlive the call.
    template <typename... Arguments>
    void Record(const char* name, const Arguments&... arguments)
    {
        std::ostringstream line;
        line << name;
        ((line << ' ' << arguments), ...);
        Calls.push_back(line.str());
    }
};
