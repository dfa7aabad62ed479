/*
 * Checks how paths become the texts stored in settings and back, how file names are made from
 * titles, and which standard folders are chosen. SettingsPathText shortens a path for storing and
 * ResolveSettingsPath expands the text again; JoinPathList and ParsePathList do the same for comma
 * lists. These take the data and profile folders as a SettingsFolders value, so Windows and POSIX
 * rules both run in one build. The last test depends on the running process instead.
 */
#include "core/data_folder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const SettingsFolders WindowsFolders{"C:\\Games\\Tool", "C:\\Users\\Me"};
const SettingsFolders PosixFolders{"/opt/tool", "/home/me"};

// Only whole folder names count as a match, so /opt/tools does not lie inside /opt/tool. Under a
// Windows folder both slashes compare equal and the shortened text gets backslashes. The data
// folder itself becomes ".", which keeps it apart from the empty path.
TEST(DataFolderTest, SettingsPathTextStoresPathsInsideTheDataFolderRelatively) {
    const struct {
        SettingsFolders folders;
        const char* path;
        const char* text;
    } cases[] = {
        {WindowsFolders, "C:\\Games\\Tool\\presets\\A\\x.ini", "presets\\A\\x.ini"},
        {WindowsFolders, "C:/Games/Tool/presets/x.ini", "presets\\x.ini"},
        {WindowsFolders, "C:\\Games\\Other\\x.ini", "C:\\Games\\Other\\x.ini"},
        {WindowsFolders, "D:\\x.ini", "D:\\x.ini"},
        {WindowsFolders, "C:\\Games\\Tool", "."},
        {WindowsFolders, "presets\\x.ini", "presets\\x.ini"},
        {WindowsFolders, "", ""},
        {PosixFolders, "/opt/tool/presets/x.ini", "presets/x.ini"},
        {PosixFolders, "/opt/tools/x.ini", "/opt/tools/x.ini"},
        {PosixFolders, "/opt/x.ini", "/opt/x.ini"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(SettingsPathText(test.path, test.folders), test.text) << test.path;
    }
}

// Under the Windows folders a text with a server name or another drive stands alone, and a leading
// slash keeps only the data folder's drive. C:fx joins the data folder because the drives agree,
// while D:fx stays as it is. A ~ is expanded alone or before a forward slash, so ~\fx is an
// ordinary folder name there.
TEST(DataFolderTest, ResolveSettingsPathFollowsTheJoiningRules) {
    // With no profile folder, the rest of a ~ text stays relative instead of starting at the root.
    const SettingsFolders noProfile{"C:\\Games\\Tool", ""};
    const struct {
        SettingsFolders folders;
        const char* text;
        const char* path;
    } cases[] = {
        {WindowsFolders, "~/Documents/fx", "C:\\Users\\Me\\Documents/fx"},
        {WindowsFolders, "~", "C:\\Users\\Me\\"},
        {WindowsFolders, "~\\fx", "C:\\Games\\Tool\\~\\fx"},
        {noProfile, "~/Documents/fx", "Documents/fx"},
        {WindowsFolders, "lumivane-shaders/Shaders", "C:\\Games\\Tool\\lumivane-shaders/Shaders"},
        {WindowsFolders, "E:\\fx", "E:\\fx"},
        {WindowsFolders, "e:/fx", "e:/fx"},
        {WindowsFolders, "\\\\server\\share\\fx", "\\\\server\\share\\fx"},
        {WindowsFolders, "\\\\?\\C:\\fx", "\\\\?\\C:\\fx"},
        {WindowsFolders, "\\fx", "C:\\fx"},
        {WindowsFolders, "/fx", "C:/fx"},
        {WindowsFolders, "D:fx", "D:fx"},
        {WindowsFolders, "C:fx", "C:\\Games\\Tool\\fx"},
        {WindowsFolders, ".", "C:\\Games\\Tool\\."},
        {WindowsFolders, "..\\x.ini", "C:\\Games\\Tool\\..\\x.ini"},
        {PosixFolders, "presets/x.ini", "/opt/tool/presets/x.ini"},
        {PosixFolders, "/srv/fx", "/srv/fx"},
        {PosixFolders, "~/fx", "/home/me/fx"},
        // Stored texts may come from Windows: both slashes separate their elements.
        {PosixFolders, "presets\\A\\x.ini", "/opt/tool/presets/A/x.ini"},
        {PosixFolders, ".\\fx", "/opt/tool/./fx"},
        {PosixFolders, "..\\x.ini", "/opt/tool/../x.ini"},
        {PosixFolders, "\\fx", "/fx"},
        {PosixFolders, "~/Documents\\fx", "/home/me/Documents/fx"},
        {{"/opt/tool", ""}, "~/Documents\\fx", "Documents/fx"},
    };
    for (const auto& test : cases) {
        // Compared as strings to pin the separators too; path equality would overlook a doubled
        // slash.
        EXPECT_EQ(ResolveSettingsPath(test.text, test.folders).string(), test.path) << test.text;
    }
}

TEST(DataFolderTest, PathListsSplitAtCommasAndDropWildcardSuffixes) {
    const std::vector<std::filesystem::path> paths =
        ParsePathList("fx/**,, more,/**,tex\\**,a\\**/**,.\\b\\c\\**", PosixFolders);
    const std::vector<std::filesystem::path> expected = {
        "/opt/tool/fx", "/opt/tool/ more", "/opt/tool/tex", "/opt/tool/a", "/opt/tool/./b/c"};
    EXPECT_EQ(paths, expected);
    EXPECT_TRUE(ParsePathList("", PosixFolders).empty());

    EXPECT_EQ(JoinPathList({}, PosixFolders), "");
    EXPECT_EQ(JoinPathList({"/opt/tool/fx"}, PosixFolders), "fx");
    EXPECT_EQ(JoinPathList({"/opt/tool/fx", "", "/srv/tex"}, PosixFolders), "fx,/srv/tex");
}

// Each forbidden character or control byte becomes one space, then spaces and dots are cut from
// both ends. The length limit is 80 bytes but no UTF-8 character is split: 30 characters of three
// bytes make 90, and the cut falls at 78, the last multiple of 3 that fits.
TEST(DataFolderTest, FileNameFromTitle) {
    const std::string twoByte = "\xC3\xA9";
    const std::string threeByte = "\xE2\x82\xAC";
    std::string hundredTwoByte, thirtyThreeByte;
    for (int i = 0; i < 100; ++i) hundredTwoByte += twoByte;
    for (int i = 0; i < 30; ++i) thirtyThreeByte += threeByte;
    const struct {
        std::string title;
        std::string name;
    } cases[] = {
        {"Game: Part 2?", "Game  Part 2"},
        {"a\\b/c:d*e?f\"g<h>i|j\x01k\x7Fl", "a b c d e f g h i j k l"},
        {"Ratio: 1?x", "Ratio  1 x"},
        {" . .", "Corvanta"},
        {"", "Corvanta"},
        {"..Name..", "Name"},
        {hundredTwoByte, hundredTwoByte.substr(0, 80)},
        {thirtyThreeByte, thirtyThreeByte.substr(0, 78)},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(FileNameFromTitle(test.title), test.name) << test.title;
    }
}

TEST(DataFolderTest, ScreenshotsFolderFallsBackToTheProfileAndThenTheDataFolder) {
    EXPECT_EQ(ScreenshotsFolderFrom("/p", "/home/me", "/d"), std::filesystem::path("/p/Corvanta"));
    EXPECT_EQ(ScreenshotsFolderFrom("", "/home/me", "/d"),
              std::filesystem::path("/home/me/Pictures/Corvanta"));
    EXPECT_EQ(ScreenshotsFolderFrom("", "", "/d"), std::filesystem::path("/d/Screenshots"));
}

TEST(DataFolderTest, DataFolderIsTheExecutablesFolder) {
    char link[4096] = {};
    // readlink writes no terminating zero, so the buffer starts zeroed and its last byte is held
    // back.
    ASSERT_GT(readlink("/proc/self/exe", link, sizeof link - 1), 0);
    EXPECT_EQ(DataFolder(), std::filesystem::path(link).parent_path());
    // Equal addresses show that both calls return a reference to one lasting object.
    EXPECT_EQ(&DataFolder(), &DataFolder());
    EXPECT_EQ(PresetsRootFolder(), DataFolder() / "presets");
}

}  // namespace
