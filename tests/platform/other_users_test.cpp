/*
 * Runs a table of owner, group and mode combinations through OthersCanChange, with rows built from
 * the real ids of this process and of another account on the machine, and is skipped where those
 * cannot be had.
 */
#include "platform/other_users.hpp"

#include "support/other_users.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    // The group's write bit counts only when the group is not this user's private one: 0775 is
    // false with *own but true with other->group.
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

}  // namespace
