/*
 * Checks how Corvanta.ini is read into Settings and written back. LoadSettings adds missing
 * defaults to the file and returns usable values even when the file cannot be used; SaveSettings
 * writes the record and leaves the user's other lines alone. Tests write a file, load it, and
 * compare the record, the bytes of the file and the listed messages. The later ones cover files
 * that may not be read or replaced, failing writes and the process locale. The message list is
 * shared by the process, so the fixture clears it before each test.
 */
#include "core/settings.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "support/created_names.hpp"
#include "support/kept_access.hpp"
#include "support/link_targets.hpp"
#include "support/test_files.hpp"
#include "temp_folder.hpp"

namespace {

// The exact bytes of a first start, with sections and keys in the order in which they are written.
// A file with all these keys is complete, so loading it changes nothing; several tests rely on
// that. The HOST section is not among the defaults that are written.
const char* const FirstStartFile =
    "[INPUT]\r\n"
    "ToggleKey=Home\r\n"
    "OverlayToggleKey=Ctrl+F8\r\n"
    "CompareKey=F7\r\n"
    "ScreenshotKey=Ctrl+F9\r\n"
    "BeforeAfterKey=Ctrl+F10\r\n"
    "NextPresetKey=Ctrl+PageDown\r\n"
    "PreviousPresetKey=Ctrl+PageUp\r\n"
    "DebugInfoKey=\r\n"
    "\r\n"
    "[GENERAL]\r\n"
    "EffectSearchPaths=lumivane-shaders/Shaders\r\n"
    "TextureSearchPaths=lumivane-shaders/Textures\r\n"
    "PreprocessorDefinitions=LUMIVANE_DEPTH_LINEARIZATION_FAR_PLANE=1000.0,"
    "LUMIVANE_DEPTH_INPUT_IS_UPSIDE_DOWN=0,LUMIVANE_DEPTH_INPUT_IS_REVERSED=0,"
    "LUMIVANE_DEPTH_INPUT_IS_LOGARITHMIC=0\r\n"
    "PresetPath=presets/LumivanePreset.ini\r\n";

// Tells whether a file was written again. An atomic write puts a new file in the place of the old
// one and so changes the inode, even when the text is the same.
ino_t InodeOf(const std::filesystem::path& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_ino;
}

// Compares the whole text, so a test that uses it fixes the wording of the message.
bool HasMessage(const std::string& text) {
    for (const LogEntry& entry : RecentMessages()) {
        if (entry.text == text) return true;
    }
    return false;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearRecentMessages(); }

    std::filesystem::path File() const { return folder.path() / "Corvanta.ini"; }
    void WriteFile(const std::string& text) const { ASSERT_TRUE(WriteFileAtomically(File(), text)); }
    // A complete file with the given HOST lines, so that loading it adds nothing.
    Settings LoadWithHost(const std::string& hostLines) {
        // The default text ends in a line break, so the one added here makes the empty line
        // between the sections.
        WriteFile(std::string(FirstStartFile) + "\r\n[HOST]\r\n" + hostLines);
        return LoadSettings(folders);
    }

    // The folder has to be declared before the folders record, whose initializer reads its path;
    // members are initialized in the order of declaration.
    TempFolder folder;
    SettingsFolders folders{folder.path(), "/home/me"};
};

TEST_F(SettingsTest, FirstStartWritesTheDefaultsAndASecondLoadLeavesTheFileAlone) {
    const Settings settings = LoadSettings(folders);
    EXPECT_EQ(ReadFileText(File()), FirstStartFile);
    // The temporary file of the atomic write must be gone once the write is done.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Corvanta.ini.tmp"));
    // A shortcut is a pair of modifier bits and a key code: Home alone is {0, 519}, and Ctrl+F8 is
    // {1, 579}. The empty pair means no keys.
    EXPECT_EQ(settings.ToggleKey, (Shortcut{0, 519}));
    EXPECT_EQ(settings.OverlayToggleKey, (Shortcut{1, 579}));
    EXPECT_EQ(settings.DebugInfoKey, (Shortcut{}));
    // The file stores paths relative to the data folder, and the record holds them with the folder
    // in front.
    EXPECT_EQ(settings.PresetPath, folder.path() / "presets/LumivanePreset.ini");
    ASSERT_EQ(settings.EffectSearchPaths.size(), 1u);
    EXPECT_EQ(settings.EffectSearchPaths[0], folder.path() / "lumivane-shaders/Shaders");
    ASSERT_EQ(settings.PreprocessorDefinitions.size(), 4u);
    EXPECT_EQ(settings.PreprocessorDefinitions[0],
              (Definition{"LUMIVANE_DEPTH_LINEARIZATION_FAR_PLANE", "1000.0"}));
    // -1 is what the record holds when the file gives no position.
    EXPECT_EQ(settings.MenuX, -1.0f);
    EXPECT_TRUE(RecentMessages().empty());

    const ino_t written = InodeOf(File());
    LoadSettings(folders);
    // The first load completed the file, so the second has nothing to add and must not replace it.
    EXPECT_EQ(InodeOf(File()), written);
}

