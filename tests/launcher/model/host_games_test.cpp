// Host operations on the game list, and the names that games' folders and sections get.

#include "app/preset_folders.hpp"
#include "core/log.hpp"
#include "launcher/launcher_fixture.hpp"
#include "launcher/pictures/game_pictures.hpp"
#include "platform/pictures.hpp"

namespace {

class HostGamesTest : public LauncherTest {
protected:
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const GameEntry& game : app.games) names.push_back(game.Name);
        return names;
    }
};

TEST_F(HostGamesTest, WindowTitlesGiveOneSafeFolderName)
{
    const char* titles[] = {"",
                            ".",
                            "..",
                            "../..",
                            "/etc/passwd",
                            "..\\..\\Windows",
                            "C:\\Games",
                            "a/../b",
                            "\\\\server\\share",
                            " . ",
                            "...",
                            "con",
                            "Game\n",
                            "\xE6\x97\xA5\xE6\x9C\xAC"};
    for (const char* title : titles) {
        const std::string key = SanitizeName(title);
        EXPECT_FALSE(key.empty()) << title;
        EXPECT_NE(key, ".") << title;
        EXPECT_NE(key, "..") << title;
        EXPECT_EQ(key.find_first_of("/\\:"), std::string::npos) << title;
        EXPECT_FALSE(std::filesystem::path(key).is_absolute()) << title;
        const std::filesystem::path folder = (app.folders.presetsRoot / key).lexically_normal();
        EXPECT_EQ(folder.parent_path(), app.folders.presetsRoot.lexically_normal()) << title;
    }

    // A game added from such a window lands in its own folder below the presets.
    desktop.windows = {{5, "../..", 50}};
    desktop.processes = {{50, "/games/odd.exe", "", "/games/odd.exe"}};
    host.StartPicking(true);
    Frame();
    host.PickWindow(0);
    ASSERT_EQ(app.games.size(), 1u);
    EXPECT_EQ(launcher::GameFolder(app, GameFolderName(app.games[0].Name)).parent_path(), app.folders.presetsRoot);
}

// A picked window whose program cannot be read is not said to have closed while it is open.
TEST_F(HostGamesTest, AddingAWindowWhoseProgramCannotBeReadSaysSo)
{
    desktop.windows = {{5, "Tunnel Runner", 50}};
    desktop.processes = {{50, "wine64-preloader", "", ""}};  // under Wine, its program not known
    const auto warnings = [] {
        std::vector<std::string> texts;
        for (const LogEntry& entry : RecentMessages()) texts.push_back(entry.text);
        return texts;
    };
    ClearRecentMessages();
    host.StartPicking(true);
    Frame();
    host.PickWindow(0);
    EXPECT_TRUE(app.games.empty());
    EXPECT_EQ(warnings(), std::vector<std::string>{"Corvanta could not read which program shows Tunnel Runner, so it "
                                                   "was not added. Add the game with Choose a file instead."});

    ClearRecentMessages();
    host.StartPicking(true);
    Frame();
    desktop.windows.clear();
    host.PickWindow(0);
    EXPECT_EQ(warnings(), std::vector<std::string>{"Tunnel Runner has closed."});
}

