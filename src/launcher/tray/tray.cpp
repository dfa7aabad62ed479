/*
 * Draws the effect menu for one frame, either over the game or in the caller's current window.
 * Both ways first put a context in force that carries the caller's tray state, then sync that
 * state with the model, record ImGui's stacks, apply the theme and hand a new Frame to Body.
 * Drawing runs in a try block, so an exception costs the rest of that frame's menu while the
 * stacks and the style go back to what they were. The overlay alone also deals with Escape,
 * comparing and the screenshot animation.
 */
#include "launcher/tray/tray.hpp"

#include "core/log.hpp"
#include "launcher/tray/tray_body.hpp"
#include "launcher/tray/tray_sheets.hpp"
#include "launcher/tray/tray_state.hpp"
#include "platform/key_codes.hpp"
#include "ui/animation.hpp"
#include "ui/fonts.hpp"
#include "ui/imgui_keys.hpp"
#include "ui/kit_state.hpp"
#include "ui/palette.hpp"
#include "ui/style.hpp"
#include "ui/text.hpp"

#include <imgui_internal.h>

#include <exception>
#include <string>

namespace launcher::tray {

BackdropLookup BackdropTexture = nullptr;

namespace {

using ui::BodySize;

// What the ImGui and kit stacks held when the tray began, so that an exception thrown while
// drawing can be caught at the tray's edge and the frame still ends as it began.
class FrameGuard {
public:
    FrameGuard()
        : style_(ImGui::GetStyle()),
          windows_(GImGui->CurrentWindowStack.Size),
          ids_(GImGui->CurrentWindow->IDStack.Size),
          colours_(GImGui->ColorStack.Size),
          vars_(GImGui->StyleVarStack.Size),
          disabled_(GImGui->DisabledStackSize),
          itemFlags_(GImGui->ItemFlagsStack.Size),
          fonts_(ui::CurrentKitState().FontStack.size())
    {
    }

    const ImGuiStyle& SavedStyle() const { return style_; }

