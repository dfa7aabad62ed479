/*
 * Checks the two text readers on awkward input, then builds a folder tree with Steam, Epic Games
 * and Roblox layouts and runs the whole discovery on it. DiscoveryPlaces points each store at the
 * temporary tree, so games installed on the machine do not enter the result. Entries that must be
 * left out sit beside valid ones, and one comparison of the full list catches both missing and
 * extra games.
 */
#include "app/game_discovery.hpp"

#include <gtest/gtest.h>

#include "core/temp_folder.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::WriteFile;

std::vector<std::string> Names(const std::vector<FoundGame>& games)
{
    std::vector<std::string> names;
    for (const FoundGame& game : games) names.push_back(game.Name + "|" + game.Source);
    return names;
}

TEST(GameDiscovery, ReadsVdfAndJsonText)
{
    // The keys differ in case and depth, yet all match in text order. The last value has no
    // closing quote and ends in a lone backslash, which is kept; "broken" is followed by a block,
    // not a string, so it gives nothing.
    const std::string vdf = R"("AppState" { "appid" "10" "Name" "Outer" "UserConfig" { "name" "Inner" } "name" "Later" }
"path" "C:\\Games\\Lib" "path" "D:\\x\"y" "broken" { "name" "tail\)";
    EXPECT_EQ(ReadVdfPairs(vdf, "name"), (std::vector<std::string>{"Outer", "Inner", "Later", "tail\\"}));
    EXPECT_EQ(ReadVdfPairs(vdf, "path"), (std::vector<std::string>{"C:\\Games\\Lib", "D:\\x\"y"}));
    EXPECT_TRUE(ReadVdfPairs(vdf, "broken").empty());

    // The first "Name" holds a number and is passed over for the later one that holds a string.
    // The value of "Open" runs to the end of the text.
    const std::string json = R"({"Size": 5, "Name" : 3, "Name": "Say \"hi\"", "Path":"C:\\G", "Open": "no end)";
    EXPECT_EQ(ReadJsonString(json, "Name"), "Say \"hi\"");
    EXPECT_EQ(ReadJsonString(json, "Path"), "C:\\G");
    EXPECT_EQ(ReadJsonString(json, "Open"), "no end");
    EXPECT_FALSE(ReadJsonString(json, "Size"));
    EXPECT_FALSE(ReadJsonString(json, "Missing"));
    // Backslashes become slashes and a run of separators becomes one, so the result ends in
    // exactly one slash.
    EXPECT_EQ(WithTrailingSeparator("C:\\Games/X\\\\"), "C:/Games/X/");
}

TEST(GameDiscovery, FindsTheGamesOfEachStoreInATestTree)
{
    TempFolder tree;
    DiscoveryPlaces places;
    places.steamFolder = tree.path() / "Steam";
    places.localAppData = tree.path() / "Local";
    places.programData = tree.path() / "ProgramData";
    // None of the three folders exists yet, which must give an empty list rather than an error.
    EXPECT_TRUE(DiscoverInstalledGames(places).empty());

    // Steam: a second library, and the Steam folder named again in the library list.
    const fs::path steam = places.steamFolder, library = tree.path() / "Library";
    // The second entry differs from steamFolder only by its trailing slash; Alpha must still be
    // found once.
    WriteFile(steam / "steamapps" / "libraryfolders.vdf", "\"libraryfolders\" { \"0\" { \"path\" \"" +
                                                              library.string() + "\" } \"1\" { \"path\" \"" +
                                                              steam.string() + "/\" } }");
    const auto manifest = [](const fs::path& folder, const std::string& file, const std::string& text) {
        WriteFile(folder / "steamapps" / file, text);
    };
    manifest(library, "appmanifest_1.acf", R"("AppState" { "appid" "1" "name" "beta" "installdir" "Beta" })");
    // Its install folder is created below like the others, so its absence from the result is not
    // due to a missing folder.
    manifest(library, "appmanifest_2.acf", R"("AppState" { "appid" "228980" "name" "Redist" "installdir" "R" })");
    // This name and the .ACF one below differ from the expected pattern only in case. Both have
    // install folders, yet neither game is expected: manifest file names are matched by exact
    // case.
    manifest(library, "Appmanifest_3.acf", R"("AppState" { "name" "Capital" "installdir" "C" })");
    manifest(library, "appmanifest_4.ACF", R"("AppState" { "name" "Upper" "installdir" "U" })");
    manifest(steam, "appmanifest_5.acf", R"("AppState" { "name" "Alpha" "installdir" "Alpha" })");
    // No folder is made for this one, so a manifest left behind without its game gives no entry.
    manifest(steam, "appmanifest_6.acf", R"("AppState" { "name" "Gone" "installdir" "NotInstalled" })");
    for (const char* folder : {"Beta", "R", "C", "U"})
        fs::create_directories(library / "steamapps" / "common" / folder);
    fs::create_directories(steam / "steamapps" / "common" / "Alpha");
    const fs::path cache = steam / "appcache" / "librarycache" / "1";
    // Of these three files only the last is expected as the picture: a 40-character name with a
    // lowercase .jpg ending.
    WriteFile(cache / "header.jpg", "");
    WriteFile(cache / (std::string(40, 'a') + ".JPG"), "");
    WriteFile(cache / (std::string(40, 'b') + ".jpg"), "");

    // Epic Games: a game, a part of another game, and a game with an empty main name.
    const fs::path manifests = places.programData / "Epic" / "EpicGamesLauncher" / "Data" / "Manifests";
    const fs::path epicGame = tree.path() / "Epic Game";
    fs::create_directories(epicGame);
    WriteFile(manifests / "a.item", R"({"DisplayName": "Zeta", "InstallLocation": ")" + epicGame.string() +
                                        R"(", "AppName": "z", "MainGameAppName": "", "LaunchExecutable": "z.exe"})");
    // Its main game is "z" while its own name is "p", which marks it as a part and leaves it out;
    // the empty main name above does not.
    WriteFile(manifests / "b.item", R"({"DisplayName": "Part", "InstallLocation": ")" + epicGame.string() +
                                        R"(", "AppName": "p", "MainGameAppName": "z"})");

    // Roblox: two versions that hold the player give one entry.
    WriteFile(places.localAppData / "Roblox" / "Versions" / "v1" / "RobloxPlayerBeta.exe", "");
    WriteFile(places.localAppData / "Roblox" / "Versions" / "v2" / "RobloxPlayerBeta.exe", "");

    const std::vector<FoundGame> found = DiscoverInstalledGames(places);
    // Sorted by name without regard to case: in byte order "beta" would come after "Zeta".
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Alpha|Steam", "beta|Steam", "Roblox|", "Zeta|Epic Games"}));
    // Stops the test here if the count is wrong, since the lines below index up to found[3].
    ASSERT_EQ(found.size(), 4u);
    // The trailing slash makes the entry a folder, which the game list matches against programs
    // inside it.
    EXPECT_EQ(found[0].Executable, (steam / "steamapps" / "common" / "Alpha").string() + "/");
    EXPECT_EQ(found[0].Picture, "");  // no app id, no picture
    EXPECT_EQ(found[1].Picture, (cache / (std::string(40, 'b') + ".jpg")).string());
    // A bare file name matches in any folder, so one entry covers both version folders.
    EXPECT_EQ(found[2].Executable, "RobloxPlayerBeta.exe");
    EXPECT_EQ(found[3].Executable, epicGame.string() + "/");
    // Without a picture file, the entry points at the LaunchExecutable inside the install folder.
    EXPECT_EQ(found[3].Picture, (epicGame / "z.exe").string());
    for (const FoundGame& game : found) EXPECT_TRUE(game.Enabled);
}

}  // namespace
