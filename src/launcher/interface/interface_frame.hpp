#pragma once

// One interface frame of the launcher window or of the in-game layer, between the frame
// functions' BeginUiFrame and PresentUi: the Model is built, drawn through a Host and its rows
// go back to the caches. Drawing that throws is logged and cut short, the rows still go back
// and the ImGui frame is left balanced, so that it ends cleanly.

#include <functional>

#include "launcher/model/launcher_host.hpp"
#include "launcher/model/launcher_model.hpp"

class App;

namespace launcher {

using DrawModel = std::function<void(Model& model, Host& host)>;

void RunInterfaceFrame(App& app, bool inGame, const DrawModel& draw);

}  // namespace launcher
