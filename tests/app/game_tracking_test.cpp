#include "app/app_fixture.hpp"
#include "core/game_settings.hpp"
#include "core/log.hpp"
#include "core/temp_folder.hpp"
#include "support/test_files.hpp"

namespace {

class GameTrackingTest : public AppTest {
protected:
    GameTrackingTest()
    {
        simulatedNow = 100;
        desktop.processes = {{10, "/games/a/a.bin", "", "/games/a/a.bin"},
                             {20, "/games/b/b.bin", "", "/games/b/b.bin"},
                             {30, "/usr/bin/editor", "", "/usr/bin/editor"}};
        desktop.windows = {{1000, "A window", 10}, {2000, "B window", 20}, {3000, "Editor", 30}};
        app.games = {{"/games/a/", "Game A", true}, {"b.bin", "Game B", true}};
    }
    // One pass of tracking after the time moved on.
    void Pass(double seconds)
    {
        simulatedNow += seconds;
        app.TrackGame();
    }
};

TEST_F(GameTrackingTest, AttachesTheListedGameInFrontAndFollowsTheForeground)
{
    desktop.foreground = 3000;  // no game
    desktop.nextSerial = 1;
    Pass(0);
    // Nothing in front: the background search finds the first running game's window.
    ASSERT_TRUE(app.attachedWindow);
    EXPECT_EQ(app.attachedWindow->handle, 1000u);
    EXPECT_EQ(app.attachedWindow->title, "Game A");
    EXPECT_EQ(app.gameKey, "Game A");
    EXPECT_EQ(desktop.captured, 1000u);
    EXPECT_EQ(desktop.captureResolution, 100);
    EXPECT_EQ(app.toastText, "opens the Corvanta menu");
    EXPECT_EQ(app.toastDetail, "");  // the menu shortcut has no text before the settings are read
    EXPECT_DOUBLE_EQ(app.toastExpiry, simulatedNow + 6);
    EXPECT_EQ(app.lastRejected.handle, 3000u);

    // Another listed game comes to the front: the overlay moves to it at the next search.
    desktop.foreground = 2000;
    Pass(0.1);
    EXPECT_EQ(app.attachedWindow->handle, 1000u);
    Pass(0.5);
    ASSERT_TRUE(app.attachedWindow);
    EXPECT_EQ(app.attachedWindow->handle, 2000u);
    EXPECT_EQ(app.gameKey, "Game B");

    // The game's window closes; the background search, every 2 s, then finds A again.
    desktop.windows.erase(desktop.windows.begin() + 1);
    desktop.foreground = 3000;
    Pass(1);
    EXPECT_FALSE(app.attachedWindow);
    Pass(0.5);
    ASSERT_TRUE(app.attachedWindow);
    EXPECT_EQ(app.attachedWindow->handle, 1000u);

    // Turning the overlay off detaches at once.
    app.ToggleOverlay();
    Pass(0.1);
    EXPECT_FALSE(app.attachedWindow);
    EXPECT_FALSE(desktop.capturing);
}

TEST_F(GameTrackingTest, AFailedCaptureIsReportedOnceAndRetriedAfterTwoSeconds)
{
    desktop.foreground = 1000;
    desktop.captureFailure = "the window is gone";
    Pass(0);
    EXPECT_FALSE(app.attachedWindow);
    EXPECT_EQ(app.captureProblem, "Could not capture Game A: the window is gone");
    EXPECT_EQ(app.lastLoggedCaptureProblem, app.captureProblem);
    Pass(1);
    EXPECT_EQ(desktop.startedCaptures, 1);
    desktop.captureFailure.clear();
    Pass(1.1);
    EXPECT_EQ(desktop.startedCaptures, 2);
    ASSERT_TRUE(app.attachedWindow);
    EXPECT_EQ(app.captureProblem, "");

    // A capture that stops by itself detaches with its error and waits again.
    desktop.capturing = false;
    desktop.captureError = "The window's picture cannot be read.";
    Pass(0.1);
    EXPECT_FALSE(app.attachedWindow);
    EXPECT_EQ(app.captureProblem, "The window's picture cannot be read.");
    EXPECT_EQ(app.failedCaptureWindow, 1000u);
}

// The window whose capture failed closes and its id comes back for a window of another game,
// which is a new attach, logged as every attach is.
TEST_F(GameTrackingTest, ANewGameInTheIdOfAWindowThatFailedIsLoggedAsItAttaches)
{
    desktop.foreground = 1000;
    desktop.captureFailure = "the window is gone";
    Pass(0);
    EXPECT_FALSE(app.attachedWindow);
    desktop.captureFailure.clear();
    desktop.windows[0].processId = 20;  // the id of B's window now
    desktop.windows.erase(desktop.windows.begin() + 1);
    testing::internal::CaptureStderr();  // where every log line goes too
    Pass(2.1);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(app.attachedWindow);
    EXPECT_EQ(app.attachedWindow->handle, 1000u);
    EXPECT_EQ(app.gameKey, "Game B");
    EXPECT_NE(log.find("Attaching: window=1000, pid=20, title=Game B"), std::string::npos) << log;
    EXPECT_NE(log.find("Capturing Game B"), std::string::npos) << log;
}

// A run of a listed file whose game shows two windows that nothing tells apart: nothing is
// attached and the file is named on the Messages page, until the player picks the game's window
// or one of the two closes; a later run that cannot be told is named again.
TEST_F(GameTrackingTest, AListedFileWhoseGameCouldNotBeToldIsNamedUntilItCanBe)
{
    const TempFolder scripts;
    const std::string script = (scripts.path() / "start.sh").string();
    testing_support::WriteFile(script, "#!/bin/sh\nexec /opt/g/game \"$@\"\n");
    app.games = {{script, "Scripted", true}};
    const uint64_t later = platform::ProcessClockNow() + 1000;
    desktop.processes.push_back({40, "/opt/g/game", "", "/opt/g/game", {"/opt/g/game"}, "", 1, 40, later});
    desktop.windows.push_back({4000, "Game", 40});
    desktop.windows.push_back({4001, "What's New", 40});
    app.scriptStarts.Runs()[script].push_back(ListedRun{40, later, 40});
    desktop.foreground = 4001;
    const auto untold = [&] {
        std::vector<std::string> warnings;
        for (const LogEntry& entry : RecentMessages())
            if (entry.text.find("could not tell") != std::string::npos) warnings.push_back(entry.text);
        return warnings;
    };
    ClearRecentMessages();
    Pass(0);
    Pass(0.1);
    const std::vector<std::string> named = {"Corvanta could not tell which window of " + script +
                                            " is the game. Choose the game's window with Pick a window, or list the "
                                            "game's own program instead."};
    EXPECT_EQ(untold(), named);
    EXPECT_FALSE(app.attachedWindow);
    Pass(2);
    EXPECT_EQ(untold(), named);  // once, while it holds
    EXPECT_FALSE(app.attachedWindow);

    app.ChooseWindow(platform::Window{4000, "Game", 40});
    Pass(0.1);
    ASSERT_TRUE(app.attachedWindow);
    Pass(0.1);
    EXPECT_TRUE(untold().empty());

    app.ChooseWindow(std::nullopt);
    Pass(2.5);
    Pass(0.1);
    EXPECT_EQ(untold(), named);
    EXPECT_FALSE(app.attachedWindow);

    // The news window closes: the game's is the one left.
    desktop.windows.pop_back();
    desktop.foreground = 3000;
    Pass(2.5);
    ASSERT_TRUE(app.attachedWindow);
    EXPECT_EQ(app.attachedWindow->handle, 4000u);
    EXPECT_EQ(app.attachedWindow->title, "Scripted");
    Pass(0.1);
    EXPECT_TRUE(untold().empty());
}

// X gives a new program's window the id of a closed one (it reuses client id bases): a window
// rejected before is a new window when its process is another, or a later one of its id, and a
// restarted game is attached at the first search, not after the 2-second background search.
TEST_F(GameTrackingTest, AGameInTheIdOfARejectedWindowIsAttachedAtTheFirstSearch)
{
    desktop.windows = {{3000, "Editor", 30}};
    desktop.foreground = 3000;
    Pass(0);
    EXPECT_FALSE(app.attachedWindow);
    EXPECT_EQ(app.lastRejected.handle, 3000u);

    desktop.windows = {{3000, "B window", 20}};
    Pass(0.5);
    ASSERT_TRUE(app.attachedWindow);
    EXPECT_EQ(app.attachedWindow->title, "Game B");

    // The same process id, started again as the game.
    desktop.windows = {{3000, "Editor", 30}};
    desktop.processes[2].startTime = 5;
    Pass(0.5);
    EXPECT_FALSE(app.attachedWindow);
    Pass(1);  // the background search, which finds nothing and waits 2 s again
    EXPECT_EQ(app.lastRejected, (App::RejectedWindow{3000, 30, 5}));
    desktop.processes[2] = {30, "/games/b/b.bin", "", "/games/b/b.bin"};
    desktop.processes[2].startTime = 6;
    Pass(0.5);
    ASSERT_TRUE(app.attachedWindow);
    EXPECT_EQ(app.attachedWindow->handle, 3000u);
    EXPECT_EQ(app.attachedWindow->processId, 30u);
    EXPECT_EQ(app.gameKey, "Game B");
}

TEST_F(GameTrackingTest, DisabledGamesOnlyByChoiceAndTheFirstSeenPresetIsKept)
{
    app.games[0].Enabled = false;
    app.games[1].Enabled = false;
    desktop.foreground = 1000;
    Pass(0);
    EXPECT_FALSE(app.attachedWindow);

    // Picked by hand, a disabled game's window is attached with its own settings.
    app.runtime.preset_path = data.path() / "presets" / "Current.ini";
    app.ChooseWindow(desktop.windows[0]);
    Pass(0);
    ASSERT_TRUE(app.attachedWindow);
    EXPECT_EQ(app.attachedWindow->title, "A window");
    EXPECT_EQ(app.gameKey, "Game A");
    EXPECT_EQ(ReadGamePreset("Game A", {data.path(), data.path()}), app.runtime.preset_path);

    // Clearing the choice detaches at once.
    app.ChooseWindow(std::nullopt);
    EXPECT_FALSE(app.attachedWindow);
}

// A Windows game under Wine: its file is Wine's, its program the game's .exe.
TEST_F(GameTrackingTest, AWindowsGameUnderWineIsAttachedWithItsOwnSettings)
{
    desktop.processes.push_back({40, "/usr/lib/wine/wine64-preloader", "", "/home/u/Games/Hollow Peak/HollowPeak.exe"});
    desktop.windows.push_back({4000, "HollowPeak", 40});
    app.games.push_back({"HollowPeak.exe", "Hollow Peak", true});
    desktop.foreground = 4000;
    Pass(0);
    ASSERT_TRUE(app.attachedWindow);
    EXPECT_EQ(app.attachedWindow->handle, 4000u);
    EXPECT_EQ(app.attachedWindow->title, "Hollow Peak");
    EXPECT_EQ(app.gameKey, "Hollow Peak");
    EXPECT_EQ(app.attachedExecutable, "/home/u/Games/Hollow Peak/HollowPeak.exe");
    app.DetachGame();
    EXPECT_EQ(app.attachedExecutable, "");
}

}  // namespace
