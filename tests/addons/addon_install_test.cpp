/*
 * Installs releases from a test server into a temporary Addons folder and compares what is on disk
 * before and after. Release publishes a version and returns its official record, Install runs the
 * code under test with the shared cancel flag, and Files takes a snapshot of the folder. The tests
 * cover success, refusal, failed checksums, cancelling, undoing a half-done move, waiting for a
 * loaded add-on and links planted in the way. Since a snapshot includes leftover part files,
 * comparing two of them also proves that nothing was left behind.
 */
#include <chrono>
#include <thread>

#include "addons/addon_test_support.hpp"
#include "addons/official_server.hpp"
#include "core/http_client.hpp"

namespace addons_test {
namespace {

using ::testing::HasSubstr;

// The cancel flag is atomic because one test installs on a second thread. Most of the tests use
// beta versions, since the test libraries are unsigned and a full release with one is refused.
class AddonInstallTest : public AddonTest {
protected:
    // The official record of a release as the list holds it, read from the cache.
    Addons::Official Release(const std::string& tag, const std::string& version, const std::string& extraIni = "") {
        server.AddRelease(tag, "demo", version, extraIni);
        // The tag must be one that ParseReleaseTag accepts, as its result is used unchecked.
        const OfficialRelease release = *ParseReleaseTag(tag);
        // Read takes the record from the cache folder, so the release must be cached first.
        EXPECT_TRUE(CacheRelease(AddonCacheFolder(data.path()), FetchText, release));
        Addons::Official official;
        EXPECT_EQ(release.Read(AddonCacheFolder(data.path()), official), 0);
        return official;
    }

    // Both callbacks may stay empty: progress is then not reported, and the files move without
    // waiting for an unload.
    void Install(const Addons::Official& official, const std::string& folder,
                 const Addons::InstallProgress& progress = {}, const std::function<bool()>& unloaded = {}) {
        Addons::Install(official, folder, cancel, progress, unloaded, data.path() / "Addons");
    }

    // Every file below the add-on folder with its content.
    std::map<std::string, std::string> Files(const std::string& folder) const {
        // Only regular files are listed, so empty folders make no difference to a comparison. The
        // add-on folder itself must exist, or the iterator throws.
        std::map<std::string, std::string> files;
        for (const auto& item : fs::recursive_directory_iterator(Folder(folder))) {
            if (item.is_regular_file()) {
                files[fs::relative(item.path(), Folder(folder)).string()] = testing_support::ReadAll(item.path());
            }
        }
        return files;
    }