    // Pops each stack down to its recorded depth. Windows go before ids, because an id stack
    // belongs to the current window and the recorded depth is that of the window the tray was
    // started in.
    void Unwind(const char* what) const
    {
        ImGuiContext& g = *GImGui;
        while (ui::CurrentKitState().FontStack.size() > fonts_) ui::PopFont();
        while (g.CurrentWindowStack.Size > windows_) {
            ImGui::ErrorCheckEndWindowRecover(nullptr);
            const ImGuiWindowFlags flags = g.CurrentWindow->Flags;
            if (flags & ImGuiWindowFlags_Popup)
                ImGui::EndPopup();
            else if (flags & ImGuiWindowFlags_ChildWindow)
                ImGui::EndChild();
            else
                ImGui::End();
        }
        while (g.DisabledStackSize > disabled_) ImGui::EndDisabled();
        while (g.ItemFlagsStack.Size > itemFlags_) ImGui::PopItemFlag();
        while (g.CurrentWindow->IDStack.Size > ids_) ImGui::PopID();
        while (g.StyleVarStack.Size > vars_) ImGui::PopStyleVar();
        while (g.ColorStack.Size > colours_) ImGui::PopStyleColor();
        // Comes after the pops, which write their own saved values into the style; this then takes
        // the theme off as well.
        ImGui::GetStyle() = style_;
        // The same fault tends to repeat every frame: say it once.
        std::string& last = Current().lastFault;
        // Just the latest message is remembered, so faults A, A, B, A give three log lines.
        if (last != what) {
            last = what;
            Log(LogError, "The effect menu could not be drawn: %s.", platform::Said(what));
        }
    }

private:
    ImGuiStyle style_;
    int windows_;
    int ids_;
    int colours_;
    int vars_;
    int disabled_;
    int itemFlags_;
    size_t fonts_;
};

bool AnyPopupOpen()
{
    return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

// A popup or an active widget, such as a text field being edited, has first claim on Escape.
// popupWasOpen holds the previous frame's answer, so a popup that this same key press has already
// closed still uses it up. Key repeat is off, so holding the key takes one step.
bool EscapeActs(const Model& model, bool modalOpen)
{
    return !modalOpen && !model.menu_closing && model.capturing_shortcut < 0 &&
           ImGui::IsKeyPressed(ui::KeyIndex(shortcut_key::Escape), false) && ImGui::GetActiveID() == 0 &&
           !AnyPopupOpen() && !Current().popupWasOpen;
}

void WithoutEffectsPill(bool compareHeld)
{
    const float s = ui::Scale;
    const float e = ui::Animate(AnimationKey("without"), compareHeld ? 1.0f : 0.0f, 0.25f, ui::Out);
    if (e <= 0.01f) return;
    const char* text = "Without effects";
    const float width = 41.6f * s + ui::MeasureText(text, BodySize, true).x;
    const float height = 41.6f * s;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pill slides down 16 units as it appears: its top is at 9.6 when e is 0, at 17.6 halfway
    // and at 25.6 when fully shown.
    const ImVec2 min((display.x - width) / 2, 25.6f * s - 16 * s * (1 - e));
    const ImVec2 max(min.x + width, min.y + height);
    ImDrawList* drawList = ImGui::GetForegroundDrawList();
    drawList->AddRectFilled(min, max, ui::WithAlpha(ui::Palette.Text, e), height / 2);
    ui::DrawTextFit(drawList, min.x, max.x, min.y + height / 2, text, ui::WithAlpha(ui::Palette.InverseText, e),
                    BodySize, true, true);
}

void FlyingScreenshot(double since)
{
    const float t = static_cast<float>(since / 0.9);
    if (t < 0 || t >= 1 || !BackdropTexture) return;
    const ImTextureID texture = BackdropTexture(2, nullptr);
    if (!texture) return;
    const float s = ui::Scale;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    float k = 1;
    ImVec2 offset(0, 0);
    float alpha = 1;
    if (t < 0.15f) {
        k = 1 - 0.08f * ui::Ease(ui::Out, t / 0.15f);
    } else {
        const float e = ui::Ease(ui::Out, (t - 0.15f) / 0.85f);
        k = 0.92f - 0.8f * e;
        offset = ImVec2(0.42f * display.x * e, -0.4f * display.y * e);
        alpha = 1 - e;
    }
    const ImVec2 centre(display.x / 2 + offset.x, display.y / 2 + offset.y);
    const ImVec2 min(centre.x - k * display.x / 2, centre.y - k * display.y / 2);
    const ImVec2 max(centre.x + k * display.x / 2, centre.y + k * display.y / 2);
    const ImU32 white = ui::WithAlpha(IM_COL32_WHITE, alpha);
    ImDrawList* drawList = ImGui::GetForegroundDrawList();
    drawList->AddImageRounded(texture, min, max, ImVec2(0, 0), ImVec2(1, 1), white, 16 * s * k);
    const float thickness = 6.4f * s * k;
    drawList->AddRect(ImVec2(min.x + thickness / 2, min.y + thickness / 2),
                      ImVec2(max.x - thickness / 2, max.y - thickness / 2), white, 16 * s * k - thickness / 2, 0,
                      thickness);
}

void Flash(double since)
{
    const float a = 1 - 2 * static_cast<float>(since);
    if (a <= 0) return;
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImGui::GetIO().DisplaySize,
                                                  ui::WithAlpha(IM_COL32_WHITE, 0.75f * a));
}

// The window's context with the tray drawn in it, asking for no page yet.
InterfaceContext TrayContext(State& tray, bool inCard)
{
    InterfaceContext context = CurrentContext();
    context.tray = &tray;
    context.inCard = inCard;
    context.pendingPage = NoPage;
    return context;
}

// Steps 6 to 13 of an overlay frame; returns whether "Hold to compare" is held.
bool DrawOverlayContent(Frame& frame)
{
    State& state = Current();
    const Model& model = *frame.model;
    ui::PushFont(BodySize, false);
    if (model.menu_closing) CloseAllPopups();
    // BeginDisabled multiplies the opacity by DisabledAlpha at the moment it is called, so this
    // has to be pushed first. The closing tray then ignores input without turning pale.
    ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.0f);
    ImGui::BeginDisabled(model.menu_closing);
    bool compareHeld = false;
    if (state.maskEditing && frame.game && !model.menu_closing) {
        InterfaceMaskEditor(frame);
    } else {
        Body(frame, Placement{}, 0, &compareHeld);
    }
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    WithoutEffectsPill(compareHeld);
    const double since = ImGui::GetTime() - state.shutterTime;
    FlyingScreenshot(since);
    Flash(since);
    ui::PopFont();
    return compareHeld;
}

// One press goes back one level: out of the mask editor, from a confirmation to the sheet it came
// from, from a sheet to the bare tray, and from there to the game.
void HandleEscape(Frame& frame)
{
    State& state = Current();
    if (state.maskEditing) {
        state.maskEditing = false;
    } else if (state.sheet == ConfirmSheetKind) {
        if (state.confirmReturn != NoSheet)
            OpenSheet(state.confirmReturn, 0);
        else
            CloseSheet();
    } else if (state.sheet != NoSheet) {
        CloseSheet();
    } else {
        frame.host->ReturnToGame();
    }
}

}  // namespace

