#include "platform/other_users.hpp"

#include "support/other_users.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using testing_support::AnotherAccount;
using testing_support::PrivateGroup;

TEST(OtherUsers, CountEveryoneButThisUserAndTheAdministrator)
{
    const std::optional<testing_support::Account> other = AnotherAccount();
    const std::optional<gid_t> own = PrivateGroup();
    if (!other || !own) GTEST_SKIP() << "This machine has no other account, or this user's group has other members.";
    struct Case {
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool othersCanChange;
    };
    const Case cases[] = {
        {geteuid(), *own, 0755, false},         {geteuid(), *own, 0775, false},  {geteuid(), *own, 02775, false},
        {geteuid(), *own, 0757, true},          {geteuid(), *own, 01777, true},  {geteuid(), other->group, 0775, true},
        {geteuid(), other->group, 0755, false}, {other->user, *own, 0755, true}, {0, *own, 0755, false},
        {0, other->group, 0775, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::OthersCanChange(c.owner, c.group, c.mode), c.othersCanChange)
            << c.owner << ":" << c.group << " " << std::oct << c.mode;
}

// A folder of the test's own, with a sticky folder that anybody may write to, as /tmp.
class ForeignLinks : public testing::Test {
protected:
    void SetUp() override
    {
        other_ = AnotherAccount();
        if (!testing_support::CanPlantForOthers() || !other_)
            GTEST_SKIP() << "Only the administrator can make a link that belongs to another user.";
        fs::create_directories(root_ / "private" / "deeper");
        fs::create_directories(root_ / "sticky");
        fs::permissions(root_ / "sticky", fs::perms(01777));
    }
    void TearDown() override { fs::remove_all(root_); }

    void Link(const fs::path& target, const fs::path& link, bool theirs)
    {
        fs::create_symlink(target, link);
        if (theirs) {
            ASSERT_EQ(lchown(link.c_str(), other_->user, other_->group), 0);
        }
    }

    const fs::path root_ = fs::temp_directory_path() / ("corvanta-other-users-" + std::to_string(getpid()));
    std::optional<testing_support::Account> other_;
};

TEST_F(ForeignLinks, AreFoundOnTheWayAndThroughOtherLinks)
{
    Link(root_ / "private", root_ / "sticky" / "theirs", true);
    Link(root_ / "private", root_ / "sticky" / "mine", false);
    Link(root_ / "private", root_ / "private" / "theirs-in-mine", true);
    Link("sticky/theirs", root_ / "relative", false);
    Link(root_ / "sticky", root_ / "to-sticky", false);
    Link(root_ / "loop", root_ / "loop", false);

    const std::pair<fs::path, fs::path> cases[] = {
        {root_ / "sticky" / "theirs", root_ / "sticky" / "theirs"},
        {root_ / "sticky" / "theirs" / "deeper" / "Corvanta", root_ / "sticky" / "theirs"},
        {root_ / "relative" / "deeper", root_ / "sticky" / "theirs"},
        {root_ / "to-sticky" / "theirs", root_ / "sticky" / "theirs"},
        {root_ / "to-sticky" / "mine" / "deeper", ""},
        {root_ / "private" / "theirs-in-mine" / "deeper", ""},  // only this user can change the folder
        {root_ / "sticky" / "missing" / "Corvanta", ""},
        {root_ / "loop" / "Corvanta", ""},
    };
    for (const auto& [path, link] : cases) EXPECT_EQ(platform::ForeignLinkOnPath(path), link) << path;
}

}  // namespace
