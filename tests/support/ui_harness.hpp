#pragma once

// A headless ImGui for interface tests: one context with the kit's Inter faces in a built
// atlas, a fake clock, scripted mouse and keys, and frames run without a renderer. Tests read
// item rectangles, draw-list vertices and kit state, and assert on geometry and state rather
// than on pixels.
//
//   UiHarness ui;                                   // 1280 x 800, light theme, scale 1
//   bool clicked = false;
//   const auto draw = [&] { clicked = ui::Button("Save", {10, 10}, 40, ui::Primary); };
//   ui.Click({30, 30}, draw);                       // a frame pressed, a frame released
//   EXPECT_TRUE(clicked);
//   ui.Frame([&] { draw(); item = UiHarness::LastItem(); });
//
// Every frame draws inside one full-screen window, so ImGui::GetWindowDrawList() is the list
// that DrawList() returns afterwards. Input set between frames reaches the next frame; the
// clock advances by FrameTime each frame (ImGui::GetTime is the kit's animation clock).

#include "ui/fonts.hpp"
#include "ui/imgui_keys.hpp"
#include "ui/kit_state.hpp"
#include "ui/palette.hpp"
#include "ui/style.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <vector>

// Whether the last frame drew anything in the colour.
inline bool DrawnInColour(ImU32 colour)
{
    const ImDrawData* data = ImGui::GetDrawData();
    for (int list = 0; list < data->CmdListsCount; ++list)
        for (const ImDrawVert& vertex : data->CmdLists[list]->VtxBuffer)
            if (vertex.col == colour) return true;
    return false;
}

class UiHarness {
public:
    struct Options {
        ImVec2 Display{1280, 800};
        float Scale = 1.0f;
        bool Dark = false;
        double FrameTime = 1.0 / 60.0;
        bool LargeBoldFace = true;
        std::vector<ui::FontFace> Fallbacks;  // merged into every face
        // False for code that makes its own windows: the harness's own window would lie over
        // them and take the mouse.
        bool OwnWindow = true;
    };

    // What ImGui knows of the item submitted last, read inside a draw function.
    struct Item {
        ImGuiID Id = 0;
        ImVec2 Min{0, 0};
        ImVec2 Max{0, 0};
        bool Hovered = false;
        bool Active = false;
    };

    UiHarness() : UiHarness(Options{}) {}
    explicit UiHarness(Options options) : options_(options)
    {
        previous_ = ImGui::GetCurrentContext();
        context_ = ImGui::CreateContext();
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = options_.Display;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        ui::MapImGuiKeys(io);
        ui::Scale = options_.Scale;
        ui::SetTheme(options_.Dark);
        ui::LoadFonts(ui::InterRegularFace(), options_.Fallbacks, ui::InterSemiBoldFace(), options_.Fallbacks,
                      options_.LargeBoldFace ? ui::InterBoldFace() : ui::FontFace{});
        // No renderer: any non-null texture id will do.
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    }

    ~UiHarness()
    {
        ui::ForgetKitState(context_);
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous_ == context_ ? nullptr : previous_);
        ui::Scale = 1.0f;
        ui::SetTheme(false);
    }

    UiHarness(const UiHarness&) = delete;
    UiHarness& operator=(const UiHarness&) = delete;

    ImGuiContext* Context() const { return context_; }
    ImGuiIO& Io() { return context_->IO; }
    ui::KitState& Kit() { return ui::KitStates[context_]; }

    // Changes the interface scale between frames, rebaking the fonts as the window layer would.
    void SetScale(float scale)
    {
        ImGui::SetCurrentContext(context_);
        options_.Scale = scale;
        ui::Scale = scale;
        ui::UpdateFontBakes(scale);
    }

    void Frame(const std::function<void()>& draw)
    {
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = static_cast<float>(options_.FrameTime);
        ui::Scale = options_.Scale;
        ui::SetTheme(options_.Dark);
        ImGui::NewFrame();
        ui::ApplyTheme(ImGui::GetStyle());
        if (!options_.OwnWindow) {
            draw();
        } else {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(io.DisplaySize);
            ImGui::Begin("##harness", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
            window_ = ImGui::GetCurrentWindow();
            draw();
            ImGui::End();
        }
        ImGui::Render();
        io.MouseWheel = 0;
    }

    void Frames(int count, const std::function<void()>& draw)
    {
        for (int i = 0; i < count; ++i) Frame(draw);
    }

    // Frames until the clock has moved on by the seconds (rounded to whole frames).
    void RunFor(double seconds, const std::function<void()>& draw)
    {
        Frames(static_cast<int>(seconds / options_.FrameTime + 0.5), draw);
    }

    // The clock of the last frame.
    double Now() const { return context_->Time; }

    // Mouse and keys: held until changed, seen by the next frame.
    void MoveMouse(ImVec2 position) { Io().MousePos = position; }
    void MouseDown(int button = 0) { Io().MouseDown[button] = true; }
    void MouseUp(int button = 0) { Io().MouseDown[button] = false; }
    void KeyDown(int key) { ui::SetKeyDown(Io(), key, true); }
    void KeyUp(int key) { ui::SetKeyDown(Io(), key, false); }

    // A frame with the button down at the position, then a frame with it up.
    void Click(ImVec2 position, const std::function<void()>& draw, int button = 0)
    {
        MoveMouse(position);
        MouseDown(button);
        Frame(draw);
        MouseUp(button);
        Frame(draw);
    }

    void DoubleClick(ImVec2 position, const std::function<void()>& draw)
    {
        Click(position, draw);
        Click(position, draw);
    }

    // A frame with the key down, then a frame with it up.
    void PressKey(int key, const std::function<void()>& draw)
    {
        KeyDown(key);
        Frame(draw);
        KeyUp(key);
        Frame(draw);
    }

    // The characters arrive in one frame.
    void Type(const char* text, const std::function<void()>& draw)
    {
        Io().AddInputCharactersUTF8(text);
        Frame(draw);
    }

    static Item LastItem()
    {
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        return {g.LastItemData.ID, g.LastItemData.Rect.Min, g.LastItemData.Rect.Max, ImGui::IsItemHovered(),
                ImGui::IsItemActive()};
    }

    // The draw list of the harness window in the last frame.
    const ImDrawList& DrawList() const { return *window_->DrawList; }
    std::vector<ImDrawVert> Vertices(int first = 0) const
    {
        const ImVector<ImDrawVert>& all = DrawList().VtxBuffer;
        return std::vector<ImDrawVert>(all.begin() + std::min(first, all.Size), all.end());
    }
    // The vertices of exactly that colour.
    std::vector<ImDrawVert> VerticesOfColour(ImU32 colour) const
    {
        std::vector<ImDrawVert> found;
        for (const ImDrawVert& vertex : DrawList().VtxBuffer) {
            if (vertex.col == colour) found.push_back(vertex);
        }
        return found;
    }
    // The smallest rectangle holding the vertices; empty (min above max) for none.
    static ImRect Bounds(const std::vector<ImDrawVert>& vertices)
    {
        ImRect bounds(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
        for (const ImDrawVert& vertex : vertices) bounds.Add(vertex.pos);
        return bounds;
    }

private:
    Options options_;
    ImGuiContext* previous_ = nullptr;
    ImGuiContext* context_ = nullptr;
    ImGuiWindow* window_ = nullptr;
};
