/*
 * Draws one interface frame so that an exception in the views does not leave ImGui's stacks
 * unbalanced. RunInterfaceFrame builds the model and draws it in two guarded steps. Guarded notes
 * the heights of ImGui's stacks before a step and, when the step throws, logs the failure and pops
 * back to those heights. The drawing_in_game flag holds the caller's choice during both steps and
 * is cleared afterwards.
 */
#include "launcher/interface/interface_frame.hpp"

#include <exception>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/app.hpp"
#include "core/log.hpp"
#include "launcher/model/app_host.hpp"
#include "launcher/model/describe.hpp"
#include "launcher/model/launcher_state.hpp"

namespace launcher {

namespace {

// ImGui's stacks as the frame function left them before the views drew: a cut-short drawing is
// unwound back to exactly this, so that the frame function's own windows and pushes still close
// as it wrote them.
struct ImGuiStacks {
    int windows = 0;
    int ids = 0;
    int colors = 0;
    int styleVars = 0;
    int fonts = 0;
    int groups = 0;
    int itemFlags = 0;
    int disabled = 0;
};

ImGuiStacks CurrentStacks()
{
    ImGuiStacks stacks;
    ImGuiContext* context = ImGui::GetCurrentContext();
    // Outside a frame the counts stay 0; RecoverImGuiStacks makes the same test and then pops
    // nothing.
    if (context == nullptr || !context->WithinFrameScope) return stacks;
    stacks.windows = context->CurrentWindowStack.Size;
    if (context->CurrentWindow) stacks.ids = context->CurrentWindow->IDStack.Size;
    stacks.colors = context->ColorStack.Size;
    stacks.styleVars = context->StyleVarStack.Size;
    stacks.fonts = context->FontStack.Size;
    stacks.groups = context->GroupStack.Size;
    stacks.itemFlags = context->ItemFlagsStack.Size;
    stacks.disabled = context->DisabledStackSize;
    return stacks;
}

void RecoverImGuiStacks(const ImGuiStacks& saved)
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (context == nullptr || !context->WithinFrameScope) return;
    // Windows come first, since ids belong to the current window: only when the saved window is
    // current again can its id count be compared. With 2 saved and 4 open, two are closed.
    while (context->CurrentWindowStack.Size > saved.windows) {
        // Closes what is still open inside the window, such as tables and groups, before the
        // window itself is ended.
        ImGui::ErrorCheckEndWindowRecover(nullptr);
        // ImGui demands EndChild for a child window; a plain End would fail its check.
        if (context->CurrentWindow->Flags & ImGuiWindowFlags_ChildWindow)
            ImGui::EndChild();
        else
            ImGui::End();
    }
    if (context->CurrentWindow)
        while (context->CurrentWindow->IDStack.Size > saved.ids) ImGui::PopID();
    while (context->GroupStack.Size > saved.groups) ImGui::EndGroup();
    while (context->DisabledStackSize > saved.disabled) ImGui::EndDisabled();
    while (context->ItemFlagsStack.Size > saved.itemFlags) ImGui::PopItemFlag();
    while (context->ColorStack.Size > saved.colors) ImGui::PopStyleColor();
    while (context->StyleVarStack.Size > saved.styleVars) ImGui::PopStyleVar();
    while (context->FontStack.Size > saved.fonts) ImGui::PopFont();
}

// Runs one step; a failure is logged with its sentence and reported as false.
template <typename Step>
bool Guarded(const char* what, Step step)
{
    const ImGuiStacks stacks = CurrentStacks();
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        Log(LogError, "Drawing the %s failed: %s", platform::Said(what), platform::Said(error.what()));
    } catch (...) {
        Log(LogError, "Drawing the %s failed.", platform::Said(what));
    }
    // Reached only after a failure, since success returns inside the try.
    RecoverImGuiStacks(stacks);
    return false;
}

}  // namespace

void RunInterfaceFrame(App& app, bool inGame, const DrawModel& draw)
{
    LauncherState& state = TheLauncherState();
    const char* what = inGame ? "menu" : "launcher";
    state.drawing_in_game = inGame;
    std::optional<Model> model;
    // If building fails there is no model, so neither drawing nor returning caches is attempted.
    if (Guarded(what, [&] { model.emplace(DescribeLauncher(app)); })) {
        AppHost host(app);
        Guarded(what, [&] { draw(*model, host); });
        ReturnModelCaches(*model);
    }
    state.drawing_in_game = false;
}

}  // namespace launcher
