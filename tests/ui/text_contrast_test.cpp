// Every text colour of the palette against what it is drawn on, in both themes: at least 4.5:1
// (3:1 for large text), the contrast ratio of the relative luminances of sRGB colours. Grounds
// are composed from the palette as the renderer blends them (8-bit, in sRGB values), the panel
// over the game both over black and over white at the least, a middle and the most opacity,
// since the game shows through it, with the plate that the kit puts behind the panel's inks
// there. The text of a control that is off (faded, or in FillActive) is left out, as WCAG leaves
// inactive controls out.

#include "support/contrast.hpp"
#include "ui/ink_backing.hpp"
#include "ui/palette.hpp"
#include "ui/tile_face.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The launcher window's own background, the same in both themes.
constexpr ImU32 LauncherWindow = 0xFF0C0B0B;
constexpr ImU32 Black = 0xFF000000;
constexpr ImU32 White = 0xFFFFFFFF;

// The colour on screen when the colour is drawn over the opaque one.
ImU32 Over(ImU32 top, ImU32 under)
{
    return ui::LerpColor(under | IM_COL32_A_MASK, top | IM_COL32_A_MASK,
                         static_cast<float>(top >> IM_COL32_A_SHIFT) / 255.0f);
}

// Of the text colour (which may be see-through) drawn on the opaque ground.
double Contrast(ImU32 text, ImU32 ground)
{
    return testing_support::ContrastRatio(Over(text, ground), ground);
}

using Grounds = std::vector<ImU32>;

Grounds Join(Grounds a, const Grounds& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Grounds Covered(const Grounds& grounds, ImU32 fill)
{
    Grounds covered;
    for (ImU32 ground : grounds) covered.push_back(Over(fill, ground));
    return covered;
}

// Where the tray's panel lies: over the darkest and the brightest game at the opacities the More
// sheet offers, or inside the launcher window.
struct PanelCase {
    const char* where;
    float opacity;  // over the game; 0 in the launcher window
    ImU32 below;
};
const PanelCase PanelCases[] = {
    {"at 20% over black", 0.2f, Black},
    {"at 20% over white", 0.2f, White},
    {"at 60% over black", 0.6f, Black},
    {"at 60% over white", 0.6f, White},
    {"at 100% over black", 1.0f, Black},
    {"at 100% over white", 1.0f, White},
    {"in the launcher window", 0, LauncherWindow},
};
const PanelCase* Panel = &PanelCases[0];

ImU32 PanelFill()
{
    return Panel->opacity > 0 ? ui::PanelOverGame(Panel->opacity) : ui::Palette.Panel;
}

Grounds TrayPanels()
{
    return {Over(PanelFill(), Panel->below)};
}

// Panels, and the opaque surface of sheets, popups and tooltips.
Grounds Panels()
{
    return Join(TrayPanels(), {ui::Palette.Surface});
}

Grounds Fields()
{
    return Covered(Panels(), ui::Palette.Fill);
}

Grounds HoveredFields()
{
    return Covered(Panels(), ui::Palette.FillHover);
}

Grounds PanelsAndFields()
{
    return Join(Panels(), Fields());
}

Grounds Everywhere()
{
    return Join(PanelsAndFields(), HoveredFields());
}

Grounds AnyField()
{
    return Join(Fields(), HoveredFields());
}

// Primary buttons, the current choice and preset, key caps.
Grounds PrimaryFills()
{
    return {ui::Palette.Text, ui::Palette.PrimaryHover};
}

// The toast, its key pill and the Undo pill's button.
Grounds Toasts()
{
    return {ui::Palette.Toast, Over(ui::WithAlpha(ui::Palette.ToastText, 0.18f), ui::Palette.Toast),
            ui::LerpColor(ui::Palette.Toast, ui::Palette.ToastText, 0.3f)};
}

// A tile that is on: the effect's accent fills it.
Grounds Accents()
{
    Grounds accents;
    for (uint64_t i = 0; i < 7; ++i) accents.push_back(ui::AccentColor(i));
    return accents;
}

// A tile that is on while the effects are off: its accent greyed over the tile's fill.
Grounds GreyedTiles()
{
    Grounds tiles;
    for (ImU32 accent : Accents()) {
        const Grounds greyed = Covered(Covered(TrayPanels(), ui::Palette.Fill), ui::RippleColor(accent, 1));
        tiles.insert(tiles.end(), greyed.begin(), greyed.end());
    }
    return tiles;
}

struct Pair {
    const char* what;
    ImU32 (*text)();
    Grounds (*grounds)();
    bool large;  // at least 18 pt, or 14 pt bold: a page title
};

// clang-format off
const Pair Pairs[] = {
    {"text", [] { return ui::Palette.Text; }, Everywhere, false},
    {"secondary text and hints", [] { return ui::Palette.MutedText; }, Everywhere, false},
    {"errors", [] { return ui::Palette.Danger; }, Everywhere, false},
    {"warnings (never on a hovered field)", [] { return ui::Palette.Warning; }, PanelsAndFields, false},
    {"a card's or a preset's second line", [] { return ui::WithAlpha(ui::Palette.Text, ui::QuietLineAlpha); }, AnyField, false},
    {"text on a filled button", [] { return ui::Palette.InverseText; }, PrimaryFills, false},
    {"an empty key cap", [] { return ui::WithAlpha(ui::Palette.InverseText, ui::QuietLineAlpha); }, PrimaryFills, false},
    {"toasts and the Undo pill", [] { return ui::Palette.ToastText; }, Toasts, false},
    {"a tile's name on its accent", [] { return ui::TileInk; }, Accents, false},
    {"a tile's time on its accent", [] { return ui::TileQuietInk; }, Accents, false},
    {"a tile's words with the effects off", [] { return ui::Palette.Text; }, GreyedTiles, false},
    {"a game's name over its page", [] { return ui::Palette.Text; }, Panels, true},
};
// clang-format on

std::string Hex(ImU32 colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return text;
}

TEST(ContrastMeasure, GivesTheKnownRatios)
{
    EXPECT_NEAR(Contrast(Black, White), 21.0, 1e-9);
    EXPECT_NEAR(Contrast(IM_COL32(0x77, 0x77, 0x77, 255), White), 4.48, 0.01);
    EXPECT_NEAR(Contrast(IM_COL32(0, 0, 0, 128), White), Contrast(IM_COL32(127, 127, 127, 255), White), 1e-9)
        << "a see-through text is measured as it shows";
}

class TextContrast : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { ui::SetTheme(GetParam()); }
    void TearDown() override { ui::SetTheme(false); }
};

