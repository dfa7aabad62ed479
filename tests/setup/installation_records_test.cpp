#include "setup/installation_records.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/start_with_system.hpp"
#include "setup/setup_log.hpp"
#include "setup_test_folder.hpp"
#include "support/link_targets.hpp"
#include "support/scoped_variable.hpp"
#include "support/test_files.hpp"

namespace {

// The record of the installation may be the user's own link to a copy of theirs: it is read where
// it leads. One leading where others can change things counts as no record, so nobody else's
// folder is taken for the installation, and the log names it once in a run with where it leads.
TEST(InstallationRecords, ARecordThatIsALinkIsReadOnlyWhereItLeadsPasses)
{
    const SetupTestFolder logs;
    setup::OpenSetupLog(logs.Path() / "setup.log");
    std::vector<std::string> refusals;
    for (const testing_support::LinkTarget& target : testing_support::LinkTargets()) {
        SCOPED_TRACE(target.name);
        const SetupTestFolder home, copies;
        const testing_support::ScopedVariable config("XDG_CONFIG_HOME", (home.Path() / "config").string());
        testing_support::WriteFile(copies.Path() / "Uninstall.ini", "[Uninstall]\nInstallLocation=/opt/corvanta\n");
        std::filesystem::create_directories(home.Path() / "config" / "Corvanta");
        std::filesystem::create_symlink(copies.Path() / "Uninstall.ini", setup::UninstallRecordPath());
        target.judge(copies.Path());
        EXPECT_EQ(setup::RegisteredInstallLocation(),
                  target.why.empty() ? std::filesystem::path("/opt/corvanta") : std::filesystem::path());
        if (!target.why.empty())
            refusals.push_back(setup::UninstallRecordPath().string() + " leads to " + copies.Path().string() +
                               ", which " + target.why + ", so Setup leaves it out.\r\n");
    }
    const std::string log = testing_support::ReadAll(logs.Path() / "setup.log");
    ASSERT_FALSE(refusals.empty());
    EXPECT_NE(log.find(refusals.front()), std::string::npos) << log;
    for (size_t later = 1; later < refusals.size(); ++later) EXPECT_EQ(log.find(refusals[later]), std::string::npos);
}

// The install folder's name may hold what a command's quoting gives a meaning to: the record
// quotes it as the applications menu's entries do, so each command reads back naming the copy of
// Setup in that folder, and the folder reads back as it was.
TEST(InstallationRecords, TheRecordQuotesTheFolderSoThatItReadsBackEqual)
{
    const SetupTestFolder home, parent;
    const testing_support::ScopedVariable config("XDG_CONFIG_HOME", (home.Path() / "config").string());
    const std::filesystem::path folder = parent.Path() / "Cor\"van\"ta \\\" $HOME `id` 100% a\\nb\nc";
    std::filesystem::create_directories(folder);
    platform::FolderProblem problem;
    const platform::HeldFolder held = platform::HeldFolder::Open(folder, problem);
    ASSERT_TRUE(held);
    setup::RegisterUninstall(held, {});

    const std::string record = testing_support::ReadAll(setup::UninstallRecordPath());
    const std::string setupCopy = (folder / "Corvanta-Setup").string();
    for (const char* key : {"UninstallString=", "QuietUninstallString=", "ModifyPath="}) {
        const size_t start = record.find(std::string("\n") + key);
        ASSERT_NE(start, std::string::npos) << key << "\n" << record;
        const size_t from = start + 1 + std::string(key).size();
        const std::string value = record.substr(from, record.find('\n', from) - from);
        EXPECT_EQ(platform::FirstExecArgument(value), setupCopy) << value;
    }
    EXPECT_NE(record.find("\nUninstallString=\"" + parent.Path().string() +
                          "/Cor\\\\\"van\\\\\"ta \\\\\\\\\\\\\" \\\\$HOME \\\\`id\\\\` 100%% a\\\\\\\\nb\\nc/Corvanta-Setup\" "
                          "--uninstall\n"),
              std::string::npos)
        << record;
    EXPECT_EQ(setup::RegisteredInstallLocation(), folder);
}

}  // namespace
