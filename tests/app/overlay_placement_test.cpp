/*
 * Takes one game window's rectangle away and gives it back, to check that PlaceOverlay pauses and
 * resumes the capture while the game stays attached.
 */
#include "app/app_fixture.hpp"

namespace {

class OverlayPlacementTest : public AppTest {
protected:
    OverlayPlacementTest()
    {
        // Process 10 owns window 1000 and runs from the folder of Game A, which ties the window to
        // that game.
        desktop.processes = {{10, "/games/a/a.bin", "", "/games/a/a.bin"}};
        desktop.windows = {{1000, "A window", 10}};
        desktop.foreground = 1000;
        app.games = {{"/games/a/", "Game A", true}};
    }
};

TEST_F(OverlayPlacementTest, TheCaptureIsPausedWhileTheGameCannotBeSeenAndGoesOnWhenItCanAgain)
{
    desktop.rects[1000] = {0, 0, 640, 360};
    app.TrackGame();
    ASSERT_TRUE(app.attachedWindow);
    app.PlaceOverlay();
    EXPECT_FALSE(desktop.capturePaused);

    desktop.rects.erase(1000);  // minimised, or on another desktop
    app.PlaceOverlay();
    EXPECT_TRUE(desktop.capturePaused);
    EXPECT_TRUE(desktop.captureIdle);
    EXPECT_FALSE(app.overlayVisible);
    // The window is still listed and in front; only its rectangle is gone.
    app.TrackGame();
    EXPECT_TRUE(app.attachedWindow) << "still the game";

    desktop.rects[1000] = {0, 0, 640, 360};
    app.PlaceOverlay();
    EXPECT_FALSE(desktop.capturePaused);
}

}  // namespace
