#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "app/app_fixture.hpp"
#include "app/preset_folders.hpp"
#include "core/atomic_file.hpp"
#include "core/game_settings.hpp"
#include "core/settings.hpp"
#include "support/other_users.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::WriteFile;

class PresetsTest : public AppTest {
protected:
    PresetsTest()
    {
        for (const char* file : {"b.ini", "_c.ini", "A.ini", "EXAMPLE.INI", ".ini", "notes.txt", "Game A/g.ini",
                                 "game b/other.ini", "Misc/m.ini"})
            WriteFile(root / file, "Techniques=\n");
        fs::create_directories(root / "Empty");
        fs::create_directories(root / "folder.ini");
        app.games = {{"a.bin", "Game A", true}, {"b.bin", "Game B", false}};
    }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const PresetFolder& folder : app.ListPresets()) titles.push_back(folder.title);
        return titles;
    }
    std::vector<std::string> Names(const std::vector<fs::path>& paths) const
    {
        std::vector<std::string> names;
        for (const fs::path& path : paths) names.push_back(path.filename().string());
        return names;
    }
    std::string Current() const { return app.runtime.preset_path.filename().string(); }

    const fs::path root = data.path() / "presets";
};

// The presets folder may be the user's own link to a shared folder, as /tmp: another user's
// presets, links and folders there are left out and named, and the user's own presets still count.
TEST_F(PresetsTest, InASharedFolderAnotherUsersPresetsAreLeftOutAndNamed)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can plant entries that belong to another user.";
    const fs::path shared = data.path() / "shared", linked = data.path() / "linked";
    for (const char* file : {"Mine.ini", "Theirs.ini", "Their Game/t.ini", "notes.txt"})
        WriteFile(shared / file, "Techniques=\n");
    fs::create_symlink(shared / "Mine.ini", shared / "Link.ini");
    ASSERT_EQ(mkfifo((shared / "Pipe.ini").c_str(), 0666), 0);
    fs::permissions(shared, fs::perms(01777));
    fs::create_directory_symlink(shared, linked);
    for (const char* name : {"Theirs.ini", "Their Game", "notes.txt", "Link.ini", "Pipe.ini"})
        ASSERT_TRUE(testing_support::GiveTo(shared / name, *other));

    std::vector<platform::FolderProblem> leftOut;
    EXPECT_EQ(Names(PresetFilesIn(linked, &leftOut)), (std::vector<std::string>{"Mine.ini"}));
    std::vector<std::string> texts;
    for (const platform::FolderProblem& problem : leftOut) texts.push_back(problem.Text());
    std::sort(texts.begin(), texts.end());
    const std::string at = linked.string() + "/";
    EXPECT_EQ(texts, (std::vector<std::string>{
                         at + "Link.ini is a link that another user made in a folder others can change",
                         at + "Pipe.ini belongs to another user", at + "Their Game belongs to another user",
                         at + "Theirs.ini belongs to another user"}));
    EXPECT_TRUE(PresetFilesIn(linked / "Their Game").empty());
}

TEST_F(PresetsTest, FoldersAreListedForTheGameAndEveryGame)
{
    EXPECT_EQ(app.PresetsFolder(), root);
    EXPECT_EQ(Names(PresetFilesIn(root)), (std::vector<std::string>{"_c.ini", "A.ini", "b.ini", "EXAMPLE.INI"}));
    // Empty folders, a folder named like a preset and files that are no presets are left out.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"All games", "Game A", "game b", "Misc"}));

    app.gameKey = "GAME A";
    EXPECT_EQ(app.PresetsFolder(), root / "Game A");  // spelled as on disk
    const std::vector<PresetFolder> list = app.ListPresets();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(list[0].currentGame);
    EXPECT_EQ(list[0].title, "Game A");
    EXPECT_TRUE(list[2].listedGame);   // "game b" belongs to the disabled Game B
    EXPECT_FALSE(list[3].listedGame);  // Misc belongs to no game
    EXPECT_TRUE(app.FolderInCycle(list[3]));
    EXPECT_FALSE(app.FolderInCycle(list[2]));

    // A game without a folder yet is listed first, empty, under its key.
    app.gameKey = "New Game";
    EXPECT_EQ(app.ListPresets()[0].title, "New Game");
    EXPECT_TRUE(app.ListPresets()[0].presets.empty());
    EXPECT_EQ(app.PresetsFolder(), root / "New Game");

    // A preset from elsewhere is listed at the end of the every-game folder.
    app.gameKey.clear();
    app.runtime.preset_path = data.path() / "elsewhere" / "Outside.ini";
    EXPECT_EQ(app.ListPresets()[0].presets.back(), app.runtime.preset_path);
}

