// The tray over a stand-in for the game in a real window under Xvfb, drawn by the kit's Vulkan
// renderer on lavapipe and read back: its tiles, top bar and an open Tune sheet, saved as
// tray-overlay.png in the build folder; a preset whose effect did not compile, in both themes
// over a black and a white game, saved as tray-broken-*.png; the More sheet at the least and
// the most opacity, saved as tray-opacity-*.png; and its scroll area with a heading just past its
// edge, saved as tray-more-scrolled-*.png.

#include "launcher/tray/tray_fixture.hpp"
#include "launcher/tray/tray_fields.hpp"
#include "launcher/tray/tray_sheets.hpp"
#include "support/contrast.hpp"
#include "support/kit_window.hpp"
#include "ui/style.hpp"
#include "ui/text.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace {

constexpr int Width = 1000;
constexpr int Height = 640;

// A frame of the window's context with the mouse where the test puts it, over a display of the
// window's size or less high. Lines are drawn without the font atlas, so that only text samples it
// (DrawnTexts).
void BeginFrame(KitWindow& kit, ImVec2 mouse, bool down, float displayHeight = Height)
{
    ImGui::SetCurrentContext(kit.input.Context);
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(Width, displayHeight);
    io.DeltaTime = 1.0f / 60;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
}

const ImGuiWindow* WindowNamed(const char* part)
{
    for (const ImGuiWindow* window : GImGui->Windows)
        if (window->Active && std::strstr(window->Name, part) != nullptr) return window;
    return nullptr;
}

// A line of text of the last frame: the box of its glyphs and their colour.
struct DrawnText {
    ImVec2 min{FLT_MAX, FLT_MAX};
    ImVec2 max{-FLT_MAX, -FLT_MAX};
    ImU32 colour = 0;
};

// The lines of text of the last frame, read from its draw lists: runs of triangles that sample the
// font atlas anywhere but its white pixel, in one colour and close together on one line. A line
// that its clip rectangle cuts (a scrolled list) is left out.
std::vector<DrawnText> DrawnTexts()
{
    std::vector<DrawnText> texts;
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& command : list->CmdBuffer) {
            if (command.UserCallback != nullptr) continue;
            DrawnText text;
            const auto finish = [&] {
                const ImVec4 clip = command.ClipRect;
                const bool whole = text.min.x - 1 >= clip.x && text.min.y - 1 >= clip.y && text.max.x + 1 <= clip.z &&
                                   text.max.y + 1 <= clip.w;
                if (text.colour != 0 && whole) texts.push_back(text);
                text = DrawnText();
            };
            for (unsigned i = 0; i + 3 <= command.ElemCount; i += 3) {
                const ImDrawVert* v[3];
                bool glyph = true;
                for (int k = 0; k < 3; ++k) {
                    v[k] = &list->VtxBuffer[static_cast<int>(
                        command.VtxOffset + list->IdxBuffer[static_cast<int>(command.IdxOffset + i) + k])];
                    glyph = glyph && (v[k]->uv.x != white.x || v[k]->uv.y != white.y);
                }
                if (!glyph) continue;
                ImVec2 min(FLT_MAX, FLT_MAX), max(-FLT_MAX, -FLT_MAX);
                for (const ImDrawVert* vertex : v) {
                    min = ImMin(min, vertex->pos);
                    max = ImMax(max, vertex->pos);
                }
                const float height = text.max.y - text.min.y;
                const bool sameLine =
                    text.colour == v[0]->col && min.y < text.max.y && max.y > text.min.y && min.x - text.max.x < height;
                if (!sameLine) finish();
                text.colour = v[0]->col;
                text.min = ImMin(text.min, min);
                text.max = ImMax(text.max, max);
            }
            finish();
        }
    }
    return texts;
}

// What a list of the last frame shows, each piece cut to its clip rect: the pieces of text (a
// glyph's quad, which samples the font atlas anywhere but its white pixel) and the plates (each a
// run of vertices in the panel's colour at one alpha, with their see-through fringe).
struct ShownPieces {
    std::vector<ImRect> glyphs;
    std::vector<ImRect> plates;
};

