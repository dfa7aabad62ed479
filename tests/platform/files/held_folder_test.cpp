#include "platform/files/held_folder.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/private_folder.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/temp_folder.hpp"
#include "support/other_users.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

using platform::FolderProblem;
using platform::FolderUse;
using platform::HeldFolder;

// A layout of folders, links and files of this user's and of another account's, judged as the
// program and the setup judge the folders they use.
class HeldFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        other_ = testing_support::AnotherAccount();
        for (const char* folder :
             {"mine/deeper", "open/inside", "sticky/mine", "sticky/theirs", "theirs/inside", "group", "listed"})
            fs::create_directories(Root() / folder);
        fs::permissions(Root() / "open", fs::perms(0777));
        fs::permissions(Root() / "sticky", fs::perms(01777));
        testing_support::WriteFile(Root() / "file", "");
        fs::create_symlink(Root() / "mine", Root() / "sticky" / "my-link");
        fs::create_symlink("sticky/my-link", Root() / "relative");
        fs::create_symlink(Root() / "loop", Root() / "loop");
    }

    const fs::path& Root() const { return root_.path(); }

    // Gives the entry to the other account; false when this user cannot.
    bool GiveAway(const fs::path& path) const
    {
        return other_ && testing_support::CanPlantForOthers() && lchown(path.c_str(), other_->user, other_->group) == 0;
    }

    TempFolder root_;
    std::optional<testing_support::Account> other_;
};

TEST_F(HeldFolderTest, EveryElementOfThePathIsJudged)
{
    struct Case {
        fs::path path;
        std::string element;  // relative to the root; empty when the folder is held
        std::string why;
        FolderUse use = FolderUse::Keep;
    };
    std::vector<Case> cases = {
        {Root() / "mine" / "deeper", "", ""},
        {Root() / "open", "open", "can be changed by other users"},
        {Root() / "open" / "inside", "open", "can be changed by other users"},
        {Root() / "sticky", "sticky", "can be changed by other users"},
        {Root() / "sticky", "", "", FolderUse::NewFilesOnly},
        {Root() / "sticky" / "mine", "", ""},
        {Root() / "sticky" / "my-link" / "deeper", "", ""},
        {Root() / "relative" / "deeper", "", ""},
        {Root() / "file", "file", "is no folder"},
        {Root() / "missing" / "deeper", "missing", "does not exist"},
        {Root() / "loop" / "deeper", "loop", "leads through too many links"},
    };
    if (GiveAway(Root() / "theirs")) {
        ASSERT_TRUE(GiveAway(Root() / "sticky" / "theirs"));
        fs::create_symlink(Root() / "mine", Root() / "sticky" / "their-link");
        ASSERT_TRUE(GiveAway(Root() / "sticky" / "their-link"));
        // Another user's link in a folder only this user can change stays what it is.
        fs::create_symlink(Root() / "mine", Root() / "mine" / "their-link");
        ASSERT_TRUE(GiveAway(Root() / "mine" / "their-link"));
        fs::create_symlink("sticky/their-link", Root() / "to-theirs");
        const std::vector<Case> planted = {
            {Root() / "theirs", "theirs", "belongs to another user"},
            {Root() / "theirs" / "inside", "theirs", "belongs to another user"},
            {Root() / "sticky" / "theirs", "sticky/theirs", "belongs to another user"},
            {Root() / "sticky" / "their-link", "sticky/their-link", platform::kForeignLinkWhy},
            {Root() / "to-theirs" / "deeper", "sticky/their-link", platform::kForeignLinkWhy},
            {Root() / "mine" / "their-link" / "deeper", "", ""},
        };
        cases.insert(cases.end(), planted.begin(), planted.end());
        if (chown((Root() / "group").c_str(), geteuid(), other_->group) == 0 &&
            chmod((Root() / "group").c_str(), 0775) == 0)
            cases.push_back({Root() / "group", "group", "can be changed by other users"});
    } else {
        std::printf("Only the administrator can give folders and links to another user: those cases left out.\n");
    }
    if (const std::optional<gid_t> own = testing_support::PrivateGroup()) {
        ASSERT_EQ(chown((Root() / "mine").c_str(), geteuid(), *own), 0);
        fs::permissions(Root() / "mine", fs::perms(02775));
        cases.push_back({Root() / "mine", "", ""});
    }
    for (const Case& c : cases) {
        FolderProblem problem;
        const HeldFolder held = HeldFolder::Open(c.path, problem, c.use);
        EXPECT_EQ(static_cast<bool>(held), c.element.empty()) << c.path << ": " << problem.Text();
        EXPECT_EQ(problem.element, c.element.empty() ? fs::path() : Root() / c.element) << c.path;
        EXPECT_EQ(problem.why, c.why) << c.path;
        if (held) {
            EXPECT_EQ(held.Path(), c.path.lexically_normal());
        }
    }
}

