/*
 * Checks which of the program's own files are read and which are left out because another user
 * could have changed them. One test recreates a settings file for each row of a table, changes its
 * mode, owner, group or access list, and compares the bytes or the refusal text. The other reads
 * through an already opened folder and also covers the size limit. Rows that need another account,
 * a private group or administrator rights are passed over where the machine lacks them.
 */
#include "platform/files/own_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "core/temp_folder.hpp"
#include "support/other_users.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

// What the reader made of the program's own file: its bytes, or why it was left out.
std::string ReadOrWhy(const fs::path& path, uint64_t limit = 1 << 20)
{
    std::string bytes;
    std::error_code error;
    platform::FolderProblem problem;
    // A refusal by judgement fills the problem and any other failure leaves it empty, so the
    // problem is looked at before the error code.
    if (platform::ReadOwnFile(path, limit, bytes, error, problem)) return bytes;
    if (problem) return problem.Text();
    return "error: " + std::error_condition(error.value(), std::generic_category()).message();
}

// A settings file as an old version, another umask or another user may have left it.
TEST(OwnFiles, AFileOthersCanChangeIsLeftOutAndNamed)
{
    TempFolder folder;
    const fs::path file = folder.path() / "Corvanta.ini";
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    const std::optional<gid_t> privateGroup = testing_support::PrivateGroup();
    // Rows with this flag dereference the other account in their lambdas, which run only when the
    // flag is true.
    const bool administrator = testing_support::CanPlantForOthers() && other.has_value();
    const std::string changeable = file.string() + " can be changed by other users";
    const struct {
        const char* name;
        bool runs;
        std::function<bool()> prepare;
        std::string read;
    } cases[] = {
        {"closed to others", true, [&] { return true; }, "settings"},
        {"written by everyone", true,
         [&] {
             fs::permissions(file, fs::perms(0666));
             return true;
         },
         changeable},
        {"written by the user's private group", privateGroup.has_value(),
         [&] {
             // The same 0664 is refused two rows further on: whether group writing counts depends
             // on who is in the group, not on the mode alone.
             fs::permissions(file, fs::perms(0664));
             return chown(file.c_str(), -1, *privateGroup) == 0;
         },
         "settings"},
        {"written by a group with another member", administrator,
         [&] {
             fs::permissions(file, fs::perms(0664));
             return chown(file.c_str(), -1, other->group) == 0;
         },
         changeable},
        {"another user's", administrator, [&] { return chown(file.c_str(), other->user, other->group) == 0; },
         file.string() + " belongs to another user"},
        {"written by another user through its access list", other && testing_support::CanSetAccessLists(),
         [&] { return testing_support::GrantWriting(file, other->user); },
         // The mode bits show the list's mask in the group's place.
         privateGroup ? changeable + " through its access list" : changeable},
    };
    for (const auto& c : cases) {
        if (!c.runs) continue;
        // A new file each time, since an owner, group or access list set by one row would
        // otherwise carry over to the next.
        fs::remove(file);
        testing_support::WriteFile(file, "settings");
        // Set explicitly so that the umask has no say; a row that changes only the owner is then
        // refused for the owner alone.
        fs::permissions(file, fs::perms(0644));
        ASSERT_TRUE(c.prepare()) << c.name;
        EXPECT_EQ(ReadOrWhy(file), c.read) << c.name;
    }
}

TEST(OwnFiles, BelowAHeldFolderTheFileIsJudgedAlike)
{
    TempFolder folder;
    testing_support::WriteFile(folder.path() / "cache" / "pipelines.bin", "bytes");
    platform::FolderProblem problem;
    const platform::HeldFolder held = platform::HeldFolder::Open(folder.path() / "cache", problem);
    ASSERT_TRUE(held) << problem.Text();
    std::string bytes;
    EXPECT_TRUE(platform::ReadOwnFile(held, "pipelines.bin", 100, bytes, problem));
    EXPECT_EQ(bytes, "bytes");
    // The file holds 5 bytes, one over this limit of 4. Being too large fails the read but is no
    // problem of ownership, so the problem stays empty.
    EXPECT_FALSE(platform::ReadOwnFile(held, "pipelines.bin", 4, bytes, problem)) << "larger than the limit";
    EXPECT_FALSE(problem);

    // 0646 lets everyone write but not the group, so the result doesn't depend on who shares the
    // user's group.
    fs::permissions(folder.path() / "cache" / "pipelines.bin", fs::perms(0646));
    // Emptied so that bytes from the earlier reads can't be mistaken for something the refused
    // read handed out.
    bytes.clear();
    EXPECT_FALSE(platform::ReadOwnFile(held, "pipelines.bin", 100, bytes, problem));
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(problem.Text(), (folder.path() / "cache" / "pipelines.bin").string() + " can be changed by other users");
}

}  // namespace