// A window picked for a listed game is shown as that game whatever its process is known as (here
// that of a script whose game cannot be told): one tile, the game's, running with its settings,
// and none of its own; the game's next window, picked in place of the one that closed, too. Picked
// for no game, a window keeps a tile of its own, in the player's words.
TEST_F(HostGamesTest, AWindowPickedForAListedGameIsThatGamesOneTile)
{
    const std::string script = (data.path() / "start.sh").string();
    WriteFileAtomically(script, "#!/bin/sh\nexec \"$GAME_PROGRAM\" \"$@\"\n");
    app.games = {{script, "Scripted", true}, {"/opt/tools/tool", "Tool", false}};
    desktop.processes = {{40, "/opt/g/game", "", "/opt/g/game"},
                         {41, "/opt/g/game", "", "/opt/g/game"},
                         {50, "/opt/tools/tool", "", "/opt/tools/tool"}};
    desktop.windows = {{4000, "Game", 40}, {5000, "Tool window", 50}};
    WriteFrameRateLimit("Scripted", 45, app.folders.settings);
    // Picks the window from the picker opened for the game, or from the status card, which names
    // the game it is opened for.
    const auto pick = [&](std::optional<size_t> game, size_t window, const std::string& named) {
        game ? host.PickWindowFor(*game) : host.StartPicking(false);
        const launcher::Model picker = Frame();
        EXPECT_TRUE(picker.picker && !picker.picker->adding);
        EXPECT_EQ(picker.picker ? picker.picker->game : "?", named);
        host.PickWindow(window);
        app.TrackGame();
        return Frame();
    };
    const auto running = [](const launcher::Model& model) {
        std::vector<std::string> names;
        for (const launcher::GameEntry& row : model.games)
            if (row.running) names.push_back(row.name + (row.unlisted ? " (unlisted) " : " ") + row.executable);
        return names;
    };

    launcher::Model model = pick(std::nullopt, 0, "");
    EXPECT_EQ(model.games.size(), 3u);
    EXPECT_EQ(running(model), std::vector<std::string>{"Game (unlisted) /opt/g/game"});

    // The same window picked for the game is attached again as the game.
    model = pick(0, 0, "Scripted");
    EXPECT_EQ(model.games.size(), 2u);
    EXPECT_EQ(running(model), std::vector<std::string>{"Scripted " + script});
    EXPECT_EQ(model.status.title, "Running on Scripted");
    EXPECT_EQ(app.gameKey, "Scripted");
    EXPECT_EQ(app.pacing.frameRateLimit, 45);
    EXPECT_EQ(app.games.size(), 2u);

    // The game starts again: its new window, picked from the status card, is the game's too.
    desktop.windows = {{4100, "Game", 41}, {5000, "Tool window", 50}};
    simulatedNow += 2.5;
    app.TrackGame();
    model = Frame();
    EXPECT_TRUE(running(model).empty());
    EXPECT_EQ(model.status.detail, "Its window closed. Pick its new window.");
    EXPECT_TRUE(model.status.can_pick);
    EXPECT_EQ(running(pick(std::nullopt, 0, "Scripted")), std::vector<std::string>{"Scripted " + script});

    // A game that is off runs as the window picked for it, and so does one picked as its own.
    for (const std::optional<size_t> game : {std::optional<size_t>(1), std::optional<size_t>()}) {
        model = pick(game, 1, game ? "Tool" : "");
        EXPECT_EQ(model.games.size(), 2u);
        EXPECT_EQ(running(model), std::vector<std::string>{"Tool /opt/tools/tool"});
    }

    host.DetectAutomatically();
    app.TrackGame();
    EXPECT_TRUE(running(Frame()).empty());
    EXPECT_EQ(app.games.size(), 2u);

    // Where Corvanta asked for the window of a listed file whose game it could not tell, the
    // window picked from the status card is that file's game.
    app.untoldFiles[script] = "Corvanta could not tell which window of the script is the game.";
    EXPECT_EQ(running(pick(std::nullopt, 0, "Scripted")), std::vector<std::string>{"Scripted " + script});
    EXPECT_TRUE(app.untoldFiles.empty());
}

TEST_F(HostGamesTest, RenameMessages)
{
    app.games = {{"a.exe", "Alpha", true}, {"b.exe", "Beta", true}};
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"   ", "Type a name."},
        {"Bad\tName", "A name can't contain control characters."},
        {"Semi;colon", "A name can't contain \\ / : * ? \" < > | = ; [ or ]."},
        {"a/b", "A name can't contain \\ / : * ? \" < > | = ; [ or ]."},
        {"Ends.", "A name can't end with a dot or a space."},
        {"Con.txt", "Con is kept for devices on Windows, where presets can go too."},
        {"LPT1", "LPT1 is kept for devices on Windows, where presets can go too."},
        {"beta", "Another game has this name."},
        {"  Alpha  ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host.RenameGame(0, c.name), std::string(c.error).empty()) << c.name;
        EXPECT_EQ(Frame().rename_error, c.error) << c.name;
        EXPECT_EQ(app.games[0].Name, "Alpha") << c.name;
    }
    EXPECT_TRUE(host.RenameGame(7, "Ignored"));
}