ShownPieces PiecesShown(const ImDrawList& list)
{
    const ImU32 panel = ui::Palette.Panel & ~IM_COL32_A_MASK;
    std::vector<int> plateOf(static_cast<size_t>(list.VtxBuffer.Size), -1);
    int plates = 0;
    ImU32 last = 0;
    for (int i = 0; i < list.VtxBuffer.Size; ++i) {
        const ImU32 colour = list.VtxBuffer[i].col;
        if ((colour & ~IM_COL32_A_MASK) != panel) continue;
        const bool runs = i > 0 && plateOf[static_cast<size_t>(i - 1)] >= 0 &&
                          ((colour & IM_COL32_A_MASK) == 0 || (last & IM_COL32_A_MASK) == 0 || colour == last);
        plateOf[static_cast<size_t>(i)] = runs ? plates - 1 : plates++;
        if ((colour & IM_COL32_A_MASK) != 0) last = colour;
    }
    ShownPieces shown;
    shown.plates.assign(static_cast<size_t>(plates), ImRect(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX)));
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    for (const ImDrawCmd& command : list.CmdBuffer) {
        for (unsigned i = 0; i + 3 <= command.ElemCount; i += 3) {
            ImRect triangle(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
            bool glyph = true;
            bool filled = true;
            int index = 0;
            for (int k = 0; k < 3; ++k) {
                index = static_cast<int>(command.VtxOffset +
                                         list.IdxBuffer[static_cast<int>(command.IdxOffset + i) + k]);
                const ImDrawVert& vertex = list.VtxBuffer[index];
                triangle.Add(vertex.pos);
                glyph = glyph && (vertex.uv.x != white.x || vertex.uv.y != white.y);
                filled = filled && (vertex.col & ~IM_COL32_A_MASK) == panel && (vertex.col & IM_COL32_A_MASK) != 0;
            }
            triangle.ClipWithFull(ImRect(command.ClipRect));
            if (triangle.GetWidth() <= 0 || triangle.GetHeight() <= 0) continue;
            if (glyph) shown.glyphs.push_back(triangle);
            if (filled) shown.plates[static_cast<size_t>(plateOf[static_cast<size_t>(index)])].Add(triangle);
        }
    }
    const auto hidden = [](const ImRect& rect) { return rect.GetWidth() <= 0 || rect.GetHeight() <= 0; };
    shown.plates.erase(std::remove_if(shown.plates.begin(), shown.plates.end(), hidden), shown.plates.end());
    return shown;
}

int PlatesWithoutText(const ShownPieces& shown)
{
    int bare = 0;
    for (const ImRect& plate : shown.plates) {
        const auto over = [&](const ImRect& glyph) { return glyph.Overlaps(plate); };
        if (std::none_of(shown.glyphs.begin(), shown.glyphs.end(), over)) ++bare;
    }
    return bare;
}

// Checks every line of text of the last frame against what surrounds it in the picture: the
// pixels of a ring 1 pixel outside its glyphs' quads (which the atlas pads by a pixel round each
// letter), of which at least nine in ten must give 4.5:1 (a neighbour's edge may cross the ring).
// Text fainter than a quiet line (a control that is off) is left out. Returns the number of lines
// checked.
int ExpectTextReadable(const std::vector<uint32_t>& pixels, const std::string& picture)
{
    int checked = 0;
    for (const DrawnText& text : DrawnTexts()) {
        if ((text.colour >> IM_COL32_A_SHIFT) < static_cast<ImU32>(ui::QuietLineAlpha * 255)) continue;
        const int x0 = static_cast<int>(std::floor(text.min.x)) - 1;
        const int y0 = static_cast<int>(std::floor(text.min.y)) - 1;
        const int x1 = static_cast<int>(std::ceil(text.max.x)) + 1;
        const int y1 = static_cast<int>(std::ceil(text.max.y)) + 1;
        if (x0 < 0 || y0 < 0 || x1 >= Width || y1 >= Height) continue;
        std::vector<double> ratios;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (y != y0 && y != y1 && x != x0 && x != x1) continue;
                const ImU32 ground =
                    testing_support::FromRgb(pixels[static_cast<size_t>(y) * Width + static_cast<size_t>(x)]);
                const float alpha = static_cast<float>(text.colour >> IM_COL32_A_SHIFT) / 255.0f;
                ratios.push_back(testing_support::ContrastRatio(
                    ui::LerpColor(ground, text.colour | IM_COL32_A_MASK, alpha), ground));
            }
        }
        std::sort(ratios.begin(), ratios.end());
        EXPECT_GE(ratios[ratios.size() / 10], 4.5)
            << "the text in colour 0x" << std::hex << text.colour << std::dec << " at (" << x0 << ", " << y0 << ") to ("
            << x1 << ", " << y1 << "); see " << picture;
        ++checked;
    }
    return checked;
}

