#pragma once

// The tray: the effect menu drawn over the game and inside the launcher's game page. It reads
// the frame's Model and acts only through the Host.

#include "launcher/model/launcher_host.hpp"
#include "launcher/model/launcher_model.hpp"

#include <imgui.h>

namespace launcher::tray {

struct State;

// Over the game, for one frame, with the overlay tray's state; returns a PageRequest for the
// launcher. modalOpen (the launcher shows a sheet of its own over the game) only keeps Escape
// from the tray.
int DrawOverlay(const Model& model, Host& host, float scale, bool modalOpen, State& tray);
// Into the current ImGui window at the corner, with the card's tray state; returns the height
// used.
float DrawInCard(const Model& model, Host& host, ImVec2 corner, float width, State& tray);

// The launcher's backdrop textures: kind 0 the blurred game picture, kind 2 the last
// screenshot; 0 when there is none, the size in pixels written when asked. The launcher sets it
// when it sets up the overlay's interface; without it the tray draws no backdrop and no
// flying screenshot. Process-wide, as the backdrops it looks up are.
using BackdropLookup = ImTextureID (*)(int kind, ImVec2* size);
extern BackdropLookup BackdropTexture;

}  // namespace launcher::tray