TEST_F(SettingsTest, DefaultPresetIsTheGenericOneWhenItExists) {
    std::filesystem::create_directories(folder.path() / "presets");
    // The preset's content does not matter here; that the file exists decides.
    std::ofstream(folder.path() / "presets" / "GenericPreset1.ini") << "";
    // An empty PresetPath is filled in, unlike an empty list of search paths, which is kept as the
    // user's choice.
    WriteFile("[GENERAL]\nPresetPath=\n");
    const Settings settings = LoadSettings(folders);
    EXPECT_EQ(settings.PresetPath, folder.path() / "presets/GenericPreset1.ini");
    EXPECT_NE(ReadFileText(File()).find("PresetPath=presets/GenericPreset1.ini\n"),
              std::string::npos);
}

TEST_F(SettingsTest, AnEmptyFileGetsEveryDefaultAndKeepsEmptyValues) {
    // An empty value counts as set, so these two keys stay empty while those that are missing are
    // added after them in their own sections. Sections keep the order in which the file has them.
    WriteFile("; mine\n\n[GENERAL]\nEffectSearchPaths=\n[INPUT]\nCompareKey=\n");
    const Settings settings = LoadSettings(folders);
    EXPECT_TRUE(settings.EffectSearchPaths.empty());
    EXPECT_EQ(settings.CompareKey, (Shortcut{}));
    const std::string text = ReadFileText(File());
    EXPECT_EQ(text.rfind("; mine\n\n[GENERAL]\nEffectSearchPaths=\nTextureSearchPaths=", 0), 0u);
    EXPECT_NE(text.find("[INPUT]\nCompareKey=\nToggleKey=Home\n"), std::string::npos);
    // Added lines take the line breaks of the file. This one uses \n alone, so no \r may come in
    // with the defaults.
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(SettingsTest, InvalidShortcutsFallBackToTheirDefaultsWithAWarning) {
    const struct {
        const char* key;
        const char* value;
        // A pointer to a member lets one loop check a different shortcut field in each case.
        Shortcut Settings::*field;
        Shortcut expected;
        // Null means that the value is accepted and nothing may be listed. ToggleKey is the one
        // here that may not be empty, while DebugInfoKey and CompareKey may be. "alt + x" shows
        // that case and spaces do not matter: Alt is 2, and X lies 23 letters after A, whose code
        // is 546, which gives 569.
        const char* warning;
    } cases[] = {
        {"ToggleKey", "", &Settings::ToggleKey, {0, 519},
         "ToggleKey= in Corvanta.ini is not a valid shortcut, so Home is used."},
        {"ToggleKey", "Ctrl+F12", &Settings::ToggleKey, {0, 519},
         "ToggleKey=Ctrl+F12 in Corvanta.ini is not a valid shortcut, so Home is used."},
        {"DebugInfoKey", "Nope", &Settings::DebugInfoKey, {},
         "DebugInfoKey=Nope in Corvanta.ini is not a valid shortcut, so it is left without keys."},
        {"DebugInfoKey", "", &Settings::DebugInfoKey, {}, nullptr},
        {"CompareKey", "", &Settings::CompareKey, {}, nullptr},
        {"ScreenshotKey", "alt + x", &Settings::ScreenshotKey, {2, 569}, nullptr},
    };
    for (const auto& test : cases) {
        // Without this, a warning from an earlier case would fail the cases that expect an empty
        // list.
        ClearRecentMessages();
        WriteFile(std::string("[INPUT]\n") + test.key + "=" + test.value + "\n");
        const Settings settings = LoadSettings(folders);
        EXPECT_EQ(settings.*test.field, test.expected) << test.key << "=" << test.value;
        if (test.warning != nullptr) {
            EXPECT_TRUE(HasMessage(test.warning)) << test.warning;
        } else {
            EXPECT_TRUE(RecentMessages().empty()) << test.key << "=" << test.value;
        }
        // The text that failed stays in the file until the user changes it.
        EXPECT_NE(ReadFileText(File()).find(std::string(test.key) + "=" + test.value + "\n"),
                  std::string::npos);
    }
}

TEST_F(SettingsTest, HostOptionsAreReadLenientlyAndClamped) {
    // An unreadable switch keeps its default: AutoSavePresets goes off with 0 alone, and DebugInfo
    // goes on with 1 alone. The two screenshot options cannot both be off, so the effects one
    // comes back on. A menu position counts as a pair: one missing or out of range coordinate
    // resets both.
    const struct {
        // MenuScale is limited to 2 and rounded to two decimals, so 1.234 gives 1.23; it falls
        // back to 0.75 for text or nan, but reads the number at the start of "1.5e0x". MenuOpacity
        // differs: letters give its lower limit of 0.2, not its default of 0.60. DebugInfoSize
        // takes the leading whole number, so -7px gives -7, while MenuButtons turns 3 and 1.0 into
        // 0.
        const char* lines;
        // Returning double lets switches, whole numbers and floats share one table. Fractions that
        // a float cannot hold exactly are written as 1.23f and 0.2f, because the double 1.23 would
        // differ from the widened float.
        double (*field)(const Settings&);
        double expected;
    } cases[] = {
        {"AutoSavePresets=false\r\n", [](const Settings& s) -> double { return s.AutoSavePresets; }, 1},
        {"AutoSavePresets=0\r\n", [](const Settings& s) -> double { return s.AutoSavePresets; }, 0},
        {"DebugInfo=true\r\n", [](const Settings& s) -> double { return s.DebugInfo; }, 0},
        {"DebugInfo=1\r\n", [](const Settings& s) -> double { return s.DebugInfo; }, 1},
        {"ScreenshotOriginal=0\r\nScreenshotEffects=0\r\n",
         [](const Settings& s) -> double { return s.ScreenshotEffects; }, 1},
        {"ScreenshotOriginal=1\r\nScreenshotEffects=0\r\n",
         [](const Settings& s) -> double { return s.ScreenshotEffects; }, 0},
        {"MenuScale=3\r\n", [](const Settings& s) -> double { return s.MenuScale; }, 2.0},
        {"MenuScale=1.234\r\n", [](const Settings& s) -> double { return s.MenuScale; }, 1.23f},
        {"MenuScale=abc\r\n", [](const Settings& s) -> double { return s.MenuScale; }, 0.75},
        {"MenuScale=nan\r\n", [](const Settings& s) -> double { return s.MenuScale; }, 0.75},
        {"MenuScale=  1.5e0x\r\n", [](const Settings& s) -> double { return s.MenuScale; }, 1.5},
        {"MenuOpacity=0.05\r\n", [](const Settings& s) -> double { return s.MenuOpacity; }, 0.2f},
        {"MenuOpacity=letters\r\n", [](const Settings& s) -> double { return s.MenuOpacity; }, 0.2f},
        {"MenuX=0.5\r\n", [](const Settings& s) -> double { return s.MenuX; }, -1},
        {"MenuX=1.5\r\nMenuY=0.5\r\n", [](const Settings& s) -> double { return s.MenuY; }, -1},
        {"MenuX=0.25\r\nMenuY=1\r\n", [](const Settings& s) -> double { return s.MenuX; }, 0.25},
        {"DebugInfoX=0.25\r\nDebugInfoY=-0.1\r\n",
         [](const Settings& s) -> double { return s.DebugInfoX; }, 1.0},
        {"DebugInfoSize=250\r\n", [](const Settings& s) -> double { return s.DebugInfoSize; }, 250},
        {"DebugInfoSize=-7px\r\n", [](const Settings& s) -> double { return s.DebugInfoSize; }, -7},
        {"DebugInfoSize=letters\r\n", [](const Settings& s) -> double { return s.DebugInfoSize; }, 0},
        {"MenuButtons=2\r\n", [](const Settings& s) -> double { return s.MenuButtons; }, 2},
        {"MenuButtons=3\r\n", [](const Settings& s) -> double { return s.MenuButtons; }, 0},
        {"MenuButtons=1.0\r\n", [](const Settings& s) -> double { return s.MenuButtons; }, 0},
    };
    for (const auto& test : cases) {
        const Settings settings = LoadWithHost(test.lines);
        EXPECT_EQ(test.field(settings), test.expected) << test.lines;
    }
}

TEST_F(SettingsTest, SaveKeepsOtherSectionsAndLoadReadsTheRecordBack) {
    // The file starts with a byte order mark and holds a section and a key that Settings does not
    // know. All of them have to survive the save.
    WriteFile("\xEF\xBB\xBF; user note\r\n[PERFORMANCE.Game]\r\nFrameRateLimit=60\r\n"
              "[HOST]\r\nUnknown=kept\r\nMenuX=0.100\r\nMenuY=0.200\r\n");
    Settings settings = LoadSettings(folders);
    EXPECT_EQ(settings.MenuX, 0.1f);
    settings.CompareKey = {};
    // Modifier bits are combined with or, and the save writes them in the order Ctrl, Alt,
    // whatever the order they were given in.
    settings.ScreenshotKey = {ModifierCtrl | ModifierAlt, 546};
    settings.MenuScale = 1.25f;
    // Going back to -1 has to be written out as -1.000. Leaving the old lines in place would bring
    // the position 0.1, 0.2 back at the next load.
    settings.MenuX = -1.0f;
    settings.MenuY = -1.0f;
    settings.DebugInfoLines = "fps,-gpu";
    settings.PresetPath = folder.path() / "presets" / "Mine.ini";
    // One folder lies inside the data folder and is written relative to it, as fx; the other lies
    // outside and keeps its full path.
    settings.EffectSearchPaths = {folder.path() / "fx", "/srv/fx"};
    settings.PreprocessorDefinitions = {{"A", "1"}, {"B", ""}};
    ASSERT_TRUE(SaveSettings(settings, folders));

    const std::string text = ReadFileText(File());
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF; user note\r\n[PERFORMANCE.Game]\r\nFrameRateLimit=60\r\n", 0), 0u);
    // Scales and opacities are written with two decimals and positions with three. A definition
    // without a value is written as its bare name, so {"B", ""} becomes B.
    for (const char* line : {"Unknown=kept\r\n", "CompareKey=\r\n", "ScreenshotKey=Ctrl+Alt+A\r\n",
                             "MenuScale=1.25\r\n", "MenuX=-1.000\r\n", "MenuY=-1.000\r\n",
                             "MenuOpacity=0.60\r\n", "DebugInfoX=1.000\r\n", "PresetPath=presets/Mine.ini\r\n",
                             "EffectSearchPaths=fx,/srv/fx\r\n", "PreprocessorDefinitions=A=1,B\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }

    // Reading the file again shows that the written forms lose nothing: the relative paths become
    // full ones and the bare B gets its empty value.
    const Settings again = LoadSettings(folders);
    EXPECT_EQ(again.CompareKey, (Shortcut{}));
    EXPECT_EQ(again.ScreenshotKey, settings.ScreenshotKey);
    EXPECT_EQ(again.MenuScale, 1.25f);
    EXPECT_EQ(again.MenuX, -1.0f);
    EXPECT_EQ(again.MenuY, -1.0f);
    EXPECT_EQ(again.DebugInfoLines, "fps,-gpu");
    EXPECT_EQ(again.PresetPath, settings.PresetPath);
    EXPECT_EQ(again.EffectSearchPaths, settings.EffectSearchPaths);
    EXPECT_EQ(again.PreprocessorDefinitions, settings.PreprocessorDefinitions);
}

// Nor is a loop of links at the file's name.
TEST_F(SettingsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    // One byte more than the limit, so a file of exactly the limit is not what is tested here.
    const std::uintmax_t pastLimit = kLargestIniFile + 1;
    const std::filesystem::path elsewhere = folder.path() / "someone-elses.ini";
    ASSERT_TRUE(WriteFileAtomically(elsewhere, "[INPUT]\nToggleKey=F5\nSecret=1\n"));
    const struct {
        const char* name;
        // Puts the unreadable file in place. The link case names itself as its target, so
        // following it does not come to an end.
        std::function<void()> plant;
        std::function<bool()> unchanged;
        std::string why;  // a message of its own, when there is one
    } cases[] = {
        {"link", [&] { std::filesystem::create_symlink("Corvanta.ini", File()); },
         [&] { return std::filesystem::is_symlink(File()); }, ""},
        {"past the size limit",
         [&] {
             // The stream is closed at the end of this statement, before the file is stretched.
             // resize_file pads with zero bytes, so no large text has to be written.
             std::ofstream(File()) << "[HOST]\nToggleKey=1\n";
             std::filesystem::resize_file(File(), pastLimit);
         },
         [&] { return std::filesystem::file_size(File()) == pastLimit; },
         "Could not read " + File().string() +
             ": it is larger than the 8 MB that Corvanta reads of a settings or preset file, so it was left as it "
             "is."},
    };
    for (const auto& c : cases) {
        // remove takes away the link itself and does not follow it, so it also clears the loop of
        // the first case.
        std::filesystem::remove(File());
        ClearRecentMessages();
        c.plant();
        const Settings settings = LoadSettings(folders);
        EXPECT_EQ(settings.ToggleKey, (Shortcut{0, 519})) << c.name;
        // A load normally adds missing defaults to the file. When it could not read the file, it
        // must not do so, or it would replace settings that it has not seen.
        EXPECT_TRUE(c.unchanged()) << c.name;
        EXPECT_TRUE(HasMessage("Could not read " + File().string() + ", so it is left unchanged.")) << c.name;
        // The size limit is explained in a message of its own, beside the general one. The link
        // case has none.
        if (!c.why.empty()) {
            EXPECT_TRUE(HasMessage(c.why)) << c.name;
        }

        // The settings in hand are the defaults, so saving them would lose what the file holds;
        // the save reports failure instead.
        EXPECT_FALSE(SaveSettings(settings, folders)) << c.name;
        EXPECT_TRUE(c.unchanged()) << c.name;
    }
    EXPECT_EQ(ReadFileText(elsewhere), "[INPUT]\nToggleKey=F5\nSecret=1\n");
}

// Settings that another user can change could be theirs: the defaults are used instead, the file
// is named once and never written over, and a file only the user can change is read again.
TEST_F(SettingsTest, AFileOthersCanChangeIsNamedOnceAndNeverWrittenOver) {
    const std::string theirs = "[INPUT]\r\nToggleKey=F5\r\n";
    WriteFile(theirs);
    // 0666 gives the group and all others write access, although the file still belongs to the
    // user.
    std::filesystem::permissions(File(), std::filesystem::perms(0666));
    Settings settings = LoadSettings(folders);
    EXPECT_EQ(settings.ToggleKey, (Shortcut{0, 519}));
    EXPECT_FALSE(SaveSettings(settings, folders));
    // A second load finds the same state and must not add to the warnings counted below.
    LoadSettings(folders);
    EXPECT_EQ(testing_support::ReadAll(File()), theirs);
    int warnings = 0;
    for (const LogEntry& entry : RecentMessages()) warnings += entry.level == LogWarning;
    EXPECT_EQ(warnings, 1);
    // The file is the user's own, so the user can take the others' write access away.
    EXPECT_TRUE(HasMessage(File().string() +
                           " can be changed by other users, so Corvanta leaves it out, starts with its default "
                           "settings and does not write over it. Take their write access away, for example with "
                           "chmod go-w " +
                           File().string() + "."));

    // With 0644 the user alone can write, so the same file is read and its F5 takes effect.
    std::filesystem::permissions(File(), std::filesystem::perms(0644));
    EXPECT_NE(LoadSettings(folders).ToggleKey, (Shortcut{0, 519}));
}

// The user's own link to their own settings (as dotfile managers make) is read where it leads, and
// a save replaces the file it leads to and keeps the link; a link into another user's folder or
// one that anyone may write to is named with where it leads, and neither read nor written.
TEST_F(SettingsTest, ALinkToTheFileIsUsedOnlyWhereItLeadsPasses) {
    std::string kept = FirstStartFile;
    // 14 is the length of "ToggleKey=Home". The changed key tells whether the file was read, and
    // since the text is otherwise complete, loading it has nothing to add.
    kept.replace(kept.find("ToggleKey=Home"), 14, "ToggleKey=F5");
    int number = 0;
    for (const testing_support::LinkTarget& c : testing_support::LinkTargets()) {
        ClearRecentMessages();
        // A data folder of each case's own, as a file is named once in a run.
        const std::string name = std::to_string(++number);
        const std::filesystem::path data = folder.path() / ("data" + name), conf = folder.path() / ("conf" + name);
        const std::filesystem::path link = data / "Corvanta.ini", target = conf / "Corvanta.ini";
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(conf);
        std::ofstream(target, std::ios::binary) << kept;
        std::filesystem::create_symlink(target, link);
        // Applied last, when the folder and the file in it are finished. An empty c.why means that
        // the link must be accepted; otherwise it is the reason that the warning has to give.
        c.judge(conf);
        const SettingsFolders linked{data, "/home/me"};

        Settings settings = LoadSettings(linked);
        // A load must not put a file of its own in the place of the link, in either case.
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
        if (c.why.empty()) {
            EXPECT_NE(settings.ToggleKey, (Shortcut{0, 519})) << c.name;
            EXPECT_TRUE(RecentMessages().empty()) << c.name;
            // Saving the default key makes the change visible: the file behind the link must now
            // say Home, while the link itself stays.
            settings.ToggleKey = Shortcut{0, 519};
            ASSERT_TRUE(SaveSettings(settings, linked)) << c.name;
            EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
            EXPECT_NE(ReadFileText(target).find("ToggleKey=Home"), std::string::npos) << c.name;
            continue;
        }
        EXPECT_EQ(settings.ToggleKey, (Shortcut{0, 519})) << c.name;
        EXPECT_TRUE(HasMessage(link.string() + " leads to " + conf.string() + ", which " + c.why +
                               ", so Corvanta leaves it out, starts with its default settings and does not write "
                               "over it."))
            << c.name;
        // The refusal also holds for saving, so that neither the link nor the file behind it is
        // replaced by the defaults.
        EXPECT_FALSE(SaveSettings(settings, linked)) << c.name;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
        EXPECT_EQ(testing_support::ReadAll(target), kept) << c.name;
    }
}

TEST_F(SettingsTest, AFailedWriteIsReported) {
    // The folder takes the name of the temporary file and holds an entry, so it cannot simply be
    // removed to make room.
    std::filesystem::create_directories(folder.path() / "Corvanta.ini.tmp" / "x");
    LoadSettings(folders);
    EXPECT_TRUE(HasMessage("Could not write " + File().string() + ": the name of its temporary file is taken."));
    EXPECT_FALSE(SaveSettings(Settings{}, folders));
}

// A save that fails is said once with its cause, however often the settings are saved, and is not
// tried again until something changes: a setting, or the file.
TEST_F(SettingsTest, AFailedSaveIsSaidOnceWithItsCauseAndTriedAgainOnlyAfterAChange) {
    WriteFile(FirstStartFile);
    // Setting the immutable flag needs privileges and a file system that supports it, so the test
    // is skipped where chattr fails. With the flag set, not even a rename can replace the file.
    if (std::system(("chattr +i '" + File().string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr +i is refused here";
    // The watch starts after the file was written, so the temporary file of that write is not
    // counted.
    testing_support::CreatedNames made(folder.path());
    ASSERT_TRUE(made.Watching());
    Settings settings = LoadSettings(folders);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(SaveSettings(settings, folders));
    // Twenty saves of the same settings make one temporary file. The later ones return false
    // without touching the disk.
    EXPECT_EQ(made.Made("Corvanta.ini.tmp"), 1) << "tried once";
    settings.MenuScale = 1.5f;
    EXPECT_FALSE(SaveSettings(settings, folders));
    EXPECT_FALSE(SaveSettings(settings, folders));
    // The count covers what was made since the last asking. The first save after the change makes
    // one more try, and the second is again answered without one.
    EXPECT_EQ(made.Made("Corvanta.ini.tmp"), 1) << "tried again after a change of a setting";
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "Could not write " + File().string() + ": the file is marked immutable.\n";
    size_t count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    // Two tries failed for the same cause, yet the message is logged once.
    EXPECT_EQ(count, 1u) << log;

    // Taking the flag away changes the file, which is enough for the same settings to be tried
    // again. It also has to happen before the folder can be removed.
    ASSERT_EQ(std::system(("chattr -i '" + File().string() + "'").c_str()), 0);
    EXPECT_TRUE(SaveSettings(settings, folders)) << "the file changed";
    EXPECT_EQ(LoadSettings(folders).MenuScale, 1.5f);
}

// The settings file keeps its access list, its attributes and its other names through a save.
TEST_F(SettingsTest, ASaveKeepsTheFilesAccessAndOtherNames) {
    if (const std::string why = testing_support::WhyAccessCannotBeTried(folder.path()); !why.empty())
        GTEST_SKIP() << why;
    // This load creates the file with the defaults, and the changed scale gives the save something
    // to write.
    Settings settings = LoadSettings(folders);
    settings.MenuScale = 1.25f;
    // The helper runs the save itself and returns what was lost; an empty text means that
    // everything was kept.
    EXPECT_EQ(testing_support::KeepsAccessAndNames(File(), FirstStartFile, [&] { SaveSettings(settings, folders); }),
              "");
}

// Build machines often carry the locale sources but no compiled locale: compile one then.
bool UseDecimalCommaLocale(const std::filesystem::path& folder) {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) return true;
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // Just a failure to run the command counts here. Whether a usable locale came out of it is
    // decided by the second setlocale.
    if (std::system(command.c_str()) == -1) return false;
    // LOCPATH makes the C library look for compiled locales in this folder. It has to be set
    // before the locale is asked for again.
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST_F(SettingsTest, NumbersIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A copy is needed, because a later setlocale may overwrite the text that the pointer refers
    // to.
    const std::string kept = previous != nullptr ? previous : "C";
    TempFolder locales;
    const bool decimalComma = UseDecimalCommaLocale(locales.path());
    // The locale is loaded by now, so the variable can go before it affects anything else in the
    // process.
    unsetenv("LOCPATH");
    if (!decimalComma) {
        GTEST_SKIP() << "no locale with a decimal comma can be installed or compiled";
    }
    char formatted[16];
    std::snprintf(formatted, sizeof formatted, "%.1f", 1.5);
    // Makes sure that the decimal comma is really in force. Without it the checks below would pass
    // and show nothing.
    EXPECT_STREQ(formatted, "1,5");
    const Settings read = LoadWithHost("MenuScale=1.5\r\n");
    Settings settings = read;
    settings.MenuOpacity = 0.75f;
    SaveSettings(settings, folders);
    // The locale belongs to the whole process, so it is put back as soon as the load and the save
    // are done.
    std::setlocale(LC_NUMERIC, kept.c_str());
    // A conversion that follows the locale would stop at the point and read 1.5 as 1, and would
    // write 0.75 as 0,75.
    EXPECT_EQ(read.MenuScale, 1.5f);
    EXPECT_NE(ReadFileText(File()).find("MenuOpacity=0.75\r\n"), std::string::npos);
}

TEST(DefinitionsTest, ParseAndJoin) {
    // An entry without a name, such as "=2" or the gap between two commas, is dropped. "C=" and
    // "C" mean the same, a name with an empty value, so joining gives the shorter form.
    const std::vector<Definition> parsed = ParseDefinitions("A=1,B,=2,,C=");
    const std::vector<Definition> expected = {{"A", "1"}, {"B", ""}, {"C", ""}};
    EXPECT_EQ(parsed, expected);
    EXPECT_EQ(JoinDefinitions(parsed), "A=1,B,C");
    // Spaces belong to the name and the value and are not trimmed.
    EXPECT_EQ(ParseDefinitions(" A = 1 ")[0], (Definition{" A ", " 1 "}));
    EXPECT_TRUE(ParseDefinitions("").empty());
}

}  // namespace
