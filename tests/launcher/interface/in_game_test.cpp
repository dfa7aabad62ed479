// The in-game layer of one overlay frame over the real App without a device: the toast's place
// and its dismissal when the menu opens.

#include "launcher/interface/in_game.hpp"
#include "launcher/interface/interface_setup.hpp"
#include "launcher/launcher_views.hpp"
#include "launcher/launcher_fixture.hpp"
#include "support/ui_harness.hpp"

#include <gtest/gtest.h>

namespace {

class InGameTest : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        launcher::ResetOverlayMenu(app, overlay.state);
    }
    // The toast's body: the foreground list's shapes without the shadow below it.
    ImRect ToastBounds()
    {
        const ImDrawList* list = ImGui::GetForegroundDrawList();
        return UiHarness::Bounds(std::vector<ImDrawVert>(list->VtxBuffer.begin(), list->VtxBuffer.end()));
    }

    UiHarness ui;  // 1280 x 800: the in-game scale is 0.75
    launcher::UiWindow overlay{true};  // the overlay window's interface
};

TEST_F(InGameTest, AToastWithKeysEndsWhenTheMenuOpens)
{
    app.ShowToast("opens the Corvanta menu", 10, "Home");
    ui.Frame([&] { launcher::DrawOverlayUi(app, overlay); });
    EXPECT_GT(app.toastExpiry, simulatedNow);
    app.menuOpen = true;
    ui.Frame([&] { launcher::DrawOverlayUi(app, overlay); });
    EXPECT_EQ(app.toastExpiry, 0);
}

TEST_F(InGameTest, AToastRisesAtTheBottomAndMovesToTheTopWhileTheMenuIsOpen)
{
    const float scale = 0.75f;
    const float height = 44.8f * scale;
    app.ShowToast("Effects off", 10, "");
    ImRect bottom, top;
    ui.Frame([&] { launcher::DrawOverlayUi(app, overlay); });
    simulatedNow += 0.6;  // the spring has settled
    ui.Frame([&] {
        launcher::DrawOverlayUi(app, overlay);
        bottom = ToastBounds();
    });
    EXPECT_NEAR(bottom.Min.y, 800 - 48 * scale - height, 0.6);
    app.menuOpen = true;
    ui.Frame([&] {
        launcher::DrawOverlayUi(app, overlay);
        top = ToastBounds();
    });
    EXPECT_NEAR(top.Min.y, 48 * scale, 0.6);
    EXPECT_NEAR((top.Min.x + top.Max.x) / 2, 640, 1);
    // In its last 0.3 s it sinks away and fades.
    app.menuOpen = false;
    simulatedNow = app.toastExpiry - 0.15;
    ImRect fading;
    ui.Frame([&] {
        launcher::DrawOverlayUi(app, overlay);
        fading = ToastBounds();
    });
    EXPECT_GT(fading.Min.y, bottom.Min.y);
    simulatedNow += 0.2;
    ui.Frame([&] {
        launcher::DrawOverlayUi(app, overlay);
        EXPECT_EQ(ImGui::GetForegroundDrawList()->VtxBuffer.Size, 0);
    });
    simulatedNow = 100;
}

}  // namespace
