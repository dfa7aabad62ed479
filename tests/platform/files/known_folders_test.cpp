/*
 * Checks how the home, Pictures and executable folders are found. The fixture points the
 * environment at a fresh folder with its own config folder, and each test then writes, links or
 * leaves out user-dirs.dirs there before asking for the Pictures folder. An empty path stands for
 * no folder throughout.
 */
#include "platform/files/known_folders.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "platform/files/executable_folder.hpp"
#include "support/link_targets.hpp"

namespace {

// Points HOME and XDG_CONFIG_HOME at a fresh folder for one test.
class KnownFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder = std::filesystem::temp_directory_path() /
                 ("corvanta-folders-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(folder / "config");
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void WriteUserDirs(const std::string& text) const {
        // The stream is a temporary, so the text is flushed and the file closed before the test
        // asks for a folder.
        std::ofstream(folder / "config" / "user-dirs.dirs") << text;
    }

    std::filesystem::path folder;
};

TEST_F(KnownFoldersTest, PicturesFolderComesFromTheUserDirectories) {
    EXPECT_EQ(platform::HomeFolder(), folder);
    EXPECT_EQ(platform::PicturesFolder(), std::filesystem::path());

    WriteUserDirs("# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(platform::PicturesFolder(), folder / "Bilder");

    WriteUserDirs("XDG_PICTURES_DIR=\"/srv/pictures\"\n");
    EXPECT_EQ(platform::PicturesFolder(), std::filesystem::path("/srv/pictures"));

    // The home folder itself turns the Pictures folder off.
    WriteUserDirs("XDG_PICTURES_DIR=\"$HOME/\"\n");
    EXPECT_EQ(platform::PicturesFolder(), std::filesystem::path());

    // A pipe in the file's place holds nothing up and names no folder.
    std::filesystem::remove(folder / "config" / "user-dirs.dirs");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    ASSERT_EQ(mkfifo((folder / "config" / "user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(platform::PicturesFolder(), std::filesystem::path());
}

// The user's own link (as a dotfile manager makes) is read where it leads; one leading where
// others can change things names no folder, and the caller learns where it leads.
TEST_F(KnownFoldersTest, UserDirectoriesThroughALinkAreReadOnlyWhereItLeadsPasses) {
    int number = 0;
    for (const testing_support::LinkTarget& target : testing_support::LinkTargets()) {
        SCOPED_TRACE(target.name);
        // Each target gets a folder of its own (dotfiles1, dotfiles2 and so on), so that what one
        // judge does to its folder cannot affect the next.
        const std::filesystem::path copies = folder / ("dotfiles" + std::to_string(++number));
        std::filesystem::create_directories(copies);
        std::ofstream(copies / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"/srv/pictures\"\n";
        // This removes the link of the previous round, not the file it leads to; creating a link
        // fails while the name is taken.
        std::filesystem::remove(folder / "config" / "user-dirs.dirs");
        std::filesystem::create_symlink(copies / "user-dirs.dirs", folder / "config" / "user-dirs.dirs");
        target.judge(copies);
        platform::FolderProblem refused;
        EXPECT_EQ(platform::PicturesFolder(&refused),
                  target.why.empty() ? std::filesystem::path("/srv/pictures") : std::filesystem::path());
        // The refusal names the user's link first and then the folder it leads into, not the file
        // in that folder.
        const std::string told = (folder / "config" / "user-dirs.dirs").string() + " leads to " + copies.string() +
                                 ", which " + target.why;
        EXPECT_EQ(refused ? refused.Text() : std::string(), target.why.empty() ? std::string() : told);
    }
}

TEST_F(KnownFoldersTest, NoHomeMeansNoFolders) {
    unsetenv("HOME");
    // Both variables have to go, since XDG_CONFIG_HOME alone would still name the config folder.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::HomeFolder(), std::filesystem::path());
    EXPECT_EQ(platform::PicturesFolder(), std::filesystem::path());
}

TEST(ExecutableFolderTest, IsTheFolderOfTheRunningProgram) {
    const std::filesystem::path folder = platform::ExecutableFolder();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // This ties the test to the name of its own binary, which must stay platform_tests.
    EXPECT_TRUE(std::filesystem::exists(folder / "platform_tests"));
}

}  // namespace