// An access list can let another user write where the mode bits show only this user and its
// private group; a list that lets others read does not count.
TEST_F(HeldFolderTest, AnAccessListThatLetsAnotherUserWriteIsRefused)
{
    if (!other_) GTEST_SKIP() << "This machine has no other account.";
    if (!testing_support::CanSetAccessLists()) GTEST_SKIP() << "setfacl is not installed (package acl).";
    const fs::path listed = Root() / "listed";
    fs::create_directories(listed / "inside");
    ASSERT_TRUE(testing_support::GrantWriting(listed, other_->user)) << "the file system keeps no access lists";
    for (const fs::path& path : {listed, listed / "inside"}) {
        FolderProblem problem;
        EXPECT_FALSE(HeldFolder::Open(path, problem)) << path;
        EXPECT_EQ(problem.Text(), listed.string() + " can be changed by other users through its access list");
    }
    const std::string readOnly =
        "/usr/bin/setfacl -m u:" + std::to_string(other_->user) + ":r-x '" + listed.string() + "'";
    ASSERT_EQ(std::system(readOnly.c_str()), 0);
    FolderProblem problem;
    EXPECT_TRUE(HeldFolder::Open(listed / "inside", problem)) << problem.Text();
}

// Folders are made element by element as the way goes down, and never where the way is refused.
TEST_F(HeldFolderTest, MissingFoldersAreMadeOnlyOnAWayThatPasses)
{
    FolderProblem problem;
    const HeldFolder made = HeldFolder::Make(Root() / "mine" / "new" / "deeper", 0700, problem);
    ASSERT_TRUE(made) << problem.Text();
    EXPECT_EQ(fs::status(Root() / "mine" / "new").permissions(), fs::perms(0700));
    EXPECT_FALSE(HeldFolder::Make(Root() / "open" / "new", 0700, problem));
    EXPECT_EQ(problem.Text(), (Root() / "open").string() + " can be changed by other users");
    EXPECT_FALSE(fs::exists(Root() / "open" / "new"));

    // Below a held folder, the same judgement; a link there is judged where it leads.
    const HeldFolder root = HeldFolder::Open(Root(), problem);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root.OpenBelow("relative/deeper", problem)) << problem.Text();
    EXPECT_FALSE(root.MakeBelow("open/new", 0700, problem));
    EXPECT_FALSE(root.OpenBelow("../" + Root().filename().string() + "/open", problem));
    EXPECT_EQ(problem.element, Root() / "open");
}

// However many levels are missing, each is made, and none lets a group or others write, whatever
// the mode and umask: the program must pass its own judgement. A way that fails leaves nothing.
TEST_F(HeldFolderTest, AnyNumberOfMissingLevelsIsMadeClosedToOthersOrNothingIsLeft)
{
    fs::path deep = Root() / "mine";
    for (int level = 0; level < 20; ++level) deep /= "level" + std::to_string(level);
    const mode_t previous = umask(002);
    FolderProblem problem;
    const HeldFolder made = HeldFolder::Make(deep, 0777, problem);
    umask(previous);
    ASSERT_TRUE(made) << problem.Text();
    for (fs::path level = deep; level != Root() / "mine"; level = level.parent_path())
        EXPECT_EQ(fs::status(level).permissions(), fs::perms(0755)) << level;

    const HeldFolder root = HeldFolder::Open(Root(), problem);
    ASSERT_TRUE(root);
    EXPECT_FALSE(root.MakeBelow("new/newer/../../file/below", 0700, problem));
    EXPECT_EQ(problem.Text(), (Root() / "file").string() + " is no folder");
    EXPECT_FALSE(fs::exists(Root() / "new"));
}

