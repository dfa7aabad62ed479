/*
 * Keeps per-context kit state in a map, whose references survive other contexts' insertions and
 * erasures.
 */
#include "ui/kit_state.hpp"

namespace ui {

std::map<ImGuiContext*, KitState> KitStates;

KitState& CurrentKitState()
{
    return KitStates[ImGui::GetCurrentContext()];
}

void ForgetKitState(ImGuiContext* context)
{
    KitStates.erase(context);
}

}  // namespace ui