// Of text drawn in the box: its most inked pixel against the ground, the box's most common colour.
double MostInkedContrast(const std::vector<uint32_t>& pixels, ImVec2 from, ImVec2 to)
{
    std::map<uint32_t, int> counts;
    for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y)
        for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x)
            ++counts[pixels[static_cast<size_t>(y) * Width + static_cast<size_t>(x)]];
    if (counts.empty()) return 0;
    const auto common = [](const auto& a, const auto& b) { return a.second < b.second; };
    const ImU32 ground = testing_support::FromRgb(std::max_element(counts.begin(), counts.end(), common)->first);
    double most = 0;
    for (const auto& [pixel, count] : counts)
        most = std::max(most, testing_support::ContrastRatio(testing_support::FromRgb(pixel), ground));
    return most;
}

class TrayWindowTest : public GlfwWindowTest {
protected:
    launcher::tray::State tray;  // over the game

    // The tray over a grey game with the sheet opened, once it has slid in and the sheet has
    // sprung open, as the window shows it.
    std::vector<uint32_t> Draw(KitWindow& kit, const launcher::Model& model, RecordingHost& host, int sheet)
    {
        int presented = 0;
        double start = -1;
        for (int frame = 0; frame < 100000 && presented < 3; ++frame) {
            glfwPollEvents();
            ui::BeginWindowFrame(kit.input);
            ui::ApplyTheme(ImGui::GetStyle());
            if (frame == 0) start = ImGui::GetTime();
            if (frame == 1) tray.sheet = sheet;
            launcher::tray::DrawOverlay(model, host, 1.0f, false, tray);
            ImGui::Render();
            if (ImGui::GetTime() - start < 2.5) continue;
            if (kit.Present({{0.35f, 0.35f, 0.35f, 1.0f}})) ++presented;
        }
        vkQueueWaitIdle(gVulkan.queue);
        EXPECT_EQ(presented, 3);
        return ReadWindow(kit.window, Width, Height);
    }

    // Draws frames over a game of that grey (0 black to 1 white) until the window has shown so many
    // of them, then reads the window and saves it as the picture; empty when it showed too few.
    static std::vector<uint32_t> PresentOverGame(KitWindow& kit, float grey, int shown,
                                                 const std::function<void()>& frame, const std::string& picture)
    {
        int presented = 0;
        for (int i = 0; i < 100 && presented < shown; ++i) {
            frame();
            if (kit.Present({{grey, grey, grey, 1.0f}})) ++presented;
        }
        vkQueueWaitIdle(gVulkan.queue);
        if (presented != shown) {
            ADD_FAILURE() << "the window showed " << presented << " of " << shown << " frames";
            return {};
        }
        std::vector<uint32_t> pixels = ReadWindow(kit.window, Width, Height);
        EXPECT_TRUE(testing_support::WriteRgbPng(picture, pixels, Width, Height));
        return pixels;
    }
};

// The looks in which the menu's text must read: either theme over the darkest and the brightest game.
struct Look {
    const char* name;
    bool dark;
    float game;  // the stand-in game's grey
};
constexpr Look Looks[] = {{"light-over-black", false, 0},
                          {"light-over-white", false, 1},
                          {"dark-over-black", true, 0},
                          {"dark-over-white", true, 1}};