TEST_F(HostGamesTest, RenameMovesTheFolderSettingsAndStartingPreset)
{
    app.games = {{"a.exe", "Game", true}};
    const std::filesystem::path preset = Preset("Game/Night.ini");
    WriteGamePreset("Game", preset, app.folders.settings);
    WriteFrameRateLimit("Game", 90, app.folders.settings);
    const std::filesystem::path gameFolder = app.folders.presetsRoot / "Game";

    // A change of letter case only renames the game.
    EXPECT_TRUE(host.RenameGame(0, "game"));
    EXPECT_EQ(app.games[0].Name, "game");
    EXPECT_TRUE(std::filesystem::exists(gameFolder / "Night.ini"));

    EXPECT_TRUE(host.RenameGame(0, "Other"));
    const std::filesystem::path moved = app.folders.presetsRoot / "Other" / "Night.ini";
    EXPECT_TRUE(std::filesystem::exists(moved));
    EXPECT_FALSE(std::filesystem::exists(gameFolder));
    EXPECT_EQ(ReadGamePreset("Other", app.folders.settings), moved);
    EXPECT_TRUE(ReadGamePreset("Game", app.folders.settings).empty());
    EXPECT_EQ(ReadFrameRateLimit("Other", app.folders.settings), 90);
    EXPECT_EQ(LoadGames(data.path() / "games.ini")[0].Name, "Other");

    // A folder already at the new name stays, and so does the old one.
    std::filesystem::create_directories(app.folders.presetsRoot / "Third");
    EXPECT_TRUE(host.RenameGame(0, "Third"));
    EXPECT_TRUE(std::filesystem::exists(moved));
}

TEST_F(HostGamesTest, RenamingTheRunningGameFollowsItsPreset)
{
    app.games = {{"a.exe", "Game", true}};
    Attach("Game", "/games/a.exe");
    const std::filesystem::path preset = Preset("Game/Night.ini");
    app.runtime.preset_path = preset;
    app.runtime.preset_changed = true;
    app.settings.AutoSavePresets = false;
    EXPECT_TRUE(host.RenameGame(0, "Renamed"));
    EXPECT_EQ(app.gameKey, "Renamed");
    EXPECT_EQ(app.runtime.preset_path, app.folders.presetsRoot / "Renamed" / "Night.ini");
    EXPECT_EQ(app.toastText, "Unsaved changes to Night were dropped, since its game was renamed");
}

