/*
 * Exercises a program file that is opened below a held folder, read, and then started from what
 * was opened. Both tests hold a temporary folder first and open a name in it. One checks that
 * starting stays with the opened file, the other that plain text and a missing name start nothing
 * and that a link is not opened.
 */
#include "platform/files/held_program_file.hpp"

#include <gtest/gtest.h>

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
    platform::FolderProblem problem;
    const platform::HeldFolder where = platform::HeldFolder::Open(folder.path(), problem);
    ASSERT_TRUE(where) << problem.Text();
    platform::HeldProgramFile held;
    ASSERT_TRUE(held.Open(where, "program"));
    char head[4] = {};
    ASSERT_EQ(held.Read(0, head, sizeof head), sizeof head);
    EXPECT_EQ(std::string(head, 4), "\x7f" "ELF");

    // /bin/false takes over the name. If Start looked the name up again, it would run that program
    // and no ran.txt would be written.
    fs::remove(program);
    fs::copy_file("/bin/false", program);
    const long process = held.Start({"program", "-c", "echo held > ran.txt"}, where);
    ASSERT_GT(process, 0);
    platform::WaitForProcessEnd(process);
    EXPECT_EQ(testing_support::ReadAll(folder.path() / "ran.txt"), "held\n");
}

TEST(HeldProgramFile, AFileThatCannotRunIsNotStarted)
{
    TempFolder folder;
    testing_support::WriteFile(folder.path() / "text", "just text\n");
    fs::create_symlink("/bin/sh", folder.path() / "link");
    platform::FolderProblem problem;
    const platform::HeldFolder where = platform::HeldFolder::Open(folder.path(), problem);
    platform::HeldProgramFile held;
    ASSERT_TRUE(held.Open(where, "text"));
    EXPECT_EQ(held.Start({"text"}, where), -1);
    EXPECT_FALSE(held.Open(where, "missing"));
    EXPECT_EQ(held.Start({"missing"}, where), -1);
    EXPECT_FALSE(held.Open(where, "link"));
}

}  // namespace
