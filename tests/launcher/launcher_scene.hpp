/*
 * Builds a sample launcher Model and draws the launcher's views from it inside a UiHarness, so
 * that tests can drive the interface with keys and clicks. A test changes the public model or the
 * view state, runs frames, then reads that state or the calls the RecordingHost kept. Nothing here
 * carries a Host call back into the Model, so a test makes such a change itself. Finding an item
 * takes two steps: ItemId rebuilds the id ImGui gives it, and FindItem moves the mouse until that
 * id is hovered.
 */
#pragma once

// The launcher's views drawn headless from a hand-built Model, with a recording Host: the
// window of mode 0 with its sheets, frame after frame, and helpers to find an item by its id
// path and click it.

#include "launcher/interface_state.hpp"
#include "launcher/launcher_views.hpp"
#include "platform/key_codes.hpp"
#include "platform/launcher_frame.hpp"
#include "support/recording_host.hpp"
#include "support/ui_harness.hpp"

#include <imgui_internal.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A Model with two listed games (the first running), presets, the settings and shortcut rows.
inline launcher::Model SampleModel()
{
    launcher::Model model;
    model.version = "0.7.1-beta.6";
    model.beta = true;
    model.status.kind = 1;
    model.status.title = "Running on Test Game";
    model.status.detail = "Press Home in the game to open the menu.";
    launcher::GameEntry running;
    running.executable = "corvanta_test_window";
    running.name = "Test Game";
    running.enabled = true;
    running.running = true;
    running.presets = {{"/data/presets/Test Game/Bright.ini", "Bright", "", true},
                       {"/data/presets/Soft.ini", "Soft", "All games", false}};
    running.start_preset = "/data/presets/Test Game/Bright.ini";
    running.settings = launcher::GameSettings{0, 100, false};
    // A copy, so whatever is not set below stays as in the first game, such as enabled and the
    // settings.
    launcher::GameEntry other = running;
    other.executable = "other.exe";
    other.name = "Other Game";
    other.running = false;
    other.presets = {{"/data/presets/Soft.ini", "Soft", "All games", false}};
    other.start_preset = "/data/presets/Soft.ini";
    model.games = {running, other};
    model.preset_folders = {{"/data/presets", "All games"}, {"/data/presets/Test Game", "Test Game"}};
    model.starts_with_windows = false;
    model.starts_with_windows_note = "Starts in the notification area when you sign in.";
    model.menu_size_percent = 100;
    model.can_shrink_menu = model.can_grow_menu = true;
    model.keep_effects_visible = true;
    model.check_for_updates = true;
    model.all_games_settings = launcher::GameSettings{0, 100, false};
    model.debug_info = false;
    model.show_interface_mask = false;
    model.can_download_effects = true;
    const char* actions[8] = {"Open or close the menu",
                              "Turn effects on or off",
                              "Hold to compare with the game",
                              "Screenshot",
                              "Before and after screenshot",
                              "Next preset",
                              "Previous preset",
                              "Show or hide debug info"};
    const char* keys[8] = {"Home", "Ctrl+F8", "F7", "Ctrl+F9", "Ctrl+F10", "Ctrl+PageDown", "Ctrl+PageUp", ""};
    // Tests address these rows by position: row 1 turns effects on or off with Ctrl+F8. Only row 0
    // gets the true flag, and row 7 has no keys.
    for (int i = 0; i < 8; ++i) model.shortcuts.push_back({actions[i], "What it does.", keys[i], i == 0, ""});
    model.discord = launcher::DiscordRow{true, "Showing Test Game on Discord.", 1};
    model.links = {"Open log", "Get help on Discord", "Data folder", "Screenshots", "Docs"};
    return model;
}

class LauncherScene {
public:
    explicit LauncherScene(ImVec2 display = ImVec2(1120, 740)) : ui_(Options(display))
    {
        launcher::UseInterfaceState(window_);
        // The launcher frame is shared by the whole process, so each scene starts it from its
        // defaults instead of what an earlier test left.
        platform::TheLauncherFrame() = platform::LauncherFrame();
    }

    launcher::Model model = SampleModel();
    RecordingHost host;

    UiHarness& Ui() { return ui_; }
    std::function<void()> Window()
    {
        // Captures the scene and not a copy of the Model, so a change to model shows from the next
        // frame; the scene must outlive the function.
        return [this] { launcher::DrawLauncherViews(model, host, 1, window_); };
    }
    void Frames(int count) { ui_.Frames(count, Window()); }
    // Long enough for every sheet animation to settle.
    void Settle() { ui_.RunFor(1.0, Window()); }
    void Escape() { ui_.PressKey(shortcut_key::Escape, Window()); }
    void ClickAt(ImVec2 point) { ui_.Click(point, Window()); }
    launcher::ViewState& Views()
    {
        // Selected again because launcher::Views() answers for the state chosen last, which may be
        // another scene's by now.
        launcher::UseInterfaceState(window_);
        return launcher::Views();
    }

    // The id of an item from the id path below a window ("##modal/##body" style names are
    // matched by their beginning).
    using Part = std::variant<int, std::string>;
    // Hashes each part with the result so far as the seed, beginning with the window's id, as
    // ImGui's id stack does. The window must have been drawn in an earlier frame: without a match
    // the result is 0, and among several matches the last one counts.
    static ImGuiID ItemId(const char* windowPrefix, const std::vector<Part>& path)
    {
        ImGuiWindow* window = nullptr;
        for (ImGuiWindow* candidate : ImGui::GetCurrentContext()->Windows)
            if (std::strncmp(candidate->Name, windowPrefix, std::strlen(windowPrefix)) == 0) window = candidate;
        if (window == nullptr) return 0;
        ImGuiID id = window->ID;
        for (const Part& part : path) {
            if (const int* number = std::get_if<int>(&part))
                id = ImHashData(number, sizeof(int), id);
            else
                id = ImHashStr(std::get<std::string>(part).c_str(), 0, id);
        }
        return id;
    }

    // Moves the mouse down the column until the item is hovered; its point, or none.
    std::optional<ImVec2> FindItem(const std::function<void()>& draw, ImGuiID id, float x, float fromY = 0,
                                   float toY = -1)
    {
        if (toY < 0) toY = ui_.Io().DisplaySize.y;
        // Each step draws a whole frame, because HoveredId is known only once the items have been
        // submitted. Steps of 3 pixels can pass over an item lower than that. On success the mouse
        // stays on the item.
        for (float y = fromY; y < toY; y += 3) {
            ui_.MoveMouse(ImVec2(x, y));
            ui_.Frame(draw);
            if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
        }
        return std::nullopt;
    }

private:
    launcher::InterfaceState window_;  // the launcher window's

    static UiHarness::Options Options(ImVec2 display)
    {
        UiHarness::Options options;
        options.Display = display;
        options.Dark = true;
        options.OwnWindow = false;
        return options;
    }

    // Declared last, so it is destroyed first, while the Model, the Host and the window state
    // still exist.
    UiHarness ui_;
};
