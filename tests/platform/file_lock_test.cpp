/*
 * Takes locks on files in a temporary folder and checks the descriptor, heldElsewhere and error
 * that come back. A descriptor of 0 or more means the lock is held; -1 comes with heldElsewhere
 * when a holder is in the way, and without it when the file could not be opened. The last test
 * also sets XDG_RUNTIME_DIR for the whole process, so it unsets it at its end.
 */
#include "platform/file_lock.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run side by side apart. Tests of one process
        // share the name, so TearDown must empty it for the next.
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

    // A lock that belonged to the process as a whole, as fcntl's record locks do, would let this
    // second attempt through.
    platform::FileLock second = platform::AcquireFileLock(path);
    EXPECT_EQ(second.descriptor, -1);
    EXPECT_TRUE(second.heldElsewhere);
    EXPECT_EQ(second.error, "held by another process");

    platform::ReleaseFileLock(first);
    platform::FileLock third = platform::AcquireFileLock(path);
    EXPECT_GE(third.descriptor, 0);
    EXPECT_TRUE(fs::exists(path));  // the lock file stays
}

TEST_F(FileLockTest, AnotherProcessSeesTheLockAndDestructionReleasesIt)
{
    fs::path path = folder_ / "app.lock";
    auto childSeesHeld = [&] {
        pid_t child = fork();
        // The exit code carries the answer, 0 for held. _exit ends the child before it can run on
        // into the rest of the tests.
        if (child == 0)
            _exit(platform::AcquireFileLock(path).heldElsewhere ? 0 : 1);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    {
        platform::FileLock lock = platform::AcquireFileLock(path);
        ASSERT_GE(lock.descriptor, 0);
        // The source gives up its descriptor, so that its destructor cannot release what moved now
        // holds.
        platform::FileLock moved = std::move(lock);
        EXPECT_EQ(lock.descriptor, -1);
        EXPECT_TRUE(childSeesHeld());
    }
    EXPECT_FALSE(childSeesHeld());
}

TEST_F(FileLockTest, UnopenableFileIsNoLockAndNotHeldElsewhere)
{
    platform::FileLock lock = platform::AcquireFileLock(folder_ / "missing" / "app.lock");
    EXPECT_EQ(lock.descriptor, -1);
    EXPECT_FALSE(lock.heldElsewhere);
    EXPECT_FALSE(lock.error.empty());
}

TEST_F(FileLockTest, ALinkInPlaceOfTheLockFileIsNotFollowed)
{
    fs::create_symlink(folder_ / "elsewhere", folder_ / "app.lock");
    platform::FileLock lock = platform::AcquireFileLock(folder_ / "app.lock");
    EXPECT_EQ(lock.descriptor, -1);
    EXPECT_FALSE(lock.heldElsewhere);
    EXPECT_FALSE(lock.error.empty());
    // Opening the dangling link with leave to create would have made this file.
    EXPECT_FALSE(fs::exists(folder_ / "elsewhere"));
}

// Where a folder that cannot hold its lock keeps it: one file per folder, however it is named.
TEST_F(FileLockTest, AFolderThatCannotHoldItsLockHasOneInTheRuntimeFolder)
{
    const fs::path runtime = folder_ / "runtime";
    fs::create_directories(runtime);
    fs::create_directories(folder_ / "data");
    fs::create_directories(folder_ / "other");
    fs::create_directory_symlink(folder_ / "data", folder_ / "link");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const fs::path path = platform::RuntimeLockPath(folder_ / "data", "corvanta.lock");
    EXPECT_EQ(path.parent_path(), runtime);
    EXPECT_EQ(path.filename().string().rfind("corvanta-" + std::to_string(getuid()) + "-", 0), 0u) << path;
    EXPECT_EQ(path.extension(), ".lock");
    // Two spellings and a link must give one path, or two programs could each hold a lock for the
    // same folder.
    EXPECT_EQ(platform::RuntimeLockPath(folder_ / "data" / ".." / "data", "corvanta.lock"), path);
    EXPECT_EQ(platform::RuntimeLockPath(folder_ / "link", "corvanta.lock"), path);
    EXPECT_NE(platform::RuntimeLockPath(folder_ / "other", "corvanta.lock"), path);

    platform::FileLock lock = platform::AcquireFileLock(path);
    EXPECT_GE(lock.descriptor, 0) << lock.error;
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