TEST_F(TrayWindowTest, TheTrayOverTheGameWithATuneSheet)
{
    KitWindow kit;
    ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta tray"));

    launcher::Model model = MakeModel();
    model.effects->tiles[0].gpu_ms = 0.84f;
    model.effects->tiles[2].failed = true;
    model.menu_key = "Home";
    RecordingHost host;
    launcher::EffectSettingsList settings;
    for (const char* label : {"Strength", "Radius", "Threshold"}) {
        launcher::EffectSetting setting;
        setting.kind = 3;
        setting.label = label;
        setting.category = "Glow";
        setting.has_range = true;
        setting.max = 1;
        setting.float_values[0] = 0.6f;
        settings.settings.push_back(setting);
    }
    host.Settings = &settings;
    tray.tuneEffect = "Bloom@Bloom.fx";

    const std::vector<uint32_t> pixels = Draw(kit, model, host, launcher::tray::TuneSheetKind);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
    EXPECT_TRUE(
        testing_support::WriteRgbPng(std::string(CORVANTA_BINARY_DIR) + "/tray-overlay.png", pixels, Width, Height));
    // The panel lies at the bottom centre: its inside differs from the game, the corners of the
    // window do not.
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * Width + x)]; };
    EXPECT_EQ(at(5, 5), at(Width - 5, 5));
    EXPECT_NE(at(Width / 2, Height - 30), at(5, 5));

    kit.Close();
}

// The Tune sheet's boxes, whose numbers ImGui draws itself (a drag box, a typed box, a colour), read
// at the least opacity as the kit's own text does.
TEST_F(TrayWindowTest, TheTuneSheetsBoxesReadAtTheLeastOpacity)
{
    KitWindow kit;
    ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta tray"));
    ImGui::SetCurrentContext(kit.input.Context);
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;  // only text samples the font atlas
    launcher::Model model = MakeModel();
    model.menu_opacity = 0.2f;
    RecordingHost host;
    launcher::EffectSettingsList settings;
    for (const int kind : {4, 5, 2}) {
        launcher::EffectSetting setting;
        setting.kind = kind;
        setting.label = kind == 4 ? "Spread" : kind == 5 ? "Samples" : "Tint";
        setting.components = kind == 2 ? 3 : 1;
        setting.float_values[0] = 0.6f;
        settings.settings.push_back(setting);
    }
    host.Settings = &settings;
    tray.tuneEffect = "Bloom@Bloom.fx";

    const std::vector<uint32_t> pixels = Draw(kit, model, host, launcher::tray::TuneSheetKind);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
    const std::string picture = std::string(CORVANTA_BINARY_DIR) + "/tray-tune-boxes.png";
    EXPECT_TRUE(testing_support::WriteRgbPng(picture, pixels, Width, Height));
    EXPECT_GE(ExpectTextReadable(pixels, picture), 10);
    kit.Close();
}