TEST_P(TextContrast, EveryTextIsReadableOnWhatItIsDrawnOn)
{
    for (const PanelCase& panel : PanelCases) {
        Panel = &panel;
        const ui::SeeThroughScope seeThrough(panel.opacity > 0 ? (PanelFill() >> IM_COL32_A_SHIFT) / 255.0f : 1.0f);
        for (const Pair& pair : Pairs) {
            const double least = pair.large ? 3.0 : 4.5;
            const ImU32 text = pair.text();
            for (ImU32 under : pair.grounds()) {
                // The plate, if the text gets one, is drawn over whatever the text lies on.
                const ImU32 ground = Over(ui::PlateColor(text), under);
                EXPECT_GE(Contrast(text, ground), least)
                    << pair.what << " with the panel " << panel.where << ": " << Hex(text) << " at alpha "
                    << (text >> IM_COL32_A_SHIFT) << " on " << Hex(ground);
            }
        }
    }
}

// Text on a filled button, a tile's accent or a toast brings its own ground: a plate of the panel's
// colour there would wash it out.
TEST_P(TextContrast, OnlyThePanelsInksGetAPlate)
{
    const ui::SeeThroughScope seeThrough(0.2f);
    // A tile's name passing from the muted ink to the main one keeps its plate all the way.
    for (ImU32 ink : {ui::Palette.Text, ui::Palette.MutedText, ui::Palette.Danger, ui::Palette.Warning,
                      ui::WithAlpha(ui::Palette.Text, ui::QuietLineAlpha),
                      ui::LerpColor(ui::Palette.MutedText, ui::Palette.Text, 0.3f),
                      ui::LerpColor(ui::Palette.Danger, ui::Palette.Text, 0.7f)})
        EXPECT_NE(ui::PlateColor(ink), 0u) << Hex(ink);
    for (ImU32 ink : {ui::Palette.InverseText, ui::TileInk, ui::TileQuietInk, ui::AccentColor(2),
                      ui::LerpColor(ui::Palette.InverseText, ui::Palette.Text, 0.5f)})
        EXPECT_EQ(ui::PlateColor(ink), 0u) << Hex(ink);
    const ui::SeeThroughScope opaque(ui::LeastInkGround);
    EXPECT_EQ(ui::PlateColor(ui::Palette.Text), 0u) << "a panel that covers enough of the game needs no plates";
}

INSTANTIATE_TEST_SUITE_P(Themes, TextContrast, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& theme) { return theme.param ? "Dark" : "Light"; });

}  // namespace
