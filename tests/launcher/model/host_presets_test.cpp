// Host operations on presets: new, copied, renamed, moved and deleted files, the games'
// starting-preset entries, and paths from outside the presets folder.

#include "app/preset_folders.hpp"
#include "launcher/launcher_fixture.hpp"

namespace {

// Index 0 is Alpha and index 1 is Beta in the host calls below. A game's own presets lie in the
// folder of presetsRoot that has the game's name, and the files directly in presetsRoot belong to
// no single game.
class HostPresetsTest : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        app.games = {{"a.exe", "Alpha", true}, {"b.exe", "Beta", true}};
    }
    // Builds a new Model to read the message, so a test sees the text that the interface would
    // show and not just the state behind it.
    std::string Error() { return Frame().preset_error; }
};

TEST_F(HostPresetsTest, ANewPresetIsTheTwelveByteEmptyPreset)
{
    // The spaces around the typed name are dropped, so "  Night  " becomes Night.ini.
    EXPECT_TRUE(host.NewPreset(0, "  Night  "));
    const std::filesystem::path night = app.folders.presetsRoot / "Alpha" / "Night.ini";
    EXPECT_EQ(ReadFileText(night), "Techniques=\n");
    // "Techniques=" is 11 bytes and the line feed makes 12. A carriage return before it would make
    // 13, so the size pins the line ending as well.
    EXPECT_EQ(std::filesystem::file_size(night), 12u);
    // Creating a preset also makes it the one the game starts with, even though the game is not
    // running.
    EXPECT_EQ(ReadGamePreset("Alpha", app.folders.settings), night);
    EXPECT_EQ(Error(), "");

    EXPECT_FALSE(host.NewPreset(0, "Night"));
    EXPECT_EQ(Error(), "A preset with that name already exists.");
    EXPECT_FALSE(host.NewPreset(0, "a:b"));
    EXPECT_EQ(Error(), "Names cannot contain \\ / : * ? \" < > | or control characters.");
    // A name that is really a path must not lead out of the game's folder, and index 9 lies past
    // the two listed games.
    EXPECT_FALSE(host.NewPreset(0, "../../escape"));
    EXPECT_FALSE(host.NewPreset(9, "Night"));
    EXPECT_TRUE(host.NewPreset(1, "Night")) << "each game has its own folder";
}

TEST_F(HostPresetsTest, TheRunningGameSwitchesToItsNewPreset)
{
    // With Alpha attached, the same call must also change the preset in use, not only the stored
    // entry.
    Attach("Alpha", "/games/a.exe");
    EXPECT_TRUE(host.NewPreset(0, "Day"));
    const std::filesystem::path day = app.folders.presetsRoot / "Alpha" / "Day.ini";
    EXPECT_EQ(app.runtime.preset_path, day);
    EXPECT_EQ(ReadFileText(day), "Techniques=\n");
    EXPECT_FALSE(host.NewPreset(0, "Day"));
    EXPECT_EQ(Error(), "A preset with that name already exists.");
}

TEST_F(HostPresetsTest, DuplicatesCopyTheFileAndNeverReplaceOne)
{
    const std::filesystem::path source = Preset("Alpha/Night.ini", "Techniques=Look@Look.fx\n");
    EXPECT_TRUE(host.DuplicatePreset(0, source.string(), "Copy"));
    EXPECT_EQ(ReadFileText(app.folders.presetsRoot / "Alpha" / "Copy.ini"), "Techniques=Look@Look.fx\n");
    EXPECT_FALSE(host.DuplicatePreset(0, source.string(), "Copy"));
    EXPECT_EQ(Error(), "A preset with that name already exists.");
    // This file is real and readable, so the refusal below comes from where it lies and not from a
    // failed read.
    const std::filesystem::path outside = data.path() / "Outside.ini";
    WriteFileAtomically(outside, "Techniques=\n");
    EXPECT_FALSE(host.DuplicatePreset(0, outside.string(), "Stolen"));
    EXPECT_FALSE(std::filesystem::exists(app.folders.presetsRoot / "Alpha" / "Stolen.ini"));
}

