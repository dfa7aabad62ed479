/*
 * Checks how the kit's colours and sizes come about: packed colours are faded and mixed, SetTheme
 * fills ui::Palette with a light or a dark set, and ApplyTheme turns that palette and ui::Scale
 * into an ImGuiStyle. Palette and scale are global, so a test sets them first and then derives and
 * compares, and the fixture puts them back. Expected colours are literals with alpha in the top
 * byte and red in the lowest, so a changed theme colour must be changed here too.
 */
#include "ui/palette.hpp"
#include "ui/style.hpp"

#include <gtest/gtest.h>

namespace {

// The palette and scale are process-wide: each test leaves them as it found them.
class PaletteTest : public testing::Test {
protected:
    // GoogleTest also runs this after a failed assertion, so a test that stops half-way does not
    // hand the dark theme or a scale of 1.5 to the next one.
    void TearDown() override
    {
        ui::SetTheme(false);
        ui::Scale = 1.0f;
    }
};

TEST_F(PaletteTest, ColourArithmetic)
{
    struct Case {
        const char* what;
        ImU32 result;
        ImU32 expected;
    };
    // The calls run while the table is built, so the Panel rows read the light theme. At opacity
    // 0.2 its alpha of 242 becomes 48.4, which rounds to 0x30. In the row that mixes by 0.25,
    // alpha falls from 255 to 191.25 (0xBF) while blue rises to 63.75 (0x40).
    const Case cases[] = {
        {"alpha 255 x 0.1 rounds up to 26", ui::WithAlpha(0xFF0C0B0B, 0.1f), 0x1A0C0B0B},
        {"a negative factor is 0", ui::WithAlpha(0xFF0C0B0B, -1.0f), 0x000C0B0B},
        {"a factor above 1 is 1", ui::WithAlpha(0x800C0B0B, 2.0f), 0x800C0B0B},
        {"half-way rounds 127.5 up", ui::LerpColor(0x00000000, 0xFFFFFFFF, 0.5f), 0x80808080},
        {"t below 0 is 0", ui::LerpColor(0x10203040, 0xFFFFFFFF, -3.0f), 0x10203040},
        {"t above 1 is 1", ui::LerpColor(0x10203040, 0xFFFFFFFF, 3.0f), 0xFFFFFFFF},
        {"each channel on its own", ui::LerpColor(0xFF000000, 0x00FF0000, 0.25f), 0xBF400000},
        {"accent 0", ui::AccentColor(0), 0xFF6048FF},
        {"accent 7 wraps to 0", ui::AccentColor(7), 0xFF6048FF},
        {"accent 3", ui::AccentColor(3), 0xFF7ADE54},
        {"accent 6", ui::AccentColor(6), 0xFFFF5CBA},
        {"the panel over the game at full opacity is the Panel colour", ui::PanelOverGame(1), 0xF2F8F7F7},
        {"at the least opacity the slider offers, a fifth of its alpha", ui::PanelOverGame(0.2f), 0x30F8F7F7},
        {"an opacity above 1 is 1", ui::PanelOverGame(3), 0xF2F8F7F7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST_F(PaletteTest, ThemesFillEverySlot)
{
    struct Entry {
        const char* name;
        // A pointer to member names the slot, not its value, so one table can read the live
        // palette again after each switch of theme.
        ImU32 ui::PaletteColors::*colour;
        ImU32 light;
        ImU32 dark;
    };
    using P = ui::PaletteColors;
    const Entry entries[] = {
        {"Panel", &P::Panel, 0xF2F8F7F7, 0xF2161414},
        {"Surface", &P::Surface, 0xFFF8F7F7, 0xFF161414},
        {"Toast", &P::Toast, 0xFF0C0B0B, 0xFF161414},
        {"Text", &P::Text, 0xFF0C0B0B, 0xFFF5F4F4},
        {"ToastText", &P::ToastText, 0xFFFFFFFF, 0xFFF5F4F4},
        {"InverseText", &P::InverseText, 0xFFFFFFFF, 0xFF0C0B0B},
        {"PrimaryHover", &P::PrimaryHover, 0xFF2E2A2A, 0xFFD8D4D4},
        {"MutedText", &P::MutedText, 0xFF5E5656, 0xFFADA7A7},
        {"Fill", &P::Fill, 0x0E000000, 0x0FFFFFFF},
        {"FillHover", &P::FillHover, 0x1A000000, 0x1AFFFFFF},
        {"FillActive", &P::FillActive, 0x40000000, 0x40FFFFFF},
        {"Track", &P::Track, 0xFFE7E4E4, 0xFF403A3A},
        {"Danger", &P::Danger, 0xFF1F1FA9, 0xFF8585F9},
        {"Warning", &P::Warning, 0xFF084B92, 0xFF46AAFB},
        {"PanelEdge", &P::PanelEdge, 0xB2FFFFFF, 0x1CFFFFFF},
        {"ToastEdge", &P::ToastEdge, 0x00000000, 0x1CFFFFFF},
    };
    // Holds in any order of tests: the palette starts with the light values, and TearDown selects
    // them again.
    for (const Entry& e : entries) EXPECT_EQ(ui::Palette.*e.colour, e.light) << e.name << " before any theme";
    ui::SetTheme(true);
    EXPECT_TRUE(ui::Palette.DarkTheme);
    for (const Entry& e : entries) EXPECT_EQ(ui::Palette.*e.colour, e.dark) << e.name << " dark";
    // Going back matters: a slot that only the dark theme wrote would still hold its dark value
    // here.
    ui::SetTheme(false);
    EXPECT_FALSE(ui::Palette.DarkTheme);
    for (const Entry& e : entries) EXPECT_EQ(ui::Palette.*e.colour, e.light) << e.name << " light";
}

TEST_F(PaletteTest, ApplyThemeScalesSizesAndDerivesColours)
{
    // Scale and theme come before ApplyTheme, since the style is worked out from them in that
    // call: a FrameRounding of 12 is 8 x 1.5.
    ui::Scale = 1.5f;
    ui::SetTheme(true);
    ImGuiStyle style;
    // Stale values that ApplyTheme has to replace: the spacing must come out as 12, and the opaque
    // white title bar as transparent.
    style.ItemSpacing = ImVec2(99, 99);
    style.Colors[ImGuiCol_TitleBg] = ImVec4(1, 1, 1, 1);
    ui::ApplyTheme(style);

    EXPECT_FLOAT_EQ(style.FrameRounding, 12);
    EXPECT_FLOAT_EQ(style.PopupRounding, 18);
    EXPECT_FLOAT_EQ(style.ScrollbarSize, 9);
    EXPECT_FLOAT_EQ(style.GrabRounding, 6);
    EXPECT_FLOAT_EQ(style.WindowRounding, 18);
    EXPECT_FLOAT_EQ(style.ItemSpacing.x, 12);
    EXPECT_FLOAT_EQ(style.FramePadding.y, 9);
    EXPECT_FLOAT_EQ(style.DisabledAlpha, 0.45f);

    using ui::StyleColor;
    EXPECT_EQ(ui::GetStyleColor(style, StyleColor::ModalWindowDimBg), 0x78000000u) << "kept from the base";
    EXPECT_EQ(ui::GetStyleColor(style, StyleColor::Text), 0xFFF5F4F4u);
    // BaseStyle makes this background opaque, so the 0 shows that ApplyTheme overrides the base
    // here.
    EXPECT_EQ(ui::GetStyleColor(style, StyleColor::WindowBg), 0u);
    EXPECT_EQ(ui::GetStyleColor(style, StyleColor::Border), ui::WithAlpha(0xFFF5F4F4, 0.10f));
    EXPECT_EQ(ui::GetStyleColor(style, StyleColor::TextSelectedBg), 0x2EF5F4F4u);        // 255 x 0.18 = 45.9
    EXPECT_EQ(ui::GetStyleColor(style, StyleColor::ScrollbarGrabHovered), 0x6EF5F4F4u);  // 109.65
    EXPECT_EQ(ui::GetStyleColor(style, StyleColor::ButtonActive), 0x40FFFFFFu);
    EXPECT_EQ(ui::GetStyleColor(style, StyleColor::PopupBg), 0xFF161414u);
    // The slots ImGui 1.86 lacks are kept by the kit.
    EXPECT_EQ(ui::GetStyleColor(style, StyleColor::TextLink), 0xFFF5F4F4u);
    EXPECT_EQ(ui::GetStyleColor(style, StyleColor::InputTextCursor), 0xFFF5F4F4u);
    EXPECT_EQ(ui::GetStyleColor(style, StyleColor::NavCursor), 0xFFF5F4F4u);
    // Slots not named stay transparent.
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_TitleBg]), 0u);
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_ChildBg]), 0u);
}

TEST_F(PaletteTest, BaseStyleIsTheDarkBase)
{
    // The light theme is in force here, so the dark colours below show that BaseStyle does not
    // follow the palette's theme.
    ImGuiStyle style;
    ui::BaseStyle(style);
    EXPECT_FLOAT_EQ(style.FrameRounding, 6);
    EXPECT_FLOAT_EQ(style.ScrollbarSize, 8);
    EXPECT_EQ(ui::GetStyleColor(style, ui::StyleColor::WindowBg), 0xFF0C0B0Bu);
    EXPECT_EQ(ui::GetStyleColor(style, ui::StyleColor::PopupBg), 0xFC161414u);
    EXPECT_EQ(ui::GetStyleColor(style, ui::StyleColor::TextLink), 0xFFFFFFFFu);
}

}  // namespace