int DrawOverlay(const Model& model, Host& host, float scale, bool modalOpen, State& tray)
{
    const ContextScope overlay(TrayContext(tray, false), scale);
    SyncState(model);
    const State& state = Current();
    // With 100 stored and 120 being chosen the ratio is 1.2, so a scale of 1.5 becomes 1.8. A
    // missing or zero stored size leaves the scale alone.
    const float ratio = model.menu_size_percent && *model.menu_size_percent > 0
                            ? static_cast<float>(state.sizePercent) / static_cast<float>(*model.menu_size_percent)
                            : 1.0f;
    // While its size is dragged the whole tray is drawn at the size being chosen.
    const ContextScope sized(CurrentContext(), scale * ratio);
    const FrameGuard guard;
    ui::ApplyTheme(ImGui::GetStyle());
    // Read before drawing, which may change the popups and the active widget, but acted on after
    // it, so that a sheet or the mask editor is not taken away halfway through the frame.
    const bool escape = EscapeActs(model, modalOpen);
    Frame frame = MakeFrame(model, host);
    bool compareHeld = false;
    try {
        compareHeld = DrawOverlayContent(frame);
        // The guard has no destructor to do this, so the successful path has to take the theme off
        // itself.
        ImGui::GetStyle() = guard.SavedStyle();
    } catch (const std::exception& error) {
        guard.Unwind(error.what());
    }
    tray.popupWasOpen = AnyPopupOpen();
    // After a fault compareHeld is still false, so the host is told that comparing has stopped.
    host.SetComparing(compareHeld);
    if (escape) HandleEscape(frame);
    return CurrentContext().pendingPage;
}

// Leaves Escape and the host's comparing to the overlay: Body is given nowhere to report a held
// compare button. The scale already in force is kept, and a fault gives a height of 0.
float DrawInCard(const Model& model, Host& host, ImVec2 corner, float width, State& tray)
{
    const ContextScope card(TrayContext(tray, true), ui::Scale);
    SyncState(model);
    const FrameGuard guard;
    ui::ApplyTheme(ImGui::GetStyle());
    Frame frame = MakeFrame(model, host);
    float height = 0;
    try {
        ui::PushFont(BodySize, false);
        height = Body(frame, Placement{corner, true}, width, nullptr);
        ui::PopFont();
        ImGui::GetStyle() = guard.SavedStyle();
    } catch (const std::exception& error) {
        guard.Unwind(error.what());
    }
    return height;
}

}  // namespace launcher::tray
