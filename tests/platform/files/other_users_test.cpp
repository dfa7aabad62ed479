#include "platform/files/other_users.hpp"

#include "platform/files/held_folder.hpp"
#include "support/other_users.hpp"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/temp_folder.hpp"
#include "support/mount_namespace.hpp"
#include "support/test_files.hpp"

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

// Accounts and groups planted in copies of the account files, which a second run of the test
// sees in the place of the system's files in a mount namespace of its own.
constexpr const char* kPlantedFiles = "CORVANTA_TEST_PLANTED_ACCOUNT_FILES";
constexpr const char* kAccountFiles[] = {"passwd", "group", "gshadow"};

struct PlantedGroup {
    const char* name;
    gid_t id;
    const char* listed;          // members in the group file
    const char* administrators;  // in the group shadow file
    const char* shadowed;        // members in the group shadow file
    bool shared;
};

const PlantedGroup kPlantedGroups[] = {
    {"cvearly", 47100, "", "", "", true},              // the primary group of another account
    {"cvlong", 47101, "", "", "", true},               // the primary group of an account with a very long entry
    {"cvprimary", 47102, "", "", "", true},            // the primary group of the account listed after that one
    {"cvshadow", 47103, "", "", "cvmember", true},     // a member named only in the shadow file, who joins with sg
    {"cvlisted", 47104, "cvmember", "", "", true},     // a member in the group file
    {"cvalone", 47105, "", "", "", false},             // nobody in it
    {"cvroot", 47106, "root", "root", "root", false},  // the administrator only
    {"cvadmin", 47107, "", "cvmember", "", true},      // another user who may add anyone with gpasswd
    {"cvdropin", 47109, "", "", "", true},             // a member in systemd's user database
    {"cvmasked", 47111, "", "", "", false},            // a membership there that an empty file masks
    {"cvnulled", 47113, "", "", "", false},            // one that a character device masks
    {"cvblock", 47114, "", "", "", true},              // one behind a block device, which masks nothing
    {"cvunknown", 47112, "cvnoaccount", "", "", true},  // a member whom no account has
};

// Memberships that systemd's user database keeps as files, named USER:GROUP. An earlier folder's
// entry masks a later one's when it is an empty file or a character device; any other kind of
// entry is skipped, as systemd skips it.
const struct {
    const char* folder;
    const char* name;
    const char* text;
    mode_t device;  // made as this kind of device instead of a file with the text
} kPlantedMemberships[] = {
    {"/run/userdb", "cvmember:cvdropin.membership", "{}\n", 0},
    {"/run/userdb", "cvmember:cvmasked.membership", "", 0},
    {"/run/host/userdb", "cvmember:cvmasked.membership", "{}\n", 0},
    {"/run/userdb", "cvmember:cvnulled.membership", "", S_IFCHR},
    {"/run/host/userdb", "cvmember:cvnulled.membership", "{}\n", 0},
    {"/run/userdb", "cvmember:cvblock.membership", "", S_IFBLK},
    {"/run/host/userdb", "cvmember:cvblock.membership", "{}\n", 0},
};

// An ordinary user with a private group, who cannot read the group shadow file.
constexpr uid_t kPlainUser = 47203;
constexpr gid_t kPlainGroup = 47108;

std::string PlantedAccounts()
{
    // Longer than any buffer that would be tried first.
    const std::string comment(40000, 'c');
    return "cvearly:x:47200:47100::/nonexistent:/usr/sbin/nologin\n"
           "cvlong:x:47201:47101:" +
           comment + ":/nonexistent:/usr/sbin/nologin\n" +
           "cvmember:x:47202:47102::/nonexistent:/usr/sbin/nologin\n"
           "cvplain:x:47203:47108::/nonexistent:/usr/sbin/nologin\n";
}

