/*
 * Checks who gets a lock, what may stand at the lock file's name, and where the lock goes when a
 * folder cannot hold its own. The tests plant files, links and folders in a temporary folder, try
 * to lock there and compare the error sentence word for word, since it tells one refusal from
 * another. Cases that need a file or folder of another user's run only where chown succeeds.
 * XDG_RUNTIME_DIR belongs to the whole process, so the tests that set it unset it before they end.
 */
#include "platform/files/file_lock.hpp"

#include "support/test_files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;

namespace {

// A user that exists on every system and owns nothing of the test's.
constexpr uid_t kSpareUser = 65534;

// Gives each test a folder of its own. A test's local locks are destroyed before TearDown runs, so
// the folder is removed with no lock of that test's still held.
class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("corvanta-lock-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(FileLockTest, SecondHolderIsRefusedUntilTheFirstReleases)
{
    fs::path path = folder_ / "app.lock";
    platform::FileLock first = platform::AcquireFileLock(path);
    ASSERT_GE(first.descriptor, 0) << first.error;
    EXPECT_TRUE(first.error.empty());

    // The attempt opens the file anew within the same process and is still refused, so the lock
    // guards against a second holder here as well as in another program.
    platform::FileLock second = platform::AcquireFileLock(path);
    EXPECT_EQ(second.descriptor, -1);
    EXPECT_TRUE(second.heldElsewhere);
    EXPECT_EQ(second.error, "held by another process");

    platform::ReleaseFileLock(first);
    // The refused second is still in scope here, so this also shows that a failed attempt keeps
    // nothing that blocks the next.
    platform::FileLock third = platform::AcquireFileLock(path);
    EXPECT_GE(third.descriptor, 0);
    EXPECT_TRUE(fs::exists(path));  // the lock file stays
}

TEST_F(FileLockTest, AnotherProcessSeesTheLockAndDestructionReleasesIt)
{
    fs::path path = folder_ / "app.lock";
    // Tries the lock from a forked child and reports whether it was refused as held. A child that
    // gets the lock exits with 1 and thereby drops it, so asking leaves the lock free.
    auto childSeesHeld = [&] {
        pid_t child = fork();
        if (child == 0)
            _exit(platform::AcquireFileLock(path).heldElsewhere ? 0 : 1);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    {
        // The inner scope ends the lock's life: moved is destroyed at the brace, and the child
        // asked after it must get the lock without any call to ReleaseFileLock.
        platform::FileLock lock = platform::AcquireFileLock(path);
        ASSERT_GE(lock.descriptor, 0);
        platform::FileLock moved = std::move(lock);
        EXPECT_EQ(lock.descriptor, -1);
        EXPECT_TRUE(childSeesHeld());
    }
    EXPECT_FALSE(childSeesHeld());
}

TEST_F(FileLockTest, UnopenableFileIsNoLockAndNotHeldElsewhere)
{
    // The folder on the way is missing, so no file can be made. A caller must be able to tell this
    // from a lock that someone holds, hence the separate flag.
    platform::FileLock lock = platform::AcquireFileLock(folder_ / "missing" / "app.lock");
    EXPECT_EQ(lock.descriptor, -1);
    EXPECT_FALSE(lock.heldElsewhere);
    EXPECT_FALSE(lock.error.empty());
}

// Whatever stands at the lock's name in place of a plain file of this user's is refused with a
// sentence and left as it is, and nothing outside changes; opening a pipe never waits.
TEST_F(FileLockTest, AnythingButAPlainFileOfThisUsersIsRefused)
{
    const fs::path outside = folder_ / "outside";
    std::ofstream(outside) << "kept";
    const struct {
        const char* name;
        // Puts the entry at the lock's name; false when this user is not able to make it.
        std::function<bool(const fs::path&)> plant;
        const char* error;
    } cases[] = {
        {"link",
         [&](const fs::path& at) {
             fs::create_symlink(folder_ / "elsewhere", at);
             return true;
         },
         "it is a symbolic link"},
        {"link to a file",
         [&](const fs::path& at) {
             fs::create_symlink(outside, at);
             return true;
         },
         "it is a symbolic link"},
        {"hard link",
         [&](const fs::path& at) {
             // This is a plain file of this user's, so type and owner both pass; only its count of
             // two names gives it away.
             fs::create_hard_link(outside, at);
             return true;
         },
         "it has more than one name (a hard link)"},
        {"pipe", [](const fs::path& at) { return mkfifo(at.c_str(), 0666) == 0; }, "it is not a plain file"},
        {"folder", [](const fs::path& at) { return fs::create_directory(at); }, "Is a directory"},
        // Only the administrator can give a file away; elsewhere this case cannot be made.
        {"another user's file",
         [](const fs::path& at) {
             std::ofstream(at) << "";
             // The administrator can open this file whatever its mode, so the refusal must come
             // from its owner and not from a failed open.
             return chmod(at.c_str(), 0600) == 0 && chown(at.c_str(), kSpareUser, kSpareUser) == 0;
         },
         "it belongs to another user"},
    };
    for (const auto& c : cases) {
        const fs::path at = folder_ / "app.lock";
        // Clears the entry of the case before. A link is removed itself, not what it leads to, so
        // outside lasts through all the cases.
        fs::remove_all(at);
        if (!c.plant(at)) {
            // Being unable to plant is accepted only from an ordinary user; for the administrator
            // it fails the test instead of passing over the case.
            EXPECT_NE(getuid(), 0u) << c.name;
            continue;
        }
        // symlink_status looks at the entry itself. Following it would report the link to outside
        // as a plain file, and a link replaced by a file would go unnoticed.
        const fs::file_status before = fs::symlink_status(at);
        platform::FileLock lock = platform::AcquireFileLock(at);
        EXPECT_EQ(lock.descriptor, -1) << c.name;
        EXPECT_FALSE(lock.heldElsewhere) << c.name;
        EXPECT_EQ(lock.error, c.error) << c.name;
        EXPECT_EQ(fs::symlink_status(at).type(), before.type()) << c.name;
    }
    EXPECT_FALSE(fs::exists(folder_ / "elsewhere"));
    EXPECT_EQ(testing_support::ReadAll(outside), "kept");
}

// flock over NFS locks only a file open for writing.
TEST_F(FileLockTest, TheLockFileIsOpenForReadingAndWriting)
{
    platform::FileLock lock = platform::AcquireFileLock(folder_ / "app.lock");
    ASSERT_GE(lock.descriptor, 0) << lock.error;
    // F_GETFL returns the access mode together with other flags; the mask leaves the mode alone
    // for the comparison.
    EXPECT_EQ(fcntl(lock.descriptor, F_GETFL) & O_ACCMODE, O_RDWR);
}

// Where a folder that cannot hold its lock keeps it: one file per folder, however it is named.
TEST_F(FileLockTest, AFolderThatCannotHoldItsLockHasOneInThePrivateRuntimeFolder)
{
    const fs::path runtime = folder_ / "runtime";
    fs::create_directories(runtime);
    // Set outright because the umask decides what create_directories leaves: under 002 the folder
    // would be 0775, which its group can change, and it would be refused.
    fs::permissions(runtime, fs::perms::owner_all);
    fs::create_directories(folder_ / "data");
    fs::create_directories(folder_ / "other");
    fs::create_directory_symlink(folder_ / "data", folder_ / "link");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string problem;
    const auto lockPath = [&](const fs::path& folder) {
        return platform::RuntimeLockPath(folder, "corvanta.lock", problem);
    };
    const fs::path path = lockPath(folder_ / "data");
    EXPECT_EQ(problem, "");
    EXPECT_EQ(path.parent_path(), runtime);
    // Finding the prefix at position 0 means the name starts with it: for user 1000,
    // "corvanta-1000-".
    EXPECT_EQ(path.filename().string().rfind("corvanta-" + std::to_string(getuid()) + "-", 0), 0u) << path;
    EXPECT_EQ(path.extension(), ".lock");
    EXPECT_EQ(lockPath(folder_ / "data" / ".." / "data"), path);
    EXPECT_EQ(lockPath(folder_ / "link"), path);
    EXPECT_NE(lockPath(folder_ / "other"), path);

    platform::FileLock lock = platform::AcquireFileLock(path);
    EXPECT_GE(lock.descriptor, 0) << lock.error;
    unsetenv("XDG_RUNTIME_DIR");
}

// Only a runtime folder that is the user's own and that no one else can change holds a lock;
// never a shared temporary folder, where anyone can plant a file at the name.
TEST_F(FileLockTest, NoLockIsKeptInARuntimeFolderOthersCanChange)
{
    const fs::path shared = folder_ / "shared", others = folder_ / "others", group = folder_ / "group";
    for (const fs::path& folder : {shared, others, group}) fs::create_directories(folder);
    // Mode 01777, as /tmp has. The sticky bit keeps others from removing a file that is not
    // theirs, but not from making one first.
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(group, fs::perms::owner_all | fs::perms::group_all);
    const bool foreign = chown(others.c_str(), kSpareUser, kSpareUser) == 0;
    // Closed to all but its owner, so that the owner is the one thing wrong with it.
    fs::permissions(others, fs::perms::owner_all);
    std::ofstream(folder_ / "file");
    const struct {
        std::optional<std::string> value;  // none: not set
        std::string problem;
    } cases[] = {
        {std::nullopt, "XDG_RUNTIME_DIR is not set"},
        {"", "XDG_RUNTIME_DIR is not set"},
        {"relative", "the runtime folder relative is no full path"},
        {(folder_ / "file").string(), "the runtime folder " + (folder_ / "file").string() + " is no folder"},
        {(folder_ / "missing").string(), "the runtime folder " + (folder_ / "missing").string() + " does not exist"},
        {shared.string(), "the runtime folder " + shared.string() + " can be changed by other users"},
        {group.string(), "the runtime folder " + group.string() + " can be changed by other users"},
        {others.string(), "the runtime folder " + others.string() + " belongs to another user"},
    };
    for (const auto& c : cases) {
        // Without the chown the folder is this user's own with mode 0700, which is acceptable, so
        // the case would not hold. An unset value never equals the path and is not skipped.
        if (c.value == others.string() && !foreign) continue;
        // Tests whether there is a value, not whether it has text: "" is set as an empty variable
        // and must give the same sentence as an unset one.
        if (c.value)
            setenv("XDG_RUNTIME_DIR", c.value->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        // Fresh for each case, so that a sentence left from the one before cannot pass for this
        // one's.
        std::string problem;
        EXPECT_EQ(platform::RuntimeLockPath(folder_ / "data", "corvanta.lock", problem), fs::path()) << c.problem;
        EXPECT_EQ(problem, c.problem);
    }
    unsetenv("XDG_RUNTIME_DIR");
    // A refusal must come before anything is made in the folder.
    for (const fs::path& folder : {shared, others, group}) EXPECT_TRUE(fs::is_empty(folder)) << folder;
}

}  // namespace
