/*
 * Computes the scale of the in-game interface and draws two of its parts, the mask picture and the
 * toast. What must last between frames is kept in InterfaceState: the mask's texture with its
 * generation, and the toast's text, expiry and start. Comparing these with the present values
 * shows when a texture must be replaced or an animation restarted.
 */
#include "launcher/interface/in_game.hpp"

#include "app/app.hpp"
#include "effects/builtin/uimask_pass.hpp"
#include "launcher/interface/interface_setup.hpp"
#include "launcher/launcher_views.hpp"
#include "launcher/pictures/game_pictures.hpp"
#include "launcher/view_text.hpp"
#include "ui/animation.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#include <algorithm>
#include <cmath>

namespace launcher {

float InGameScale(float contentScale, ImVec2 displaySize, float menuScale)
{
    const float c = std::max(contentScale, 1e-6f);
    const float w = displaySize.x / c;
    const float h = displaySize.y / c;
    if (w <= 0 || h <= 0) return 0;
    // A 2560 x 1440 display with content scale 1 gives min(5.2, 1.33) = 1.33. With 3840 x 2160 at
    // 1.5 the height counts as 1440, and 1.5 * 1.33 gives 2. The menu size multiplies after the
    // lower limit, so it can bring the result below it.
    return c * std::max(0.75f, std::min(w / 492, h / 1080)) * menuScale;
}

float InGameUiScale(App& app, const UiWindow& overlay, ImVec2 displaySize)
{
    return InGameScale(overlay.contentScale, displaySize, app.settings.MenuScale);
}

void DrawMaskPicture(App& app, InterfaceState& state)
{
    ui::InterfaceRenderer* renderer = CurrentPictures().renderer;
    int32_t generation = -1;
    const GpuImage* preview = app.maskPreview && app.attachedWindow ? uimask::MaskPreview(generation) : nullptr;
    // The old texture goes first, when the preview ended or its generation changed; the zero
    // handle left behind makes the code below add the new one.
    if (state.maskTexture != 0 && (preview == nullptr || generation != state.maskGeneration)) {
        if (renderer != nullptr) renderer->RemoveTexture(state.maskTexture);
        state.maskTexture = 0;
    }
    if (preview == nullptr || renderer == nullptr) return;
    if (state.maskTexture == 0) {
        state.maskTexture = renderer->AddTexture(preview->sampledView);
        state.maskGeneration = generation;
    }
    if (state.maskTexture != 0)
        ImGui::GetBackgroundDrawList()->AddImage(state.maskTexture, ImVec2(0, 0), ImGui::GetIO().DisplaySize);
}

void DrawToast(App& app, InterfaceState& shown)
{
    const double now = app.Now();
    if (app.toastText.empty() || app.toastExpiry <= now) return;
    ui::SetTheme(app.settings.DarkMenu);
    // The same text with a new expiry also counts as a new toast and restarts the entrance.
    if (app.toastExpiry != shown.toastExpiry || app.toastText != shown.toastText) {
        shown.toastExpiry = app.toastExpiry;
        shown.toastText = app.toastText;
        shown.toastStart = now;
    }
    const float S = ui::Scale;
    const float in = ui::Ease(ui::Spring, static_cast<float>(std::clamp((now - shown.toastStart) * 2, 0.0, 1.0)));
    // Stays 0 until 0.3 before the expiry, then rises to 1: with 0.15 left it is 0.5.
    const float out = 1 - static_cast<float>(std::clamp((app.toastExpiry - now) / 0.3, 0.0, 1.0));
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const std::string& key = app.toastDetail;
    const float pad = 9.6f * S, side = 20.8f * S, height = 44.8f * S;
    const float pill = key.empty() ? 0 : std::max(30.4f * S, 19.2f * S + TextWidth(key, 17.28f, true));
    const float available = display.x * 0.8f - 2 * side - (pill > 0 ? pill + pad : 0);
    const float textWidth = std::min(std::max(120 * S, available), TextWidth(app.toastText, 19.2f, true));
    // With a pill, both outer margins shrink from 20.8 S to 12.8 S: the pill starts 8 S further
    // left, and the width gives up the same 8 S on the right.
    const float width = 2 * side + (pill > 0 ? pill + pad - 8 * S : 0) + textWidth;
    const float x = std::round((display.x - width) / 2);
    const bool top = app.menuOpen;
    const float y = top ? 48 * S : display.y - 48 * S - height;
    const float centre = y + height / 2;

    ImDrawList* drawList = ImGui::GetForegroundDrawList();
    // Marks where the toast's vertices begin, so the transform at the end leaves earlier
    // foreground drawings alone.
    const int first = drawList->VtxBuffer.Size;
    drawList->AddRectFilled(ImVec2(x, y + 6.4f * S), ImVec2(x + width, y + height + 6.4f * S), 0x28000000, height / 2);
    drawList->AddRectFilled(ImVec2(x, y), ImVec2(x + width, y + height), ui::Palette.Toast, height / 2);
    drawList->AddRect(ImVec2(x + 0.5f, y + 0.5f), ImVec2(x + width - 0.5f, y + height - 0.5f), ui::Palette.ToastEdge,
                      height / 2, 0, 1);
    float textX = x + side;
    if (pill > 0) {
        const ImVec2 min(x + side - 8 * S, centre - 14.4f * S);
        drawList->AddRectFilled(min, ImVec2(min.x + pill, centre + 14.4f * S),
                                ui::WithAlpha(ui::Palette.ToastText, 0.18f), 9.6f * S);
        ui::DrawTextFit(drawList, min.x, min.x + pill, centre, key, ui::Palette.ToastText, 17.28f, true, true);
        textX += pill + pad;
    }
    ui::DrawTextFit(drawList, textX, textX + textWidth + 1, centre, app.toastText, ui::Palette.ToastText, 19.2f, true,
                    false);
    const float direction = top ? -1.0f : 1.0f;
    // At in = 0 the toast has 0.8 of its size, sits 24 S off its place and is fully transparent.
    // The opacity caps in at 1, as an eased value may pass it.
    ui::TransformVertices(drawList, first, ImVec2(x + width / 2, centre), 0.8f + 0.2f * in, 0,
                          ImVec2(0, direction * (24 * S * (1 - in) + 9.6f * S * out)), (1 - out) * std::min(1.0f, in));
}

void ResetOverlayMenu(App& app, InterfaceState& overlay)
{
    app.menuClosing = false;
    ResetViewState(overlay);
}

}  // namespace launcher
