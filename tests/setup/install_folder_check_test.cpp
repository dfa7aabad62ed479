#include "setup/install_folder_check.hpp"

#include "setup_test_folder.hpp"
#include "support/test_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kFullPath = "Enter a full folder path, such as /home/you/Games/Corvanta.";
const std::string kRoblox = "That is Roblox's folder, which Roblox replaces when it updates. Pick another folder.";
const std::string kNotWritable = "Setup cannot write to this folder. Pick another one, such as the suggested folder.";

TEST(InstallFolderCheck, NamesWhatIsWrongWithTheFolder)
{
    SetupTestFolder folder;
    const std::filesystem::path root = folder.Path();
    testing_support::WriteFile(root / "game" / "RobloxPlayerBeta.exe", "");
    std::filesystem::create_directories(root / "locked");
    chmod((root / "locked").c_str(), 0555);
    for (const auto& [name, mode] : {std::pair{"group", 02775}, std::pair{"anybody", 0777}}) {
        std::filesystem::create_directories(root / name);
        chmod((root / name).c_str(), mode);
    }
    const std::string shared = " can be changed by other users, so Setup does not install Corvanta there. "
                               "Pick another folder.";
    const bool rootWritesAnyway = access((root / "locked").c_str(), W_OK) == 0;

    const std::pair<std::filesystem::path, std::string> cases[] = {
        {"/", kFullPath},
        {root / "Games" / "", kFullPath},
        {"Games/Corvanta", kFullPath},
        {"", kFullPath},
        {root / "game", kRoblox},
        {root / "wine/drive_c/users/me/AppData/Local/Roblox/Versions/version-1", kRoblox},
        {root / "not" / "there" / "yet", ""},
        {root, ""},
        {root / "locked" / "Corvanta", rootWritesAnyway ? "" : kNotWritable},
        {root / "group", (root / "group").string() + shared},
        {root / "anybody", (root / "anybody").string() + shared},
        {root / "anybody" / "Corvanta", ""},  // made by Setup, for the user alone
    };
    for (const auto& [path, message] : cases) EXPECT_EQ(setup::CheckInstallFolder(path), message) << path;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 4) << "the probe file stays behind";
    chmod((root / "locked").c_str(), 0755);
}

}  // namespace
