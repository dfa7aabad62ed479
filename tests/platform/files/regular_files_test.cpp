#include "platform/files/regular_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/temp_folder.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/path_walk.hpp"
#include "support/hard_links.hpp"
#include "support/other_users.hpp"
#include "support/racer.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

using platform::LinkAtName;
using platform::ReadRegularFile;

// What the reader made of a path: the bytes, or the error.
std::string ReadOrError(const fs::path& path, uint64_t limit = 1 << 20, LinkAtName link = LinkAtName::Follow)
{
    std::string bytes;
    std::error_code error;
    if (ReadRegularFile(path, limit, bytes, error, link)) return bytes;
    return "error: " + std::error_condition(error.value(), std::generic_category()).message();
}

std::string ErrorText(std::errc code)
{
    return "error: " + std::make_error_condition(code).message();
}

class RegularFilesTest : public testing::Test {
protected:
    const fs::path& Root() const { return root_.path(); }

    TempFolder root_;
};

// Only a regular file within the limit is read; a pipe, a folder or a device gives an error at
// once instead of holding the reader up or reading without end.
TEST_F(RegularFilesTest, OnlyARegularFileWithinTheLimitIsRead)
{
    testing_support::WriteFile(Root() / "file", "four");
    fs::create_directories(Root() / "folder");
    ASSERT_EQ(mkfifo((Root() / "fifo").c_str(), 0600), 0);
    fs::create_symlink(Root() / "file", Root() / "link");
    fs::create_symlink("folder/../link", Root() / "relative-link");
    fs::create_symlink(Root() / "loop", Root() / "loop");
    const struct {
        fs::path path;
        uint64_t limit;
        LinkAtName link;
        std::string expected;
    } cases[] = {
        {Root() / "file", 4, LinkAtName::Follow, "four"},
        {Root() / "file", 3, LinkAtName::Follow, ErrorText(std::errc::file_too_large)},
        {Root() / "link", 4, LinkAtName::Follow, "four"},
        {Root() / "relative-link", 4, LinkAtName::Follow, "four"},
        {Root() / "folder" / ".." / "file", 4, LinkAtName::Follow, "four"},
        {Root() / "link", 4, LinkAtName::Refuse, ErrorText(std::errc::too_many_symbolic_link_levels)},
        {Root() / "loop", 4, LinkAtName::Follow, ErrorText(std::errc::too_many_symbolic_link_levels)},
        {Root() / "fifo", 4, LinkAtName::Follow, ErrorText(std::errc::not_supported)},
        {Root() / "folder", 4, LinkAtName::Follow, ErrorText(std::errc::not_supported)},
        {Root() / "file" / "", 4, LinkAtName::Follow, ErrorText(std::errc::not_a_directory)},
        {Root() / "file" / "inside", 4, LinkAtName::Follow, ErrorText(std::errc::not_a_directory)},
        {Root() / "missing", 4, LinkAtName::Follow, ErrorText(std::errc::no_such_file_or_directory)},
        {"/dev/zero", 4, LinkAtName::Follow, ErrorText(std::errc::not_supported)},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadOrError(c.path, c.limit, c.link), c.expected) << c.path;
}

// Entries that another account owns, for the administrator to plant.
class SharedFolderTest : public RegularFilesTest {
protected:
    void SetUp() override
    {
        other_ = testing_support::AnotherAccount();
        if (!testing_support::CanPlantForOthers() || !other_)
            GTEST_SKIP() << "Only the administrator can plant entries that belong to another user.";
    }

    void GiveAway(const fs::path& path) const { ASSERT_TRUE(testing_support::GiveTo(path, *other_)); }

    std::optional<testing_support::Account> other_;
};

// In a sticky folder that others can write to, as /tmp, only this user's and the administrator's
// entries count, and the folder owner's: another user's link there is not followed though it
// leads to the user's own file, and their files, pipes and folders are not used.
TEST_F(SharedFolderTest, OnlyTheUsersEntriesCountInASharedFolder)
{
    const fs::path shared = Root() / "shared", private_file = Root() / "private";
    fs::create_directories(shared / "their-folder");
    fs::permissions(shared, fs::perms(01777));
    testing_support::WriteFile(private_file, "private");
    testing_support::WriteFile(shared / "mine", "mine");
    testing_support::WriteFile(shared / "theirs", "theirs");
    testing_support::WriteFile(shared / "their-folder" / "inside", "inside");
    ASSERT_EQ(mkfifo((shared / "their-fifo").c_str(), 0666), 0);
    fs::create_symlink(private_file, shared / "my-link");
    fs::create_symlink(private_file, shared / "their-link");
    fs::create_symlink(shared, Root() / "linked");
    fs::create_symlink(Root() / "linked" / "their-link", Root() / "to-their-link");
    // A sticky folder of theirs: what they own there is theirs to change anyway.
    fs::create_directories(Root() / "their-sticky");
    fs::create_symlink(private_file, Root() / "their-sticky" / "link");
    fs::permissions(Root() / "their-sticky", fs::perms(01777));
    for (const char* name : {"shared/theirs", "shared/their-folder", "shared/their-fifo", "shared/their-link",
                             "their-sticky"})
        GiveAway(Root() / name);

    const std::string refused = ErrorText(std::errc::operation_not_permitted);
    const struct {
        fs::path path;
        std::string expected;
    } cases[] = {
        {shared / "mine", "mine"},
        {shared / "my-link", "private"},
        {Root() / "linked" / "mine", "mine"},
        {shared / "theirs", refused},
        {shared / "their-folder" / "inside", refused},
        {shared / "their-fifo", refused},
        {shared / "their-link", refused},
        {Root() / "linked" / "their-link", refused},
        {Root() / "to-their-link", refused},
        {Root() / "their-sticky" / "link", "private"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadOrError(c.path), c.expected) << c.path;

    // The same below the shared folder held open, and in its listing.
    platform::FolderProblem problem;
    const platform::HeldFolder held =
        platform::HeldFolder::Open(Root() / "linked", problem, platform::FolderUse::NewFilesOnly);
    ASSERT_TRUE(held) << problem.Text();
    std::string bytes;
    EXPECT_TRUE(platform::ReadRegularFile(held, "mine", 16, bytes));
    EXPECT_FALSE(platform::ReadRegularFile(held, "theirs", 16, bytes));
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::ListEntries(held, entries));
    std::vector<std::string> leftOut;
    for (const platform::FolderEntry& entry : entries)
        if (!entry.counts) leftOut.push_back(platform::LeftOutEntry(held.Path(), entry).Text());
    std::sort(leftOut.begin(), leftOut.end());
    const std::string linked = (Root() / "linked").string();
    EXPECT_EQ(leftOut, (std::vector<std::string>{
                           linked + "/their-fifo belongs to another user",
                           linked + "/their-folder belongs to another user",
                           linked + "/their-link is a link that another user made in a folder others can change",
                           linked + "/theirs belongs to another user",
                       }));
}