TEST_F(PresetsTest, SteppingWalksTheCycleAndWraps)
{
    app.gameKey = "Game A";
    // Not in the cycle: +1 starts at the first preset, -1 at the last.
    app.StepPreset(1);
    EXPECT_EQ(Current(), "g.ini");
    EXPECT_EQ(app.toastText, "Preset: g");
    EXPECT_EQ(app.settings.PresetPath, root / "Game A" / "g.ini");
    EXPECT_EQ(ReadGamePreset("Game A", app.folders.settings), root / "Game A" / "g.ini");
    const std::vector<std::string> forward = {"_c.ini", "A.ini", "b.ini", "EXAMPLE.INI", "m.ini", "g.ini"};
    for (const std::string& expected : forward) {
        app.StepPreset(1);
        EXPECT_EQ(Current(), expected);
    }
    app.StepPreset(-1);
    EXPECT_EQ(Current(), "m.ini");

    app.runtime.preset_path.clear();
    app.StepPreset(-1);
    EXPECT_EQ(Current(), "m.ini");

    // Unsaved changes without auto-save stop the step with a toast.
    app.settings.AutoSavePresets = false;
    app.runtime.preset_changed = true;
    app.StepPreset(1);
    EXPECT_EQ(Current(), "m.ini");
    EXPECT_EQ(app.toastText, "Save or discard the preset's changes first");
}

TEST_F(PresetsTest, CreatingAndMovingPresets)
{
    std::string message;
    EXPECT_FALSE(app.CreatePreset("b", false, message));
    EXPECT_EQ(message, "A preset with that name already exists.");
    EXPECT_FALSE(app.CreatePreset("con", false, message));
    EXPECT_EQ(message, "con is kept for devices on Windows, where presets can go too.");
    app.gameKey = "Fresh Game";
    ASSERT_TRUE(app.CreatePreset("Mine", false, message)) << message;
    const fs::path created = root / "Fresh Game" / "Mine.ini";
    EXPECT_EQ(ReadFileText(created), "Techniques=\n");
    EXPECT_EQ(app.runtime.preset_path, created);

    // Moving the current preset takes the runtime and the settings along, so that the next save
    // does not write it back at its old place.
    ASSERT_TRUE(app.MovePreset(created, root, message)) << message;
    EXPECT_FALSE(fs::exists(created));
    EXPECT_EQ(app.runtime.preset_path, root / "Mine.ini");
    EXPECT_EQ(LoadSettings(app.folders.settings).PresetPath, root / "Mine.ini");
    EXPECT_FALSE(app.MovePreset(root / "Mine.ini", root, message));
    EXPECT_EQ(message, "There is already a preset named Mine there.");
}

// A game's folder planted as a link: no preset is created or moved through it.
TEST_F(PresetsTest, ALinkedGameFolderCarriesNoPresetOutside)
{
    const fs::path outside = data.path() / "outside";
    fs::create_directories(outside);
    fs::create_symlink(outside, root / "Linked Game");
    app.gameKey = "Linked Game";
    std::string message;
    EXPECT_FALSE(app.CreatePreset("Mine", false, message));
    EXPECT_EQ(message, "Could not write the preset.");
    EXPECT_FALSE(app.MovePreset(root / "b.ini", root / "Linked Game", message));
    EXPECT_EQ(message, "Could not move b.");
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(fs::exists(root / "b.ini"));
}

TEST_F(PresetsTest, EffectsInstalledIsCachedForFiveSeconds)
{
    app.settings.EffectSearchPaths = {data.path() / "shaders"};
    EXPECT_FALSE(app.EffectsInstalled());
    WriteFile(data.path() / "shaders" / "New.FX", "");
    simulatedNow += 4;
    EXPECT_FALSE(app.EffectsInstalled());
    simulatedNow += 2;
    EXPECT_TRUE(app.EffectsInstalled());
}

// Only the folders that the judgement holds are looked at: effects in one that others can
// change are not installed ones.
TEST_F(PresetsTest, EffectsInAFolderOthersCanChangeAreNotInstalled)
{
    const fs::path shaders = data.path() / "shaders";
    WriteFile(shaders / "New.fx", "");
    fs::permissions(shaders, fs::perms(0777));
    app.settings.EffectSearchPaths = {shaders};
    EXPECT_FALSE(app.EffectsInstalled());
}

}  // namespace
