#include "setup/installation_records.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "setup_test_folder.hpp"
#include "support/link_targets.hpp"
#include "support/scoped_variable.hpp"
#include "support/test_files.hpp"

namespace {

// The record of the installation may be the user's own link to a copy of theirs: it is read where
// it leads. One leading where others can change things counts as no record, so nobody else's
// folder is taken for the installation.
TEST(InstallationRecords, ARecordThatIsALinkIsReadOnlyWhereItLeadsPasses)
{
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
    }
}

}  // namespace