// A preset naming Broken.fx, which did not compile: the top bar's warning, a tile that failed, and
// the Add sheet with the compiler's error, at the least opacity over the darkest and the brightest
// game: every line of text reads against what surrounds it.
TEST_F(TrayWindowTest, ABrokenEffectReadsInBothThemesOverAnyGame)
{
    KitWindow kit;
    ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta tray"));
    launcher::Model model = MakeModel();
    model.effects->tiles[0].gpu_ms = 0.84f;
    model.effects->tiles[2].failed = true;
    model.effects->tiles[2].did_not_compile = true;
    model.effects->problems = {
        {"Broken.fx", "Broken.fx(7, 1): error X3000: syntax error: unexpected 'identifier', expected ';'"}};
    model.games[0].broken = {
        "Broken.fx did not compile: Broken.fx(7, 1): error X3000: syntax error: "
        "unexpected 'identifier', expected ';'"};
    model.menu_key = "Home";
    model.menu_opacity = 0.2f;
    RecordingHost host;

    for (const Look& look : Looks) {
        SCOPED_TRACE(look.name);
        launcher::tray::State tray;                                                // over the game
        for (ImGuiWindow* window : GImGui->Windows) window->StateStorage.Clear();  // groups start closed
        tray.sheet = launcher::tray::AddSheetKind;
        tray.addSlot = "Broken.fx";  // its errors shown once its group is open
        model.dark_menu = look.dark;
        const auto frame = [&](ImVec2 mouse, bool down) {
            BeginFrame(kit, mouse, down);
            ui::SetTheme(look.dark);
            launcher::tray::DrawOverlay(model, host, 1.0f, false, tray);
            ImGui::Render();
        };
        const ImVec2 away(-FLT_MAX, -FLT_MAX);
        for (int i = 0; i < 150; ++i) frame(away, false);

        // Open "Did not compile": its heading follows the note that every effect is in the preset.
        const ImGuiWindow* library = WindowNamed("##library");
        ASSERT_NE(library, nullptr);
        const ImVec2 corner = library->Pos;
        const float width = library->Size.x - 8;
        float note = 0;
        BeginFrame(kit, away, false);
        note = 4 + ui::MeasureText("Every effect is in the preset.", 19.2f, false, width - 9.6f).y;
        ImGui::EndFrame();
        const ImVec2 heading(corner.x + 4 + 20, corner.y + 4 + note + launcher::tray::GridGap + 15);
        frame(heading, false);
        frame(heading, true);
        frame(heading, false);
        for (int i = 0; i < 90; ++i) frame(away, false);

        const std::string picture = std::string(CORVANTA_BINARY_DIR) + "/tray-broken-" + look.name + ".png";
        const std::vector<uint32_t> pixels =
            PresentOverGame(kit, look.game, 3, [&] { frame(away, false); }, picture);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
        EXPECT_GE(ExpectTextReadable(pixels, picture), 15);
    }
    kit.Close();
}

// The More sheet's Menu tab over the game at Opacity 20% and 100% in both themes: beside its text
// the panel lets the game through in the proportion that the Panel colour's alpha a times the
// opacity leaves, (1 - 0.2 a) to (1 - a), whatever the panel's shadow under it takes away; and
// every line of text reads over a black and a white game. The pictures are saved as
// tray-opacity-*.png in the build folder.
TEST_F(TrayWindowTest, TheOpacitySettingShowsTheGameThroughThePanel)
{
    KitWindow kit;
    ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta tray"));
    launcher::Model model = MakeModel();
    model.menu_key = "Home";
    RecordingHost host;
    for (const bool dark : {false, true}) {
        float through[2] = {};  // of the game seen beside the text at 20% and at 100%, 0 to 1
        for (const float opacity : {0.2f, 1.0f}) {
            float seen[2] = {};  // the panel's margin over a black and a white game, 0 to 1
            for (const int game : {0, 1}) {
                const std::string name = std::string(dark ? "dark-" : "light-") +
                                         std::to_string(static_cast<int>(opacity * 100)) + "-over-" +
                                         (game ? "white" : "black");
                SCOPED_TRACE(name);
                launcher::tray::State tray;
                tray.sheet = launcher::tray::MoreSheetKind;
                tray.moreTab = launcher::tray::MenuTab;
                model.dark_menu = dark;
                model.menu_opacity = opacity;
                const auto frame = [&] {
                    BeginFrame(kit, ImVec2(-FLT_MAX, -FLT_MAX), false);
                    ui::SetTheme(dark);
                    launcher::tray::DrawOverlay(model, host, 1.0f, false, tray);
                    ImGui::Render();
                };
                for (int i = 0; i < 150; ++i) frame();
                const std::string picture = std::string(CORVANTA_BINARY_DIR) + "/tray-opacity-" + name + ".png";
                const std::vector<uint32_t> pixels =
                    PresentOverGame(kit, static_cast<float>(game), 3, frame, picture);
                ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
                EXPECT_GE(ExpectTextReadable(pixels, picture), 10);

                const ImGuiWindow* panel = WindowNamed("##tray");
                ASSERT_NE(panel, nullptr);
                const size_t margin = static_cast<size_t>(panel->Pos.y + panel->Size.y / 2) * Width +
                                      static_cast<size_t>(panel->Pos.x + 8);
                seen[game] = static_cast<float>((pixels[margin] >> 8) & 0xFF) / 255.0f;
            }
            through[opacity < 1 ? 0 : 1] = seen[1] - seen[0];
        }
        const float a = static_cast<float>(ui::Palette.Panel >> IM_COL32_A_SHIFT) / 255.0f;
        EXPECT_GT(through[0], 0.5f) << "most of the game shows through at 20%";
        EXPECT_NEAR(through[1], through[0] * (1 - a) / (1 - 0.2f * a), 2.0f / 255)
            << "at 100% against 20% in the " << (dark ? "dark" : "light") << " theme";
    }
    kit.Close();
}

