// The game page drawn headless as in a sheet: choosing a preset, naming a new one, and giving
// the game a new name, with the Host's answers recorded.

#include "launcher/launcher_sheets.hpp"
#include "launcher_scene.hpp"
#include "ui/buttons.hpp"

#include <gtest/gtest.h>

namespace {

class GamePage : public ::testing::Test {
protected:
    GamePage()
    {
        launcher::UseInterfaceState(window);
        model.games[0].running = false;  // the page then lists the presets
        ui.Frame(Page());
    }
    std::function<void()> Page()
    {
        return [this] { launcher::DrawGamePage(model, host, 0, ImVec2(20, 10), 700, false); };
    }
    // The item's point, searched down the column at x.
    std::optional<ImVec2> Locate(const std::vector<LauncherScene::Part>& path, float x)
    {
        std::vector<LauncherScene::Part> full = {model.games[0].executable};
        full.insert(full.end(), path.begin(), path.end());
        const ImGuiID id = LauncherScene::ItemId("##harness", full);
        for (float y = 10; y < 800; y += 3) {
            ui.MoveMouse(ImVec2(x, y));
            ui.Frame(Page());
            if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
        }
        return std::nullopt;
    }
    ImVec2 Find(const std::vector<LauncherScene::Part>& path, float x)
    {
        const std::optional<ImVec2> point = Locate(path, x);
        if (!point) ADD_FAILURE() << "no item at x " << x;
        return point.value_or(ImVec2(0, 0));
    }

    UiHarness ui;
    RecordingHost host;
    launcher::InterfaceState window;  // the launcher window's
    launcher::Model model = SampleModel();
    // Three columns of tiles on 700 units: the first two tiles' middles.
    const float firstTile = 20 + 100;
    const float secondTile = 20 + 227.5f + 8.8f + 100;
};

TEST_F(GamePage, ClickingAnotherPresetUsesItAndTheCurrentOneDoesNothing)
{
    const launcher::GameEntry& game = model.games[0];
    ui.Click(Find({game.presets[0].path, "preset"}, firstTile), Page());
    EXPECT_TRUE(host.Actions().empty());
    ui.Click(Find({game.presets[1].path, "preset"}, secondTile), Page());
    EXPECT_EQ(host.Actions(), std::vector<std::string>{"UsePreset 0 /data/presets/Soft.ini"});
}

TEST_F(GamePage, ANewPresetIsNamedInPlaceAndARefusalKeepsTheEntry)
{
    // The "New preset" tile is the third.
    ui.Click(Find({"##new", "new"}, 20 + 2 * (227.5f + 8.8f) + 100), Page());
    EXPECT_EQ(launcher::Views().namingMode, 1);
    EXPECT_STREQ(launcher::Views().nameText, "New preset");
    ui.Frames(2, Page());
    host.NewPresetResult = false;
    ui.Type("Sharp", Page());
    ui.PressKey(shortcut_key::Enter, Page());
    EXPECT_EQ(host.CallsOf("NewPreset"), std::vector<std::string>{"NewPreset 0 Sharp"});
    EXPECT_EQ(launcher::Views().namingMode, 1);
    EXPECT_TRUE(launcher::Views().nameErrorShown);
    host.NewPresetResult = true;
    ui.Frames(2, Page());
    ui.PressKey(shortcut_key::Enter, Page());
    EXPECT_EQ(launcher::Views().namingMode, 0);
}

TEST_F(GamePage, EscapeKeepsTheGamesNameAndLeavingTheBoxSavesIt)
{
    float remove = 0;
    ui.Frame([&] { remove = ui::ButtonWidth("Remove", ui::Quiet); });
    const float rename = 20 + 700 - 5.6f - remove - 6.4f - 20;
    const ImVec2 button = Find({"executable", "Rename"}, rename);
    ui.Click(button, Page());
    EXPECT_EQ(launcher::Views().nameEditGame, "corvanta_test_window");
    ui.Frames(2, Page());
    ui.Type("Renamed", Page());
    ui.PressKey(shortcut_key::Escape, Page());
    EXPECT_TRUE(host.CallsOf("RenameGame").empty());
    EXPECT_EQ(launcher::Views().nameEditGame, "");

    ui.Click(button, Page());
    ui.Frames(2, Page());
    ui.Type("Renamed", Page());
    ui.Click(ImVec2(5, 790), Page());
    EXPECT_EQ(host.CallsOf("RenameGame"), std::vector<std::string>{"RenameGame 0 Renamed"});
    EXPECT_EQ(launcher::Views().nameEditGame, "");
}

TEST_F(GamePage, TheNameBoxKeepsCopyAndWholeCharactersOfALongName)
{
    std::string cyrillic;
    for (int i = 0; i < 64; ++i) cyrillic += "\xD0\x96";  // 128 bytes
    launcher::StartPresetNaming(2, model.games[0], "/p/A.ini", std::string(127, 'a'), " copy");
    EXPECT_EQ(std::string(launcher::Views().nameText), std::string(122, 'a') + " copy");
    const std::string soft = model.games[0].presets[1].path;
    launcher::StartPresetNaming(3, model.games[0], soft, cyrillic);
    EXPECT_EQ(std::string(launcher::Views().nameText), cyrillic.substr(0, 126));
    ui.Frames(2, Page());
    ui.PressKey(shortcut_key::Enter, Page());
    EXPECT_EQ(host.CallsOf("RenamePreset"),
              std::vector<std::string>{"RenamePreset " + soft + " " + cyrillic.substr(0, 126)});
}

// A listed game that is not running offers to pick its window: one listed by a launcher script
// whose game cannot be told, and any while a window picked for no game runs as its own tile.
TEST_F(GamePage, AGameWhoseWindowWasNotFoundOffersPickingIt)
{
    float pick = 0;
    ui.Frame([&] { pick = ui::ButtonWidth("Pick its window", ui::Quiet); });
    const float x = 20 + 700 - 6.4f - pick / 2;
    EXPECT_FALSE(Locate({"launcher", "Pick its window"}, x));
    model.games[0].unknown_launcher = true;
    ui.Click(Find({"launcher", "Pick its window"}, x), Page());
    EXPECT_EQ(host.Actions(), std::vector<std::string>{"PickWindowFor 0"});

    host.Calls.clear();
    model.games[0].unknown_launcher = false;
    launcher::GameEntry unlisted;
    unlisted.executable = "/opt/g/game";
    unlisted.unlisted = unlisted.running = unlisted.enabled = true;
    model.games.push_back(unlisted);
    ui.Click(Find({"launcher", "Pick its window"}, x), Page());
    EXPECT_EQ(host.Actions(), std::vector<std::string>{"PickWindowFor 0"});
}

}  // namespace