TEST_F(HostPresetsTest, RenameMessagesAndCaseOnlyRenames)
{
    const std::filesystem::path night = Preset("Alpha/Night.ini", "Techniques=A@a.fx\n");
    // Day.ini gets the fixture's default text, "Techniques=\n". The check after the refused rename
    // shows that Night's text did not replace it.
    Preset("Alpha/Day.ini");
    // Gives the renames an entry to keep in step: at the end it must name the new file.
    WriteGamePreset("Alpha", night, app.folders.settings);

    // A preset renamed to the name it already has counts as done, not as a clash with itself.
    EXPECT_TRUE(host.RenamePreset(night.string(), "Night"));
    EXPECT_FALSE(host.RenamePreset(night.string(), "Day"));
    EXPECT_EQ(Error(), "A preset with that name already exists.");
    EXPECT_EQ(ReadFileText(app.folders.presetsRoot / "Alpha" / "Day.ini"), "Techniques=\n");
    EXPECT_FALSE(host.RenamePreset(night.string(), "   "));
    EXPECT_EQ(Error(), "Type a name.");
    EXPECT_FALSE(host.RenamePreset(night.string(), "Late."));
    EXPECT_EQ(Error(), "Names cannot end in a dot or a space.");

    // Only the case differs. The name must not be refused as taken by the preset itself, and both
    // the file and the game's entry must take the new spelling.
    EXPECT_TRUE(host.RenamePreset(night.string(), "NIGHT"));
    const std::filesystem::path upper = app.folders.presetsRoot / "Alpha" / "NIGHT.ini";
    EXPECT_EQ(ReadFileText(upper), "Techniques=A@a.fx\n");
    EXPECT_EQ(ReadGamePreset("Alpha", app.folders.settings), upper);
    EXPECT_EQ(Error(), "");
}

TEST_F(HostPresetsTest, AMoveUpdatesEveryGameThatStartsWithThePreset)
{
    const std::filesystem::path shared = Preset("Shared.ini");
    // Two games start with one file, so a single move has to rewrite both entries; a missed one
    // would name a path that no longer exists.
    WriteGamePreset("Alpha", shared, app.folders.settings);
    WriteGamePreset("Beta", shared, app.folders.settings);
    const std::filesystem::path betaFolder = app.folders.presetsRoot / "Beta";
    host.MovePreset(shared.string(), betaFolder.string());
    EXPECT_TRUE(std::filesystem::exists(betaFolder / "Shared.ini"));
    EXPECT_EQ(ReadGamePreset("Alpha", app.folders.settings), betaFolder / "Shared.ini");
    EXPECT_EQ(ReadGamePreset("Beta", app.folders.settings), betaFolder / "Shared.ini");

    // Into a folder outside the presets, nothing moves.
    host.MovePreset((betaFolder / "Shared.ini").string(), data.path().string());
    EXPECT_TRUE(std::filesystem::exists(betaFolder / "Shared.ini"));
    // A second Shared.ini in the root makes the move back a clash. The refusal is read from the
    // last message, which names the preset without its extension.
    Preset("Shared.ini");
    host.MovePreset((betaFolder / "Shared.ini").string(), app.folders.presetsRoot.string());
    EXPECT_EQ(MessageTexts().back(), "There is already a preset named Shared there.");
}

TEST_F(HostPresetsTest, DeletingEmptiesTheEntriesThatNamedIt)
{
    const std::filesystem::path shared = Preset("Shared.ini");
    WriteGamePreset("Alpha", shared, app.folders.settings);
    WriteGamePreset("Beta", shared, app.folders.settings);
    host.DeletePreset(shared.string());
    EXPECT_FALSE(std::filesystem::exists(shared));
    // The entries become empty instead of keeping the path of a file that is gone.
    EXPECT_TRUE(ReadGamePreset("Alpha", app.folders.settings).empty());
    EXPECT_TRUE(ReadGamePreset("Beta", app.folders.settings).empty());

    // The file no longer exists, so the second deletion fails and has to say so.
    host.DeletePreset(shared.string());
    EXPECT_EQ(MessageTexts().back(), "Could not delete Shared.");
}