    OfficialServer server;
    std::atomic<bool> cancel{false};
};

TEST_F(AddonInstallTest, APrereleaseInstallsWithItsSubFolderIconAndDescription) {
    const Addons::Official official = Release("demo-v1.1.0-beta.1", "1.1.0-beta.1");
    std::vector<uint64_t> filesSeen;
    Install(official, "demo", [&](uint64_t file, uint64_t, uint64_t) {
        // Progress is reported repeatedly for the same file, so only a change of number is noted.
        if (filesSeen.empty() || filesSeen.back() != file) filesSeen.push_back(file);
    });
    const std::map<std::string, std::string> files = Files("demo");
    EXPECT_EQ(files.at("demo.so"), "library of demo-v1.1.0-beta.1");
    EXPECT_EQ(files.at("bin/model.bin"), "model of demo-v1.1.0-beta.1");
    EXPECT_EQ(files.at("art/icon.png"), "PNG of demo-v1.1.0-beta.1");
    EXPECT_EQ(files.at("addon.ini"), official.addonIniText);
    // Exactly these four, so no part or temporary file remains. Progress counted just the library
    // and the model, as 0 and 1; the description and the icon aren't numbered.
    EXPECT_EQ(files.size(), 4u);
    EXPECT_EQ(filesSeen, (std::vector<uint64_t>{0, 1}));

    // The folder is what the scan then finds.
    Start();
    EXPECT_EQ(Entry("demo").ini.Id, "demo");
    EXPECT_EQ(Entry("demo").iconPath, (Folder("demo") / "art" / "icon.png").string());
}

TEST_F(AddonInstallTest, AnUnsignedLibraryOfAReleaseIsRefused) {
    const Addons::Official official = Release("demo-v1.0.0", "1.0.0");
    // A version without a beta suffix is a full release, which is what makes the signature
    // necessary.
    EXPECT_FALSE(official.prerelease);
    try {
        Install(official, "demo");
        FAIL() << "installed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "demo.so of Demo is not signed, as the files of a version are, so the add-on was not installed.");
    }
    EXPECT_TRUE(Files("demo").empty());  // the parent folders stay, no file at all
}

TEST_F(AddonInstallTest, ABadDigestOnTheLastFileChangesNoTargetAndLeavesNoPart) {
    const Addons::Official first = Release("demo-v1.0.0-beta.1", "1.0.0-beta.1");
    Install(first, "demo");
    const std::map<std::string, std::string> before = Files("demo");

    Addons::Official second = Release("demo-v1.0.0-beta.2", "1.0.0-beta.2");
    // The added file downloads fine from the first file's address, but its content can't match a
    // digest of 64 times the letter a. Being last, it fails after the good files have arrived.
    second.files.push_back({"third.txt", std::string(64, 'a'), second.files[0].url});
    try {
        Install(second, "demo");
        FAIL() << "installed";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("does not match its checksum."));
    }
    // The first version is whole: neither of the two good files was moved into place before the
    // third was checked.
    EXPECT_EQ(Files("demo"), before);
}

TEST_F(AddonInstallTest, CancellingDuringTheSecondDownloadLeavesNoPart) {
    const Addons::Official official = Release("demo-v1.0.0-beta.1", "1.0.0-beta.1");
    // The second file comes slowly, a byte at a time.
    testing_support::HttpReply slow = Reply(200, std::string(64, 'm'));
    // 64 bytes at 20 milliseconds each take more than a second, which leaves time to cancel in the
    // middle.
    slow.chunkSize = 1;
    slow.chunkDelay = std::chrono::milliseconds(20);
    // Replaces the quick reply that Release set up, so it has to come after that call.
    server.servers.Set("/download/demo-v1.0.0-beta.1/files/model.bin", slow);
    bool cancelled = false;
    try {
        Install(official, "demo", [&](uint64_t file, uint64_t received, uint64_t) {
            // Files count from 0. Waiting for the first bytes of file 1 means that file 0 is
            // complete and file 1 partly written when the install stops.
            if (file == 1 && received > 0) cancel = true;
        });
    } catch (const Cancelled&) {
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    // Both the finished first download and the partial second one are gone.
    EXPECT_TRUE(Files("demo").empty());
}

TEST_F(AddonInstallTest, AFailedMovePutsBackWhatWasAlreadyMoved) {
    const Addons::Official first = Release("demo-v1.0.0-beta.1", "1.0.0-beta.1");
    Install(first, "demo");
    const std::map<std::string, std::string> before = Files("demo");
    // A folder where the second file's former version must be set aside: its move fails after
    // the first file moved.
    fs::create_directories(Folder("demo") / "bin" / "model.bin.old" / "in the way");
    const Addons::Official second = Release("demo-v1.0.0-beta.2", "1.0.0-beta.2");
    EXPECT_THROW(Install(second, "demo"), std::runtime_error);
    EXPECT_EQ(Files("demo"), before);
    EXPECT_EQ(Files("demo").at("demo.so"), "library of demo-v1.0.0-beta.1");
}

TEST_F(AddonInstallTest, FilesMoveOnlyAfterTheManagerUnloadedTheAddon) {
    // The installed version is a loaded add-on; the release brings a new build of it.
    AddFolder("demo", "[Addon]\nId=demo\nName=Demo\nVersion=1.0.0\nApi=1\n[linux-x64]\nLibrary=demo.so\n");
    // AddFolder names its library addon.so, but the description above says demo.so, so it is
    // renamed before Start scans the folder.
    fs::rename(Folder("demo") / "addon.so", Folder("demo") / "demo.so");
    // Without the user's consent the add-on would wait instead of loading.
    Trust("demo");
    Start();
    ASSERT_TRUE(addons.IsLoaded("demo"));
    const Addons::Official official = Release("demo-v1.1.0-beta.1", "1.1.0-beta.1");
    EXPECT_EQ(addons.FolderOf(official), "demo");

    // An exception leaving a thread's function would end the whole program, so it is carried over
    // here and checked after the join.
    std::exception_ptr failure;
    // Install blocks until its check reports the add-on unloaded, while the unloading itself
    // happens in Upkeep on the test's thread. That is why the install needs a thread of its own.
    std::thread worker([&] {
        try {
            Install(official, "demo", {}, addons.UnloadedCheck("demo"));
        } catch (...) {
            failure = std::current_exception();
        }
    });
    const fs::path part = Folder("demo") / "demo.so.part";
    // The part file shows that the download has begun. The deadline turns an install that never
    // starts into a failure rather than an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(part) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(fs::exists(part));
    // The downloads are done; the running build stays in place while it is loaded.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NE(testing_support::ReadAll(Folder("demo") / "demo.so"), "library of demo-v1.1.0-beta.1");

    // BeginInstall marks the folder and Upkeep then unloads the add-on. Both must come before the
    // join, which would otherwise wait for an install that is itself waiting for the unload.
    addons.BeginInstall("demo");
    addons.Upkeep();
    EXPECT_FALSE(addons.IsLoaded("demo"));
    worker.join();
    EXPECT_FALSE(failure);
    EXPECT_EQ(testing_support::ReadAll(Folder("demo") / "demo.so"), "library of demo-v1.1.0-beta.1");
    addons.EndInstall("demo");
    // The entry now shows the new description, and the mark on the folder is gone.
    EXPECT_EQ(Entry("demo").ini.Version, "1.1.0-beta.1");
    EXPECT_TRUE(addons.installing.empty());
}

// Links planted in the add-on's folder at every name the install writes: part, temporary and
// final names, and a sub-folder.
TEST_F(AddonInstallTest, LinksInTheAddonFolderAreReplacedOrRefusedNeverFollowed) {
    const fs::path outside = data.path() / "outside";
    const char* const planted[] = {"demo.so.part", "demo.so",      "bin/model.bin.part", "bin/model.bin",
                                   "addon.ini",    "addon.ini.tmp", "art/icon.png",       "art/icon.png.tmp"};
    for (const char* name : planted) {
        // The eight file names differ, so each link has its own victim in the outside folder.
        const std::string victim = fs::path(name).filename().string();
        testing_support::WriteFile(outside / victim, "precious");
        fs::create_directories((Folder("demo") / name).parent_path());
        fs::create_symlink(outside / victim, Folder("demo") / name);
    }
    const Addons::Official official = Release("demo-v1.1.0-beta.1", "1.1.0-beta.1");
    Install(official, "demo");
    // Writing through a link would have changed the file it leads to.
    for (const auto& entry : fs::directory_iterator(outside))
        EXPECT_EQ(testing_support::ReadAll(entry.path()), "precious") << entry.path();
    std::set<std::string> installed;
    for (const auto& entry : fs::recursive_directory_iterator(Folder("demo"))) {
        if (entry.is_directory()) continue;
        // symlink_status looks at the entry itself. A plain status would follow a surviving link
        // and call it regular.
        EXPECT_EQ(fs::symlink_status(entry.path()).type(), fs::file_type::regular) << entry.path();
        installed.insert(fs::relative(entry.path(), Folder("demo")).string());
    }
    EXPECT_EQ(installed, (std::set<std::string>{"addon.ini", "art/icon.png", "bin/model.bin", "demo.so"}));

    // A sub-folder that is a link out stops the install before anything is written through it.
    fs::remove_all(Folder("demo") / "bin");
    fs::create_directory_symlink(outside, Folder("demo") / "bin");
    // Counting the files catches a new one written through the link; the content check below
    // catches an overwritten one.
    const size_t outsideFiles = std::distance(fs::directory_iterator(outside), {});
    EXPECT_THROW(Install(official, "demo"), std::runtime_error);
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(outside), {})), outsideFiles);
    EXPECT_EQ(testing_support::ReadAll(outside / "model.bin"), "precious");
    EXPECT_FALSE(fs::exists(Folder("demo") / "demo.so.part"));
}

TEST_F(AddonInstallTest, InstallMarksAreKeptOncePerFolder) {
    Start();
    addons.BeginInstall("demo");
    addons.BeginInstall("demo");
    addons.EndInstall("demo");
    // Two marks are lifted by a single EndInstall, so marks are not counted.
    EXPECT_TRUE(addons.installing.empty());
}

}  // namespace
}  // namespace addons_test