TEST_F(HostGamesTest, PickingFiltersFoundGamesThatAreListed)
{
    const std::filesystem::path games = data.path() / "games";
    for (const char* folder : {"Alpha", "ALPHA", "Other", "Gamma"}) std::filesystem::create_directories(games / folder);
    app.games = {{(games / "Alpha").string() + "/", "Alpha", true}};
    const std::filesystem::path manifests =
        data.path() / "ProgramData" / "Epic" / "EpicGamesLauncher" / "Data" / "Manifests";
    std::filesystem::create_directories(manifests);
    const auto manifest = [&](const char* file, const char* name, const char* folder) {
        WriteFileAtomically(manifests / file, std::string("{\"DisplayName\": \"") + name +
                                                  "\", \"InstallLocation\": \"" + (games / folder).string() + "\"}");
    };
    manifest("1.item", "ALPHA", "Other");
    manifest("2.item", "Renamed", "ALPHA");
    manifest("3.item", "Gamma", "Gamma");
    app.folders.discovery.programData = data.path() / "ProgramData";

    host.StartPicking(true);
    const launcher::Model model = Frame();
    ASSERT_TRUE(model.picker);
    EXPECT_TRUE(model.picker->show_found);
    ASSERT_EQ(model.picker->found.size(), 1u);
    EXPECT_EQ(model.picker->found[0].text, "Gamma");
    EXPECT_EQ(model.picker->found[0].detail, "Epic Games");

    host.AddFoundGame(0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_TRUE(Frame().picker->found.empty());
    host.AddFoundGame(0);
    EXPECT_EQ(app.games.size(), 2u);
}

TEST_F(HostGamesTest, RemoveAndUndo)
{
    app.games = {{"a.exe", "Alpha", true}, {"b.exe", "Beta", true}, {"c.exe", "Gamma", true}};
    WriteFrameRateLimit("Alpha", 60, app.folders.settings);
    host.RemoveGame(0);
    host.RemoveGame(0);
    // The first removal became final: its values are gone.
    EXPECT_EQ(ReadFrameRateLimit("Alpha", app.folders.settings), 0);
    host.UndoRemoveGame();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Beta", "Gamma"}));
    EXPECT_FALSE(Frame().removed_game);

    host.RemoveGame(1);
    app.games.push_back({"C.EXE", "Gamma again", true});
    host.UndoRemoveGame();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Beta", "Gamma again"}));
    host.RemoveGame(5);
    EXPECT_EQ(app.games.size(), 2u);
}

TEST_F(HostGamesTest, BrowsedGamesAreAddedOnceTheDialogAnswers)
{
    host.BrowseForGame();
    ASSERT_TRUE(browseAnswer);
    const auto first = browseAnswer;
    browseAnswer = nullptr;
    host.BrowseForGame();
    EXPECT_FALSE(browseAnswer) << "a second dialog while one is open";

    first("");
    Frame();
    EXPECT_TRUE(app.games.empty());

    host.StartPicking(true);
    host.BrowseForGame();
    ASSERT_TRUE(browseAnswer);
    browseAnswer("/games/Mixed.Exe");
    const launcher::Model model = Frame();
    ASSERT_EQ(app.games.size(), 1u);
    EXPECT_FALSE(model.picker);
    EXPECT_FALSE(std::filesystem::exists(app.folders.presetsRoot / GameFolderName(app.games[0].Name) / "logo.png"));
}

TEST_F(HostGamesTest, AFileDialogThatCannotOpenSaysWhyBesideTheChoice)
{
    const std::string reason = "Choosing a game's program needs zenity, which is not installed.";
    host.StartPicking(true);
    host.BrowseForGame();
    ASSERT_TRUE(browseProblem);
    browseProblem(reason);
    launcher::Model model = Frame();
    ASSERT_TRUE(model.picker);
    EXPECT_EQ(model.picker->browse_error, reason);

    // Not left busy: once the dialog can open, the next click opens it.
    browseAnswer = nullptr;
    host.BrowseForGame();
    EXPECT_TRUE(browseAnswer);
    EXPECT_EQ(Frame().picker->browse_error, "");
    host.StartPicking(true);
    EXPECT_EQ(Frame().picker->browse_error, "");
}

TEST_F(HostGamesTest, GamePicturesAreDecodedFromPngJpegAndBmpOnly)
{
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const std::vector<uint8_t> png = platform::PngFromRgba(pixels, 2, 2, false);
    const std::vector<uint8_t> bmp = platform::BmpFromDib(platform::DibFromRgba(pixels, 2, 2));
    const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = data.path() / name;
        WriteFileAtomically(path, std::string(bytes.begin(), bytes.end()));
        return path.string();
    };
    // A TGA file: a format the image loader knows, but no game picture comes in.
    const std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 1, 2, 3, 255};
    const struct {
        std::string source;
        bool decoded;
    } cases[] = {
        {write("a.png", png), true},
        {write("b.bmp", bmp), true},
        {write("c.png", tga), false},
        {write("d.tga", tga), false},
        {(data.path() / "missing.png").string(), false},
        {"logo", false},
    };
    for (const auto& c : cases) {
        int width = 0, height = 0;
        const std::vector<unsigned char> rgba = launcher::LoadGamePicture(c.source, width, height);
        EXPECT_EQ(!rgba.empty(), c.decoded) << c.source;
        if (c.decoded) {
            EXPECT_EQ(rgba.size(), 16u);
        }
    }

    // A folder's own logo.png is read; a stored one is never replaced.
    std::filesystem::create_directories(data.path() / "Art");
    std::filesystem::rename(data.path() / "a.png", data.path() / "Art" / "logo.png");
    launcher::StoreGamePicture(app, "Pictured", (data.path() / "Art").string());
    const std::filesystem::path logo = app.folders.presetsRoot / "Pictured" / "logo.png";
    EXPECT_EQ(ReadFileText(logo), std::string(png.begin(), png.end()));
    launcher::StoreGamePicture(app, "Pictured", (data.path() / "b.bmp").string());
    EXPECT_EQ(ReadFileText(logo), std::string(png.begin(), png.end()));
}

TEST_F(HostGamesTest, DiscoveredGamesAreAddedInTheChosenOrder)
{
    FoundGame first;
    first.Executable = "/games/one.exe";
    first.Name = "One";
    FoundGame second = first;
    second.Executable = "/games/two.exe";
    second.Name = "Two";
    app.foundGames = {first, second};
    EXPECT_EQ(Frame().discovered_games.size(), 2u);
    host.AddDiscoveredGames({1, 7, 0});
    EXPECT_EQ(Names(), (std::vector<std::string>{"Two", "One"}));
    EXPECT_TRUE(app.foundGames.empty());
    EXPECT_EQ(Frame().games.size(), 2u);
}

}  // namespace