TEST_F(HostPresetsTest, PathsOutsideThePresetsFolderAreRefused)
{
    const std::filesystem::path outside = data.path() / "Corvanta.ini";
    WriteFileAtomically(outside, "[GENERAL]\n");
    std::filesystem::create_directories(app.folders.presetsRoot);
    // The link itself lies in the presets folder but leads to the data folder, so only a resolved
    // path shows where its files really are.
    std::filesystem::create_symlink(data.path(), app.folders.presetsRoot / "Link");
    // The second and third targets begin with presetsRoot, so comparing the text of the path would
    // let them through. The last is the presets folder itself, which is not a preset in it.
    const std::string targets[] = {
        outside.string(),
        (app.folders.presetsRoot / ".." / "Corvanta.ini").string(),
        (app.folders.presetsRoot / "Link" / "Corvanta.ini").string(),
        app.folders.presetsRoot.string(),
    };
    for (const std::string& target : targets) {
        host.DeletePreset(target);
        EXPECT_FALSE(host.RenamePreset(target, "Taken")) << target;
        host.MovePreset(target, (app.folders.presetsRoot / "Alpha").string());
        host.UsePreset(0, target);
        EXPECT_TRUE(std::filesystem::exists(outside)) << target;
    }
    // UsePreset ran for Alpha with all four targets and must have stored none of them.
    EXPECT_TRUE(ReadGamePreset("Alpha", app.folders.settings).empty());
    // The last target of the loop was the presets folder, hence its path in the newest message.
    EXPECT_EQ(MessageTexts().back(), app.folders.presetsRoot.string() +
                                         " is not in Corvanta's presets folder, so it was left alone.");
}

TEST_F(HostPresetsTest, ChoosingAPresetForAGameThatIsNotRunning)
{
    const std::filesystem::path current = Preset("Current.ini");
    const std::filesystem::path other = Preset("Beta/Other.ini");
    app.runtime.preset_path = current;
    // Nothing is attached yet, so choosing for Beta writes its entry and leaves the preset in use
    // alone.
    host.UsePreset(1, other.string());
    EXPECT_EQ(ReadGamePreset("Beta", app.folders.settings), other);
    EXPECT_EQ(app.runtime.preset_path, current);

    // The running game switches, unless its preset has changes that may not be saved.
    Attach("Alpha", "/games/a.exe");
    // Unsaved changes with automatic saving off would be lost by a switch, so the switch is
    // refused. Turning automatic saving on lets the same call through.
    app.runtime.preset_changed = true;
    app.settings.AutoSavePresets = false;
    host.UsePreset(0, other.string());
    EXPECT_EQ(app.runtime.preset_path, current);
    EXPECT_EQ(MessageTexts().back(), "Save or discard the changes to Current to switch to Other.");
    app.settings.AutoSavePresets = true;
    host.UsePreset(0, other.string());
    EXPECT_EQ(app.runtime.preset_path, other);
}

TEST_F(HostPresetsTest, GameFoldersKeepTheirSpellingOnDisk)
{
    std::filesystem::create_directories(app.folders.presetsRoot / "MyGame");
    // The folder is found without regard to case. On a file system that tells cases apart,
    // "mygame" would otherwise lead to a second folder beside MyGame.
    EXPECT_EQ(launcher::GameFolder(app, "mygame"), app.folders.presetsRoot / "MyGame");
    EXPECT_EQ(launcher::GameFolder(app, "new"), app.folders.presetsRoot / "new");
    // The folder has to be there before it can be shown, so opening it also creates it.
    host.OpenPresetsFolder(1);
    EXPECT_EQ(opened, std::vector<std::string>{(app.folders.presetsRoot / "Beta").string()});
    EXPECT_TRUE(std::filesystem::is_directory(app.folders.presetsRoot / "Beta"));
}

}  // namespace