// The More sheet's Menu tab at 20% and 60% opacity in both themes, over displays of heights that
// move the bottom edge of its scroll area across the "Presets" heading: a plate shows only under
// text that shows, so none is left at the edge when the heading lies just past it. The picture of
// the tallest display whose area leaves the heading out is saved as tray-more-scrolled-*.png.
TEST_F(TrayWindowTest, TheMoreSheetsScrollAreaLeavesNoPlateWithoutItsText)
{
    KitWindow kit;
    ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta tray"));
    launcher::Model model = MakeModel();
    model.menu_key = "Home";
    RecordingHost host;
    for (const bool dark : {false, true}) {
        for (const float opacity : {0.2f, 0.6f}) {
            const std::string name =
                std::string(dark ? "dark-" : "light-") + std::to_string(static_cast<int>(opacity * 100));
            SCOPED_TRACE(name);
            model.dark_menu = dark;
            model.menu_opacity = opacity;
            launcher::tray::State tray;
            tray.sheet = launcher::tray::MoreSheetKind;
            tray.moreTab = launcher::tray::MenuTab;
            float displayHeight = Height;
            const auto frame = [&] {
                BeginFrame(kit, ImVec2(-FLT_MAX, -FLT_MAX), false, displayHeight);
                ui::SetTheme(dark);
                launcher::tray::DrawOverlay(model, host, 1.0f, false, tray);
                ImGui::Render();
            };
            for (int i = 0; i < 150; ++i) frame();
            // The tallest display at which no letter shows in the area's last 16 pixels, below one
            // at which the heading's did.
            float headingOut = 0;
            bool headingShown = false;
            for (displayHeight = Height; displayHeight >= Height - 60; displayHeight -= 1) {
                SCOPED_TRACE(displayHeight);
                for (int i = 0; i < 3; ++i) frame();
                const ImGuiWindow* area = WindowNamed("##more");
                ASSERT_NE(area, nullptr);
                const ShownPieces shown = PiecesShown(*area->DrawList);
                ASSERT_FALSE(shown.plates.empty()) << "the area's text has plates";
                const float edge = area->InnerClipRect.Max.y;
                EXPECT_EQ(PlatesWithoutText(shown), 0) << "with the area's bottom edge at " << edge;
                const auto atEdge = [&](const ImRect& glyph) { return glyph.Max.y > edge - 16; };
                const bool atBottom = std::any_of(shown.glyphs.begin(), shown.glyphs.end(), atEdge);
                if (headingShown && !atBottom && headingOut == 0) headingOut = displayHeight;
                headingShown = atBottom;
            }
            ASSERT_GT(headingOut, 0) << "the heading came to lie just past the area's edge";
            displayHeight = headingOut;
            for (int i = 0; i < 3; ++i) frame();
            const std::string picture = std::string(CORVANTA_BINARY_DIR) + "/tray-more-scrolled-" + name + ".png";
            ASSERT_FALSE(PresentOverGame(kit, 0, 3, frame, picture).empty());
        }
    }
    kit.Close();
}