// Acts as the account until it goes: the administrator's effective user and group for a while.
class ActingAs {
public:
    explicit ActingAs(const testing_support::Account& account)
        : acting_(setegid(account.group) == 0 && seteuid(account.user) == 0)
    {
    }
    ~ActingAs()
    {
        EXPECT_EQ(seteuid(0), 0);
        EXPECT_EQ(setegid(0), 0);
    }
    explicit operator bool() const { return acting_; }

private:
    bool acting_;
};

// Where the kernel does not protect hard links, another user can give a root file, which they
// cannot even read, a second name in a shared folder. A file of several names there counts only
// when it is the user's own; for the administrator, whose files they all are, none does.
TEST_F(SharedFolderTest, AHardLinkInASharedFolderCountsOnlyAsTheUsersOwnFile)
{
    const fs::path shared = Root() / "shared", secret = Root() / "secret", theirs = Root() / "theirs";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms(01777));
    testing_support::WriteFile(secret, "root's");
    fs::permissions(secret, fs::perms(0600));
    const testing_support::HardLinkMade made =
        testing_support::LinkAsWithoutProtection(*other_, secret, shared / "their-link");
    if (!made.settable) GTEST_SKIP() << made.why;
    ASSERT_TRUE(made.made) << made.why;
    testing_support::WriteFile(theirs, "theirs");
    GiveAway(theirs);
    fs::create_hard_link(theirs, shared / "own-link");
    ASSERT_EQ(lchown((shared / "own-link").c_str(), other_->user, other_->group), 0);

    const std::string refused = ErrorText(std::errc::operation_not_permitted);
    EXPECT_EQ(ReadOrError(shared / "their-link"), refused);
    EXPECT_EQ(ReadOrError(secret), "root's");
    platform::FolderProblem problem;
    const platform::HeldFolder held = platform::HeldFolder::Open(shared, problem, platform::FolderUse::NewFilesOnly);
    ASSERT_TRUE(held) << problem.Text();
    std::string bytes;
    EXPECT_FALSE(platform::ReadRegularFile(held, "their-link", 16, bytes));
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::ListEntries(held, entries));
    for (const platform::FolderEntry& entry : entries)
        if (entry.name == "their-link") {
            EXPECT_FALSE(entry.counts);
            EXPECT_EQ(platform::LeftOutEntry(shared, entry).Text(),
                      (shared / "their-link").string() + " " + platform::kForeignHardLinkWhy);
        }

    fs::permissions(secret, fs::perms(0644));
    const ActingAs acting(*other_);
    ASSERT_TRUE(acting);
    EXPECT_EQ(ReadOrError(shared / "own-link"), "theirs");
    EXPECT_EQ(ReadOrError(shared / "their-link"), refused);
    EXPECT_EQ(ReadOrError(secret), "root's");
}

// Another user who swaps a pipe and a file of theirs under the name read never holds the reader
// up, and what is read is the file whole.
TEST_F(SharedFolderTest, APipeSwappedWithTheFileNeverHoldsTheReaderUp)
{
    const fs::path theirs = Root() / "theirs";
    fs::create_directories(theirs);
    testing_support::WriteFile(theirs / "picture", "picture");
    ASSERT_EQ(mkfifo((theirs / "fifo").c_str(), 0666), 0);
    GiveAway(theirs);
    testing_support::Racer racer(*other_, {"exchange", (theirs / "picture").string(), (theirs / "fifo").string()});
    ASSERT_TRUE(racer.Racing());
    int read = 0, refused = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string result = ReadOrError(theirs / "picture");
        if (result == "picture")
            ++read;
        else
            EXPECT_EQ(result, ErrorText(std::errc::not_supported)) << "read " << i;
        refused += result != "picture";
    }
    const testing_support::RaceCount count = racer.Stop();
    EXPECT_GT(count.swaps, 0);
    EXPECT_EQ(read + refused, 4000);
}

}  // namespace
