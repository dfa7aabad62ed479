// Which folder keeps the user from making a file, and the sentence that names it with the way to
// mend it, judged by the system as this user without the administrator's rights.

#include "platform/folder_access.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "core/temp_folder.hpp"
#include "support/other_users.hpp"
#include "support/plain_rights.hpp"

namespace {

namespace fs = std::filesystem;

TEST(FolderAccess, TheFolderThatRefusesIsNamedWithTheWayToMendIt)
{
    const TempFolder root;
    const fs::path locked = root.path() / "locked", spaced = root.path() / "it's locked", open = root.path() / "open";
    for (const fs::path& folder : {locked, spaced, open}) fs::create_directories(folder);
    chmod(locked.c_str(), 0555);
    chmod(spaced.c_str(), 0555);
    const struct {
        fs::path path;
        fs::path refusing;     // empty: none
        std::string sentence;  // for the refusing folder
    } cases[] = {
        {locked / "Uninstall.ini", locked,
         "you cannot change files in " + locked.string() + ". Make it writable with chmod u+w " + locked.string() +
             ", then install again."},
        // A folder still to be made is refused by the nearest one that exists.
        {locked / "Corvanta" / "Uninstall.ini", locked,
         "you cannot change files in " + locked.string() + ". Make it writable with chmod u+w " + locked.string() +
             ", then install again."},
        {spaced / "entry.desktop", spaced,
         "you cannot change files in " + spaced.string() + ". Make it writable with chmod u+w '" + root.path().string() +
             "/it'\\''s locked', then install again."},
        {open / "new" / "file", {}, ""},
    };
    for (const auto& c : cases) {
        const std::string seen = testing_support::WithoutOverridingRights([&] {
            const fs::path refusing = platform::FolderRefusingChanges(c.path);
            return refusing.string() + "|" + (refusing.empty() ? "" : platform::CannotChangeFilesText(refusing, "install again"));
        });
        EXPECT_EQ(seen, c.refusing.string() + "|" + c.sentence) << c.path;
    }
    chmod(locked.c_str(), 0755);
    chmod(spaced.c_str(), 0755);
}

// Another user's folder is not this user's to mend, nor one that their own link leads into: it is
// named, with where the link leads, and no command.
TEST(FolderAccess, AnotherUsersFolderIsNamedWithoutACommand)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other) GTEST_SKIP() << "Only the administrator can give a folder away.";
    const TempFolder root;
    const fs::path theirs = root.path() / "theirs", linked = root.path() / "linked", below = root.path() / "below";
    fs::create_directories(theirs / "inside");
    fs::create_symlink(theirs, linked);
    fs::create_symlink("theirs", below);
    ASSERT_TRUE(testing_support::GiveTo(theirs, *other));
    const struct {
        fs::path folder;
        std::string sentence;
    } cases[] = {
        {theirs, "you cannot change files in " + theirs.string() + "."},
        {linked, "you cannot change files in " + linked.string() + ": it leads to " + theirs.string() +
                     ", which belongs to another user."},
        {below / "inside", "you cannot change files in " + (below / "inside").string() + ": it leads to " +
                               (theirs / "inside").string() + ", which belongs to another user."},
    };
    for (const auto& c : cases) {
        const std::string seen = testing_support::WithoutOverridingRights([&] {
            return platform::CannotChangeFilesText(platform::FolderRefusingChanges(c.folder / "file"), "install again");
        });
        EXPECT_EQ(seen, c.sentence) << c.folder;
    }
}

}  // namespace
