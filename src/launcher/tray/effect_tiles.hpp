#pragma once

// The grid of tiles: picture add-ons, the running preset's effects and the add tile, with
// their entrance, drag to reorder, the on/off dot and each effect's menu.

#include "launcher/tray/tray_body.hpp"
#include "ui/tile_face.hpp"

#include <imgui.h>

#include <string>
#include <vector>

namespace launcher::tray {

struct TileDraw {
    ImDrawList* drawList = nullptr;
    ImVec2 min{0, 0};
    ImVec2 max{0, 0};
    ui::TileFace face;
    float scale = 1;
    float rotation = 0;
    float alpha = 1;
    float selected = 0;
    float drag = 0;
};

void DrawTiles(Frame& frame, ImVec2 corner, const std::vector<TileItem>& tiles, const std::vector<TileItem>& drawn,
               const std::vector<unsigned>& addons, int columns, float columnWidth, float tileHeight);
void CommitTileDrag(Frame& frame, const std::vector<TileItem>& tiles, const std::vector<TileItem>& drawn,
                    const std::string& name);
void DrawTile(const TileDraw& tile);
void EffectMenu(Frame& frame, const std::vector<TileItem>& tiles, const TileItem& tile);

}  // namespace launcher::tray