// Making 300 missing levels, and taking them all away again when the way fails at its end, needs
// no descriptor per level, as reading that deep needs none: both work under a limit of 64 open
// files, in a child so that the limit stays there.
TEST_F(HeldFolderTest, MakingADeepPathNeedsNoDescriptorPerLevel)
{
    constexpr int kDepth = 300;
    fs::path down, up;
    for (int level = 0; level < kDepth; ++level) {
        down /= "d";
        up /= "..";
    }
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit few = {64, 64};
        if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(100);
        FolderProblem problem;
        const HeldFolder root = HeldFolder::Open(Root(), problem);
        int wrong = !root;
        wrong += !root.MakeBelow("made" / down, 0700, problem);
        wrong += static_cast<bool>(root.MakeBelow("gone" / down / up / ".." / "file" / "below", 0700, problem));
        wrong += problem.Text() != (Root() / "file").string() + " is no folder";
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "makes that went wrong";
    EXPECT_FALSE(fs::exists(Root() / "gone"));
    size_t levels = 0;
    for (fs::path level = Root() / "made"; fs::is_directory(level); level /= "d") ++levels;
    EXPECT_EQ(levels, kDepth + 1u);
}

// Once held, the folder is the one that was judged, whatever takes its name afterwards.
TEST_F(HeldFolderTest, WhatTakesTheNameAfterTheJudgementIsNeverReached)
{
    FolderProblem problem;
    const HeldFolder held = HeldFolder::Open(Root() / "mine", problem);
    ASSERT_TRUE(held);
    fs::rename(Root() / "mine", Root() / "moved");
    fs::create_directory_symlink(Root() / "open", Root() / "mine");
    EXPECT_FALSE(platform::WriteFileBeneath(held, "written", "ours"));
    EXPECT_EQ(testing_support::ReadAll(Root() / "moved" / "written"), "ours");
    EXPECT_FALSE(fs::exists(Root() / "open" / "written"));

    // A folder below that others can change is no way for a file either.
    EXPECT_EQ(platform::WriteFileBeneath(HeldFolder::Open(Root(), problem), "open/x", "ours"),
              std::errc::operation_not_permitted);
    EXPECT_TRUE(fs::is_empty(Root() / "open" / "inside"));
}

TEST_F(HeldFolderTest, APrivateFolderIsMadeForTheUserAloneAndNeverThroughALink)
{
    FolderProblem problem;
    const HeldFolder root = HeldFolder::Open(Root(), problem);
    ASSERT_TRUE(root);
    const HeldFolder made = platform::CreatePrivateFolder(root, "private", problem);
    ASSERT_TRUE(made) << problem.Text();
    EXPECT_EQ(fs::status(Root() / "private").permissions(), fs::perms(0700));

    fs::permissions(Root() / "private", fs::perms::all);
    EXPECT_FALSE(platform::CreatePrivateFolder(root, "private", problem)) << "others could change it meanwhile";
    fs::permissions(Root() / "private", fs::perms(0755));
    EXPECT_TRUE(platform::CreatePrivateFolder(root, "private", problem));
    EXPECT_EQ(fs::status(Root() / "private").permissions(), fs::perms(0700));

    // The folder a link at the name leads to keeps its rights.
    fs::create_directory_symlink(Root() / "mine", Root() / "link");
    EXPECT_FALSE(platform::CreatePrivateFolder(root, "link", problem));
    EXPECT_EQ(problem.why, "is a link");
    EXPECT_EQ(fs::status(Root() / "mine").permissions(), fs::perms(0755));
    EXPECT_FALSE(platform::CreatePrivateFolder(root, "file", problem));

    const HeldFolder fresh = platform::MakeFreshPrivateFolder(root, "fresh-", problem);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh.Path().filename().string().size(), 6u + 32u);
    EXPECT_EQ(fs::status(fresh.Path()).permissions(), fs::perms(0700));
}

// Below a shared folder held for new files the way on is judged as on the way to it: a link of
// another user's there is not followed, though it leads to a folder of this user's.
TEST_F(HeldFolderTest, BelowASharedFolderAnotherUsersLinkIsNotFollowed)
{
    fs::create_symlink(Root() / "mine", Root() / "sticky" / "their-link");
    if (!GiveAway(Root() / "sticky" / "their-link"))
        GTEST_SKIP() << "Only the administrator can give a link to another user.";
    FolderProblem problem;
    const HeldFolder sticky = HeldFolder::Open(Root() / "sticky", problem, FolderUse::NewFilesOnly);
    ASSERT_TRUE(sticky) << problem.Text();
    EXPECT_FALSE(sticky.OpenBelow("their-link", problem));
    EXPECT_EQ(problem.Text(), (Root() / "sticky" / "their-link").string() + " " + platform::kForeignLinkWhy);
    EXPECT_TRUE(sticky.OpenBelow("my-link/deeper", problem)) << problem.Text();
    EXPECT_TRUE(sticky.OpenBelow("mine", problem)) << problem.Text();
}

}  // namespace
