// Closing a copy of the main program that runs from the installation folder, under Xvfb: stand-ins
// with the main program's message-window class, one started from a copy inside the folder and
// one from elsewhere.

#include "setup/running_program.hpp"

#include "setup_test_folder.hpp"
#include "support/test_window.hpp"
#include "support/xvfb_display.hpp"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

TEST(RunningProgram, OnlyTheCopyThatRunsFromTheFolderIsClosed)
{
    XvfbDisplay display;
    std::string error;
    ASSERT_TRUE(display.Start(error)) << error;
    SetupTestFolder folder;
    const std::filesystem::path installed = folder.Path() / "Corvanta" / "Corvanta";
    std::filesystem::create_directories(installed.parent_path());
    std::filesystem::copy_file(CORVANTA_BINARY_DIR "/corvanta_test_window", installed);

    testing_support::TestWindow inside;
    testing_support::TestWindow elsewhere;
    ASSERT_TRUE(inside.Start("Corvanta", 40, 40, "CorvantaMessages", installed.string()));
    ASSERT_TRUE(elsewhere.Start("Corvanta", 40, 40, "CorvantaMessages"));

    EXPECT_TRUE(setup::FindRunningProgram(installed.parent_path()));
    EXPECT_FALSE(setup::FindRunningProgram(folder.Path() / "Other"));
    EXPECT_FALSE(setup::FindRunningProgram(""));
    setup::CloseRunningProgram(installed.parent_path());
    EXPECT_FALSE(setup::FindRunningProgram(installed.parent_path()));
    EXPECT_EQ(waitpid(inside.Pid(), nullptr, WNOHANG), inside.Pid()) << "the copy inside the folder has ended";
    EXPECT_EQ(kill(elsewhere.Pid(), 0), 0) << "the other copy still runs";
}

}  // namespace
