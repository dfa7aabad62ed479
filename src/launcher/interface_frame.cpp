#include "launcher/interface_frame.hpp"

#include <exception>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/app.hpp"
#include "core/log.hpp"
#include "launcher/app_host.hpp"
#include "launcher/describe.hpp"
#include "launcher/launcher_state.hpp"

namespace launcher {

namespace {

// Closes what the cut-short drawing left open (windows, id and style stacks), so that the
// frame's end finds ImGui balanced.
void RecoverImGuiFrame()
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (context == nullptr || !context->WithinFrameScope) return;
    ImGui::ErrorCheckEndFrameRecover(nullptr);
}

// Runs one step; a failure is logged with its sentence and reported as false.
template <typename Step>
bool Guarded(const char* what, Step step)
{
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        Log(LogError, "Drawing the %s failed: %s", what, error.what());
    } catch (...) {
        Log(LogError, "Drawing the %s failed.", what);
    }
    RecoverImGuiFrame();
    return false;
}

}  // namespace

void RunInterfaceFrame(App& app, bool inGame, const DrawModel& draw)
{
    LauncherState& state = TheLauncherState();
    const char* what = inGame ? "menu" : "launcher";
    state.drawing_in_game = inGame;
    std::optional<Model> model;
    if (Guarded(what, [&] { model.emplace(DescribeLauncher(app)); })) {
        AppHost host(app);
        Guarded(what, [&] { draw(*model, host); });
        ReturnModelCaches(*model);
    }
    state.drawing_in_game = false;
}

}  // namespace launcher