void WritePlantedFiles(const fs::path& folder)
{
    std::string group = "cvplain:x:47108:\n";
    std::string shadow = "cvplain:!::\n";
    for (const PlantedGroup& planted : kPlantedGroups) {
        group += std::string(planted.name) + ":x:" + std::to_string(planted.id) + ":" + planted.listed + "\n";
        shadow += std::string(planted.name) + ":!:" + planted.administrators + ":" + planted.shadowed + "\n";
    }
    const std::string added[] = {PlantedAccounts(), group, shadow};
    for (size_t i = 0; i < std::size(kAccountFiles); ++i) {
        std::string text = testing_support::ReadAll(fs::path("/etc") / kAccountFiles[i]);
        if (!text.empty() && text.back() != '\n') text += '\n';
        testing_support::WriteFile(folder / kAccountFiles[i], text + added[i]);
        // As the system keeps them: the shadow file for the administrator only.
        fs::permissions(folder / kAccountFiles[i],
                        fs::perms(std::strcmp(kAccountFiles[i], "gshadow") == 0 ? 0600 : 0644));
    }
}

// How the ordinary user judges, in a child process that has become that user: its own private
// group passes, and so does nothing else that others could be let into unseen.
void JudgeAsThePlainUser()
{
    const struct {
        gid_t group;
        bool shared;
    } cases[] = {
        {kPlainGroup, false},  // the user's own private group
        {47105, true},         // nobody visible in it, but the shadow file may name anyone
        {47103, true},         // a member named only in the shadow file
        {47104, true},         // a member in the group file
    };
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(kPlainGroup, kPlainGroup, kPlainGroup) != 0 ||
            setresuid(kPlainUser, kPlainUser, kPlainUser) != 0 || access("/etc/gshadow", R_OK) == 0)
            _exit(100);
        int wrong = 0;
        for (const auto& c : cases) wrong += platform::OthersCanChange(0, c.group, 0775) != c.shared;
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 100) << "The child could not become the ordinary user.";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "judgements of the ordinary user that were wrong";
}

fs::path GroupWritableFolder(const fs::path& path, gid_t group)
{
    fs::create_directories(path);
    EXPECT_EQ(chown(path.c_str(), 0, group), 0);
    EXPECT_EQ(chmod(path.c_str(), 0775), 0);
    return path;
}

