/*
 * Runs CheckInstallFolder over a table of paths and compares the sentence it returns, where an
 * empty one means the folder may be used. The test first builds real folders with different modes
 * and groups, since the answer depends on what is on disk as well as on the path's text.
 * Expectations that depend on the user running the test are worked out beforehand: root can write
 * anywhere, and the group cases need accounts the machine may not have.
 */
#include "setup/install_folder_check.hpp"

#include "setup_test_folder.hpp"
#include "support/other_users.hpp"
#include "support/test_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

const std::string kFullPath = "Enter a full folder path, such as /home/you/Games/Corvanta.";
const std::string kRoblox = "That is Roblox's folder, which Roblox replaces when it updates. Pick another folder.";
const std::string kNotWritable = "Setup cannot write to this folder. Pick another one, such as the suggested folder.";

TEST(InstallFolderCheck, NamesWhatIsWrongWithTheFolder)
{
    SetupTestFolder folder;
    const std::filesystem::path root = folder.Path();
    // An empty file is enough, as the name alone marks the folder as Roblox's. The path under
    // AppData in the table does not exist and is refused by its text.
    testing_support::WriteFile(root / "game" / "RobloxPlayerBeta.exe", "");
    std::filesystem::create_directories(root / "locked");
    chmod((root / "locked").c_str(), 0555);
    for (const auto& [name, mode] :
         {std::pair{"group", 02775}, std::pair{"own-group", 0775}, std::pair{"anybody", 0777},
          std::pair{"sticky", 01777}}) {
        std::filesystem::create_directories(root / name);
        // The mode is set apart from the creation because the umask would cut it: with 022, a
        // folder asked for as 0777 is made as 0755.
        chmod((root / name).c_str(), mode);
    }
    // A group that another user is in, and one that no one but this user is in.
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    const std::optional<gid_t> own = testing_support::PrivateGroup();
    // The order matters: other and own are read only once both are known to hold a value. A user
    // who may not give a folder to the group makes chown fail, which also turns the group cases
    // off.
    const bool groups = other && own && chown((root / "group").c_str(), geteuid(), other->group) == 0 &&
                        chown((root / "own-group").c_str(), geteuid(), *own) == 0;
    const std::string shared = " can be changed by other users, so Setup does not install Corvanta there. "
                               "Pick another folder.";
    // Mode 0555 does not stop root, so the expected answer for the locked folder follows from what
    // access reports.
    const bool rootWritesAnyway = access((root / "locked").c_str(), W_OK) == 0;

    std::vector<std::pair<std::filesystem::path, std::string>> cases = {
        {"/", kFullPath},
        {root / "Games" / "", kFullPath},
        {"Games/Corvanta", kFullPath},
        {"", kFullPath},
        {root / "game", kRoblox},
        {root / "wine/drive_c/users/me/AppData/Local/Roblox/Versions/version-1", kRoblox},
        {root / "not" / "there" / "yet", ""},
        {root, ""},
        {root / "locked" / "Corvanta", rootWritesAnyway ? "" : kNotWritable},
        {root / "anybody", (root / "anybody").string() + shared},
        // Anybody could rename the folder Setup would make there and put theirs in its place.
        {root / "anybody" / "Corvanta", (root / "anybody").string() +
                                            " can be changed by other users, so Setup does not install Corvanta in " +
                                            (root / "anybody" / "Corvanta").string() + ". Pick another folder."},
        // As in /tmp, the new folder would be the user's own, which nobody else can rename.
        {root / "sticky" / "Corvanta", ""},
        {root / "sticky" / "new" / "Corvanta", ""},
        {root / "sticky", (root / "sticky").string() + shared},
    };
    if (groups) {
        cases.push_back({root / "group", (root / "group").string() + shared});
        cases.push_back({root / "own-group", ""});
    } else {
        std::printf("No group of another user that this user may give a folder to: group folders not checked.\n");
    }
    for (const auto& [path, message] : cases) EXPECT_EQ(setup::CheckInstallFolder(path), message) << path;
    // The six are game, locked, group, own-group, anybody and sticky. The count also shows that
    // checking paths such as not/there/yet creates none of their folders.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 6) << "the probe file stays behind";
    chmod((root / "locked").c_str(), 0755);
}

}  // namespace
