#pragma once

// A headless tray: a harness with a fake clock of 1/8 s frames, a hand-built Model of a running
// game with three effects, a recording Host, and the geometry of the overlay panel's tiles as
// the body lays them out.

#include "launcher/tray/top_bar.hpp"
#include "launcher/tray/tray.hpp"
#include "launcher/tray/tray_body.hpp"
#include "launcher/tray/tray_state.hpp"
#include "support/recording_host.hpp"
#include "support/ui_harness.hpp"
#include "ui/tile_face.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

inline launcher::EffectEntry MakeTile(const std::string& name, bool enabled)
{
    launcher::EffectEntry tile;
    tile.id = name + "@" + name + ".fx";
    tile.name = name;
    tile.file = name + ".fx";
    tile.enabled = enabled;
    tile.listed_off = !enabled;
    return tile;
}

// A running game with presets A, B, C (B current) and the effects Bloom (on), Invert (on) and
// Vignette (off) in the preset.
inline launcher::Model MakeModel()
{
    launcher::Model model;
    launcher::GameEntry game;
    game.executable = "game";
    game.name = "Game";
    game.enabled = game.running = true;
    for (const char* name : {"A", "B", "C"}) {
        game.presets.push_back({std::string("/p/") + name + ".ini", name, "", std::string(name) == "B"});
    }
    game.start_preset = "/p/B.ini";
    game.settings = launcher::GameSettings{0, 100, false};
    model.games.push_back(game);
    launcher::EffectList effects;
    effects.effects_on = true;
    effects.tiles = {MakeTile("Bloom", true), MakeTile("Invert", true), MakeTile("Vignette", false)};
    model.effects = effects;
    model.menu_size_percent = 100;
    model.can_make_presets = true;
    model.can_reload_effects = true;
    return model;
}

// Where the overlay panel's regular tiles lie as the body lays them out with the top bar in one
// row at the bottom: from the panel's rectangle, the interface scale and the number of cells
// (add-on tiles, effect tiles and the add tile). Positions are pixels; the tile face's own
// measures need ui::Scale set to the scale.
struct TileGrid {
    ImRect panel;
    float scale = 1;
    size_t cells = 1;

    int Columns() const
    {
        const float content = panel.GetWidth() / scale - 2 * launcher::tray::PanelMargin;
        return std::max(1, static_cast<int>((content + launcher::tray::TileGap) / (121.6f + launcher::tray::TileGap)));
    }
    ImVec2 CellSize() const
    {
        const float content = panel.GetWidth() / scale - 2 * launcher::tray::PanelMargin;
        const float columns = static_cast<float>(Columns());
        return ImVec2(scale * (content - launcher::tray::TileGap * (columns - 1)) / columns, scale * 73.6f);
    }
    ImVec2 Corner() const
    {
        const size_t columns = static_cast<size_t>(Columns());
        const size_t rows = (cells + columns - 1) / columns;
        const float grid = static_cast<float>(rows) * 73.6f + static_cast<float>(rows - 1) * launcher::tray::TileGap;
        return ImVec2(panel.Min.x + scale * launcher::tray::PanelMargin,
                      panel.Max.y - scale * (launcher::tray::PanelMargin + launcher::tray::BarRow + 12.8f + grid));
    }
    // Cell i of the grid (add-on tiles first, then the effects in drawn order, then the add tile).
    ImVec2 CellCentre(int i) const
    {
        const ImVec2 size = CellSize();
        const ImVec2 corner = Corner();
        const float gap = scale * launcher::tray::TileGap;
        return ImVec2(corner.x + static_cast<float>(i % Columns()) * (size.x + gap) + size.x / 2,
                      corner.y + static_cast<float>(i / Columns()) * (size.y + gap) + size.y / 2);
    }
    ImVec2 DotCentre(int i) const
    {
        const ImVec2 centre = CellCentre(i);
        const ImVec2 size = CellSize();
        const ImVec2 min(centre.x - size.x / 2, centre.y - size.y / 2);
        return ui::TileDotCentre(min, min.x + size.x, false);
    }
};

class TrayTest : public ::testing::Test {
protected:
    static UiHarness::Options Eighths()
    {
        UiHarness::Options options;
        options.FrameTime = 0.125;
        return options;
    }

    TrayTest() : ui(Eighths()) { launcher::CurrentContext().tray = &States[0]; }

    launcher::tray::State& Overlay() { return States[0]; }

    // The entry points with the test's own tray states.
    int DrawOverlay(const launcher::Model& model, launcher::Host& host, float scale, bool modalOpen)
    {
        return launcher::tray::DrawOverlay(model, host, scale, modalOpen, States[0]);
    }
    float DrawInCard(const launcher::Model& model, launcher::Host& host, ImVec2 corner, float width)
    {
        return launcher::tray::DrawInCard(model, host, corner, width, States[1]);
    }

    // One overlay frame; keeps the page request.
    std::function<void()> Draw()
    {
        return [this] { page = DrawOverlay(model, host, 1.0f, modalOpen); };
    }
    void Frame() { ui.Frame(Draw()); }
    void Settle(double seconds = 2.0) { ui.RunFor(seconds, Draw()); }

    ImRect Panel() const
    {
        ImGuiWindow* window = ImGui::FindWindowByName("##tray");
        return ImRect(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y));
    }
    // The tile grid of the panel with regular tiles in the 960-wide free panel.
    TileGrid Tiles() const
    {
        size_t count = 1;
        for (const launcher::EffectEntry& tile : model.effects->tiles) count += tile.enabled || tile.listed_off;
        if (model.addons) {
            for (const launcher::AddonEntry& addon : *model.addons) count += addon.is_picture_running;
        }
        return TileGrid{Panel(), 1, count};
    }
    ImVec2 CellCentre(int i) const { return Tiles().CellCentre(i); }
    ImVec2 DotCentre(int i) const { return Tiles().DotCentre(i); }

    void Click(ImVec2 at, int button = 0) { ui.Click(at, Draw(), button); }

    // Presses at from, moves in steps to to, and releases there.
    void Drag(ImVec2 from, ImVec2 to, int steps = 4)
    {
        ui.MoveMouse(from);
        ui.MouseDown();
        Frame();
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            ui.MoveMouse(ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
            Frame();
        }
        ui.MouseUp();
        Frame();
    }

    UiHarness ui;
    launcher::tray::State States[2];  // over the game, in the card
    launcher::Model model = MakeModel();
    RecordingHost host;
    bool modalOpen = false;
    int page = 0;
};