// Runs as the administrator inside the namespace, with the planted files over the system's.
void JudgePlantedGroups(const fs::path& files)
{
    for (const char* name : kAccountFiles) {
        const fs::path system = fs::path("/etc") / name;
        if (mount((files / name).c_str(), system.c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "No files can be mounted here: " << std::strerror(errno);
    }
    // /run/userdb is read as the user database's; a file system of this namespace's own hides the
    // machine's /run here.
    if (mount("none", "/run", "tmpfs", 0, nullptr) != 0) GTEST_SKIP() << "No file system can be mounted on /run.";
    for (const auto& membership : kPlantedMemberships) {
        const fs::path path = fs::path(membership.folder) / membership.name;
        fs::create_directories(membership.folder);
        if (membership.device == 0)
            testing_support::WriteFile(path, membership.text);
        else  // the numbers of /dev/null and of the first loop device
            ASSERT_EQ(mknod(path.c_str(), membership.device | 0644, membership.device == S_IFCHR ? makedev(1, 3) : makedev(7, 0)), 0)
                << path << ": " << std::strerror(errno);
    }
    TempFolder root;
    std::vector<bool> alone;
    for (const PlantedGroup& planted : kPlantedGroups) {
        alone.push_back(platform::OthersCanChange(0, planted.id, 0775));
        EXPECT_EQ(alone.back(), planted.shared) << planted.name;
        platform::FolderProblem problem;
        const fs::path folder = GroupWritableFolder(root.path() / planted.name, planted.id);
        EXPECT_EQ(!platform::HeldFolder::Open(folder, problem), planted.shared) << planted.name << ": " << problem.Text();
    }

    JudgeAsThePlainUser();

    // The snapshot made for the judgements above serves every folder of a path; a change to an
    // account file makes one new snapshot, and so does each new round of loading.
    fs::path deep = root.path() / "cvalone";
    for (const char* name : {"a", "b", "c", "d"}) deep = GroupWritableFolder(deep / name, 47105);
    const int made = platform::AccountSnapshotsMade();
    platform::FolderProblem problem;
    EXPECT_TRUE(platform::HeldFolder::Open(deep, problem)) << problem.Text();
    EXPECT_EQ(platform::AccountSnapshotsMade(), made);
    const struct timespec changed[2] = {{0, UTIME_OMIT}, {1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (files / "group").c_str(), changed, 0), 0);
    EXPECT_TRUE(platform::HeldFolder::Open(deep, problem)) << problem.Text();
    EXPECT_EQ(platform::AccountSnapshotsMade(), made + 1);
    platform::RereadAccounts();
    EXPECT_TRUE(platform::HeldFolder::Open(deep, problem)) << problem.Text();
    EXPECT_EQ(platform::AccountSnapshotsMade(), made + 2);

    // Eight threads judging at once, while the group file keeps changing under them, judge as
    // one thread did. The file changes after every few rounds of theirs, so that each new
    // snapshot, which asks every account's groups of the name service, is raced for by all.
    constexpr int kThreads = 8;
    constexpr int kTries = 400;
    constexpr int kRoundsPerChange = 100;
    std::atomic<int> running{kThreads};
    std::atomic<int> rounds{0};
    std::atomic<int> disagreements{0};
    std::vector<std::thread> judges;
    for (int thread = 0; thread < kThreads; ++thread)
        judges.emplace_back([&] {
            for (int attempt = 0; attempt < kTries; ++attempt, ++rounds)
                for (size_t i = 0; i < std::size(kPlantedGroups); ++i)
                    if (platform::OthersCanChange(0, kPlantedGroups[i].id, 0775) != alone[i]) ++disagreements;
            --running;
        });
    const int before = platform::AccountSnapshotsMade();
    for (long second = 2, changedAt = 0; running > 0; std::this_thread::yield()) {
        if (rounds - changedAt < kRoundsPerChange) continue;
        changedAt = rounds;
        const struct timespec times[2] = {{0, UTIME_OMIT}, {second, 0}};
        utimensat(AT_FDCWD, (files / "group").c_str(), times, 0);
        second = 5 - second;
    }
    for (std::thread& judge : judges) judge.join();
    EXPECT_EQ(disagreements, 0);
    std::printf("%d judgements from %d threads with %d snapshots made meanwhile: %d differed from one thread's.\n",
                kThreads * kTries * static_cast<int>(std::size(kPlantedGroups)), kThreads,
                platform::AccountSnapshotsMade() - before, disagreements.load());
}

// Members known only from the shadow file or from systemd's user database, members behind a very
// long account entry, members by their primary group and names that no account has all make a
// group-writable folder refused, from every thread alike.
TEST(OtherUsers, GroupMembersAreSeenFromEverySourceOnEveryThread)
{
    if (const char* files = std::getenv(kPlantedFiles)) return JudgePlantedGroups(files);
    if (!testing_support::CanMakeMountNamespaces() || access("/etc/gshadow", F_OK) != 0)
        GTEST_SKIP() << "Only the administrator can plant accounts, with unshare and a group shadow file.";
    TempFolder files;
    WritePlantedFiles(files.path());
    const testing_support::ProgramRun run = testing_support::RunTestInMountNamespace(
        "OtherUsers.GroupMembersAreSeenFromEverySourceOnEveryThread",
        {std::string(kPlantedFiles) + "=" + files.path().string()}, files.path());
    if (!testing_support::RanWhole(run)) GTEST_SKIP() << "No mount namespace here: " << run.log;
    EXPECT_EQ(run.exitCode, 0) << run.log;
    const size_t figures = run.log.rfind('\n', run.log.find(" judgements from "));
    if (figures != std::string::npos) std::puts(run.log.substr(figures + 1, run.log.find('\n', figures + 1) - figures).c_str());
}

}  // namespace
