#include "setup/setup_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "setup/desktop_entries.hpp"
#include "setup/file_list.hpp"
#include "setup/installation_records.hpp"
#include "setup_test_folder.hpp"
#include "support/kept_access.hpp"
#include "support/scoped_variable.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

const setup::StartMenuShortcut kShortcut{"Corvanta.desktop", "Corvanta", "Corvanta", "Effects over games"};

// The files of the user's records that the setup replaces: the menu entry, the uninstall record and
// the installation's file list, each written by the setup's own call for it.
struct RecordFile {
    const char* name;
    fs::path file;
    std::function<void()> write;
};

std::vector<RecordFile> RecordFiles(const fs::path& home, const fs::path& installation)
{
    return {
        {"menu entry", home / "Corvanta.desktop",
         [=] { setup::CreateShortcut(home / "Corvanta.desktop", installation / "Corvanta", kShortcut); }},
        {"uninstall record", setup::UninstallRecordPath(),
         [=] {
             platform::FolderProblem problem;
             setup::RegisterUninstall(platform::HeldFolder::Open(installation, problem), {"Corvanta"});
         }},
        {"file list", installation / "Halvorind-Setup.files",
         [=] {
             platform::FolderProblem problem;
             setup::WriteFileList(platform::HeldFolder::Open(installation, problem), {"Corvanta", "LICENSE"});
         }},
    };
}

// An installed program and the folder of its records, under the home.
fs::path MakeInstallation(const fs::path& home)
{
    const fs::path installation = home / "Corvanta";
    fs::create_directories(installation);
    fs::create_directories(home / "config" / "Corvanta");
    testing_support::WriteFile(installation / "Corvanta", "program");
    testing_support::WriteFile(installation / "LICENSE", "licence");
    return installation;
}

// Each is written where the user's own link at its name leads, and the link stays; one leading to
// a device is refused with where it leads and why, and nothing is written.
TEST(SetupFiles, RecordsAreWrittenThroughTheUsersOwnLink)
{
    const SetupTestFolder home, copies;
    const testing_support::ScopedVariable config("XDG_CONFIG_HOME", (home.Path() / "config").string());
    const fs::path installation = MakeInstallation(home.Path());
    for (const RecordFile& record : RecordFiles(home.Path(), installation)) {
        SCOPED_TRACE(record.name);
        const fs::path kept = copies.Path() / record.file.filename();
        testing_support::WriteFile(kept, "old");
        fs::create_symlink(kept, record.file);
        EXPECT_NO_THROW(record.write());
        EXPECT_TRUE(fs::is_symlink(record.file));
        EXPECT_NE(testing_support::ReadAll(kept), "old");

        fs::remove(record.file);
        fs::create_symlink("/dev/null", record.file);
        try {
            record.write();
            ADD_FAILURE() << "written through a link to a device";
        } catch (const std::exception& error) {
            const std::string sentence = "Could not write " + record.file.string() + ": " + record.file.string() +
                                         " leads to /dev/null, which is a device, not a file.";
            EXPECT_NE(std::string(error.what()).find(sentence), std::string::npos) << error.what();
        }
        EXPECT_TRUE(fs::is_symlink(record.file));
        fs::remove(record.file);
    }
}

// Each keeps its access list, its attributes and its other names.
TEST(SetupFiles, RecordsKeepTheirAccessAndOtherNames)
{
    const SetupTestFolder home;
    if (const std::string why = testing_support::WhyAccessCannotBeTried(home.Path()); !why.empty()) GTEST_SKIP() << why;
    const testing_support::ScopedVariable config("XDG_CONFIG_HOME", (home.Path() / "config").string());
    const fs::path installation = MakeInstallation(home.Path());
    for (const RecordFile& record : RecordFiles(home.Path(), installation))
        EXPECT_EQ(testing_support::KeepsAccessAndNames(record.file, "old", record.write), "") << record.name;
}

}  // namespace
