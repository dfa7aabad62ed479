// The add-on install worker: its progress over the release's files and how it ends.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "launcher/model/addon_install.hpp"

namespace {

// Drives the install worker with stub functions in place of real downloads, so no network is
// needed. RunAddonInstall hands the stub a cancel flag and a progress callback, and the outcome is
// read back from the AddonInstall itself: progress, done and error. Only the last test puts the
// worker on a thread of its own.
TEST(AddonInstall, ProgressCountsTheReleaseFilesAfterTheFirstStep)
{
    // The first file moves nothing, and the others share the bar equally. For 3 files with file 1
    // half received that is (0 + 50/100) / 2 = 0.25. A single file fills the bar alone, 30/120 =
    // 0.25, and a total of 0 counts as no progress.
    const struct {
        size_t files;
        uint64_t index, received, total;
        float fraction;
    } cases[] = {
        {3, 1, 50, 100, 0.25f}, {3, 0, 90, 100, 0.0f}, {3, 2, 100, 100, 1.0f}, {1, 0, 30, 120, 0.25f},
        {1, 0, 5, 0, 0.0f},     {2, 1, 0, 0, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(launcher::InstallFraction(c.files, c.index, c.received, c.total), c.fraction)
            << c.files << " files, file " << c.index;
}

TEST(AddonInstall, TheWorkerReportsProgressAndEveryWayItEnds)
{
    launcher::AddonInstall install;
    install.files = 3;
    install.install = [](const std::atomic<bool>&, const launcher::AddonInstall::Progress& progress) {
        progress(1, 50, 100);
    };
    launcher::RunAddonInstall(install);
    EXPECT_FLOAT_EQ(install.progress, 0.25f);
    EXPECT_TRUE(install.done);
    EXPECT_EQ(install.error, "");

    launcher::AddonInstall failed;
    failed.install = [](const std::atomic<bool>&, const launcher::AddonInstall::Progress&) {
        throw std::runtime_error("The download of addon.dll failed.");
    };
    launcher::RunAddonInstall(failed);
    EXPECT_TRUE(failed.done);
    EXPECT_EQ(failed.error, "The download of addon.dll failed.");

    // An exception that says nothing still counts as a failure, never as installed.
    launcher::AddonInstall unknown;
    unknown.install = [](const std::atomic<bool>&, const launcher::AddonInstall::Progress&) { throw 42; };
    launcher::RunAddonInstall(unknown);
    EXPECT_TRUE(unknown.done);
    EXPECT_EQ(unknown.error, "The install stopped on an unknown error.");
}

TEST(AddonInstall, ARunningInstallIsCancelledAndWaitedForWhenItGoes)
{
    std::atomic<bool> stopped{false};
    {
        // The inner scope destroys the install while its worker still spins, so the check below it
        // passes only if destruction sets cancel and then joins.
        launcher::AddonInstall install;
        install.install = [&stopped](const std::atomic<bool>& cancel, const launcher::AddonInstall::Progress&) {
            while (!cancel) std::this_thread::yield();
            stopped = true;
        };
        install.thread = std::thread(launcher::RunAddonInstall, std::ref(install));
    }
    EXPECT_TRUE(stopped);
}

}  // namespace