// The line under the preset's name ("1 of 1 effect on") is the smallest text of the panel, drawn
// thin: measured as it shows, its most inked pixel against the ground around it, at the least size
// the menu is drawn at over a game, with the preset's button at rest and hovered, in both themes
// over the darkest and the brightest game.
TEST_F(TrayWindowTest, TheLineUnderThePresetsNameReadsAtTheLeastSizeHoveredOrNot)
{
    KitWindow kit;
    ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta tray"));
    launcher::Model model = MakeModel();
    model.effects->tiles = {model.effects->tiles[0]};
    model.menu_opacity = 0.2f;
    RecordingHost host;
    // The in-game menu's least scale: a small game window at the least menu size.
    constexpr float Scale = 0.75f * 0.75f;

    for (const Look& look : Looks) {
        for (const bool hovered : {false, true}) {
            SCOPED_TRACE(std::string(look.name) + (hovered ? ", hovered" : ", at rest"));
            launcher::tray::State tray;
            model.dark_menu = look.dark;
            ImVec2 mouse(-FLT_MAX, -FLT_MAX);
            const auto frame = [&] {
                BeginFrame(kit, mouse, false);
                ui::SetTheme(look.dark);
                launcher::tray::DrawOverlay(model, host, Scale, false, tray);
                ImGui::Render();
            };
            for (int i = 0; i < 150; ++i) frame();

            // The preset's button: second in the bar's one row, at the panel's bottom left.
            const ImGuiWindow* panel = WindowNamed("##tray");
            ASSERT_NE(panel, nullptr);
            const float s = Scale;
            const ImVec2 button(panel->Pos.x + 16 * s + 48 * s, panel->Pos.y + panel->Size.y - 16 * s - 48 * s);
            // Hovered near its top left corner, so that the tooltip it shows later lies clear of
            // the line, which is drawn before that.
            if (hovered) mouse = ImVec2(button.x + 12 * s, button.y + 4 * s);
            const std::string picture = std::string(CORVANTA_BINARY_DIR) + "/tray-status-" + look.name +
                                        (hovered ? "-hovered" : "") + ".png";
            const std::vector<uint32_t> pixels = PresentOverGame(kit, look.game, 2, frame, picture);
            ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
            EXPECT_EQ(GImGui->HoveredId != 0, hovered);

            // The line lies centred 35 below the button's top, between 8 from either side.
            const ImVec2 from(button.x + 8 * s, button.y + 29 * s);
            const ImVec2 to(button.x + 232 * s, button.y + 42 * s);
            EXPECT_GE(MostInkedContrast(pixels, from, to), 4.5) << "see " << picture;
        }
    }
    ui::SetTheme(false);
    kit.Close();
}

// An effect of the preset that did not compile is named with its error on the preset pill's line
// and in the Presets sheet, in the warning colour of either theme; the pictures are saved as
// tray-broken-light.png and tray-broken-dark.png in the build folder.
TEST_F(TrayWindowTest, AnEffectThatDidNotCompileIsNamedWithItsErrorInBothThemes)
{
    KitWindow kit;
    ASSERT_NO_FATAL_FAILURE(kit.Open(Width, Height, "Corvanta tray"));
    launcher::Model model = MakeModel();
    // Off, so that no tile's accent ripple shares the warning's colour.
    for (launcher::EffectEntry& tile : model.effects->tiles) {
        tile.enabled = false;
        tile.listed_off = true;
    }
    model.games[0].broken = {
        "Broken.fx did not compile: Broken.fx(7, 1): error X3000: syntax error: unexpected "
        "'identifier', expected ';'"};
    model.games[0].missing = {"Gone.fx"};
    RecordingHost host;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ui::SetTheme(dark);
        tray = launcher::tray::State();
        const std::vector<uint32_t> pixels = Draw(kit, model, host, launcher::tray::PresetsSheetKind);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(Width * Height));
        EXPECT_TRUE(testing_support::WriteRgbPng(
            std::string(CORVANTA_BINARY_DIR) + (dark ? "/tray-broken-dark.png" : "/tray-broken-light.png"), pixels,
            Width, Height));
        // The warnings' text: pixels that the glyphs cover whole are the warning colour itself.
        const ImU32 warning = ui::Palette.Warning;
        const uint32_t rgb = (warning & 0xFF) << 16 | (warning & 0xFF00) | (warning >> 16 & 0xFF);
        const auto near = [&](uint32_t pixel) {
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(static_cast<int>(pixel >> shift & 0xFF) - static_cast<int>(rgb >> shift & 0xFF)) > 8)
                    return false;
            return true;
        };
        EXPECT_GE(std::count_if(pixels.begin(), pixels.end(), near), 10);
    }
    ui::SetTheme(false);
    kit.Close();
}

}  // namespace
