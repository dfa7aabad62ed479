/*
 * Checks that a program file, once opened, is read and started as that same file, and that a
 * private folder ends up open to its owner alone. The tests use real files, processes and
 * permissions in a temporary folder, and judge a started program by the file it leaves behind.
 */
#include "platform/held_program_file.hpp"
#include "platform/private_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/temp_folder.hpp"
#include "support/test_files.hpp"

namespace fs = std::filesystem;

namespace {

// What was checked is what runs: replacing the file's name after it was opened changes nothing.
TEST(HeldProgramFile, StartsTheOpenedFileEvenWhenItsNameIsReplaced)
{
    TempFolder folder;
    const fs::path program = folder.path() / "program";
    fs::copy_file("/bin/sh", program);
    platform::HeldProgramFile held;
    ASSERT_TRUE(held.Open(program));
    char head[4] = {};
    ASSERT_EQ(held.Read(0, head, sizeof head), sizeof head);
    // The literal is split because a hex escape takes in every hex digit after it, and the E would
    // become part of \x7f.
    EXPECT_EQ(std::string(head, 4), "\x7f" "ELF");

    // Removing the name first makes the copy a new file; writing over the old one would change the
    // very file that is held. /bin/false writes nothing, so ran.txt can only come from the held
    // shell.
    fs::remove(program);
    fs::copy_file("/bin/false", program);
    const long process = held.Start({"program", "-c", "echo held > ran.txt"}, folder.path());
    ASSERT_GT(process, 0);
    // The shell runs on its own after Start, so ran.txt may not be complete until the process has
    // ended.
    platform::WaitForProcessEnd(process);
    EXPECT_EQ(testing_support::ReadAll(folder.path() / "ran.txt"), "held\n");
}

TEST(HeldProgramFile, AFileThatCannotRunIsNotStarted)
{
    TempFolder folder;
    testing_support::WriteFile(folder.path() / "text", "just text\n");
    platform::HeldProgramFile held;
    ASSERT_TRUE(held.Open(folder.path() / "text"));
    EXPECT_EQ(held.Start({"text"}, folder.path()), -1);
    EXPECT_FALSE(held.Open(folder.path() / "missing"));
    EXPECT_EQ(held.Start({"missing"}, folder.path()), -1);
}

TEST(PrivateFolder, IsMadeForTheUserAloneAndNeverThroughALink)
{
    TempFolder folder;
    const fs::path made = folder.path() / "parent" / "private";
    ASSERT_TRUE(platform::CreatePrivateFolder(made));
    struct stat status{};
    ASSERT_EQ(stat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // A folder that already exists is accepted, but its rights are narrowed again, here from 0777
    // back to 0700.
    fs::permissions(made, fs::perms::all);
    EXPECT_TRUE(platform::CreatePrivateFolder(made));
    ASSERT_EQ(stat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // The link leads to a folder that was accepted just above, so the refusal comes from the link
    // itself.
    const fs::path link = folder.path() / "link";
    fs::create_directory_symlink(made, link);
    EXPECT_FALSE(platform::CreatePrivateFolder(link));
    testing_support::WriteFile(folder.path() / "file", "");
    EXPECT_FALSE(platform::CreatePrivateFolder(folder.path() / "file"));
    EXPECT_FALSE(platform::CreatePrivateFolder(""));
}

}  // namespace
