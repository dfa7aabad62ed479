/*
 * Checks how release tags, listing pages and files.ini texts are parsed, then runs whole look-ups
 * against a local HTTPS server. The parsing tests need no server. In the fixture tests,
 * ListOfficialAddons goes from the listing pages through checksum-verified assets into the cache
 * folder, which LoadCachedOfficialAddons can read back later. The manager does the same work on a
 * thread of its own, and its result shows in the add-on entries only after the next Upkeep. The
 * addresses asked are process-wide state, so a test that changes them must leave them restored.
 */
#include "addons/official_releases.hpp"

#include <chrono>
#include <condition_variable>
#include <thread>

#include "addons/addon_test_support.hpp"
#include "effects/effect_installer.hpp"
#include "addons/official_server.hpp"

namespace addons_test {
namespace {

using ::testing::ElementsAre;
using testing_support::Reply;

// The id ends at the first "-v" that a complete version follows: in "a-very-old-v2.0.1" the text
// after "a-v" is no version, so the search goes on to "-v2.0.1". The fourth number is the beta, 3
// for "beta.3" and 0 for a plain release, so a "beta.0" could not be told from the release and is
// refused.
TEST(ReleaseTags, IdAndVersionFollowTheFirstUsableMarker) {
    const struct {
        const char* tag;
        const char* id;  // null: not a release tag
        ProgramVersion version;
    } cases[] = {
        {"my-addon-v1.2.0-beta.3", "my-addon", {1, 2, 0, 3}},
        {"a-very-old-v2.0.1", "a-very-old", {2, 0, 1, 0}},
        {"noversion", nullptr, {}},
        {"x-v1.2.3.4", nullptr, {}},
        {"x-v1.2.3-beta.0", nullptr, {}},
        {"Upper-v1.0.0", nullptr, {}},
        {"bloom.fx-v1.0.0", nullptr, {}},
        {"v", nullptr, {}},
    };
    for (const auto& c : cases) {
        const std::optional<OfficialRelease> release = ParseReleaseTag(c.tag);
        // This has to stop the test: a tag wrongly accepted would go on to compare its id with a
        // null pointer.
        ASSERT_EQ(release.has_value(), c.id != nullptr) << c.tag;
        if (!release) continue;
        EXPECT_EQ(release->id, c.id);
        EXPECT_EQ(release->tag, c.tag);
        EXPECT_EQ(VersionText(release->version), VersionText(c.version)) << c.tag;
    }
}

// A file name from a release's files.ini is one path segment of its address, whatever it holds.
TEST(ReleaseAssets, TheTagAndTheNameAreEachOneSegmentOfTheAddress) {
    // The sources are shared by the whole process, so they are put back at the end. The checks
    // between are EXPECTs, which let a failing test still reach that line.
    const OfficialAddonSources before = CurrentOfficialAddonSources();
    SetOfficialAddonSources({before.releasesUrl, "https://downloads.test/d/"});
    EXPECT_EQ(ReleaseAssetUrl("my-addon-v1.2.0", "demo.so"), "https://downloads.test/d/my-addon-v1.2.0/demo.so");
    // An unescaped # would start the address's fragment, and the server would be asked for "Blue
    // Stripes " only.
    EXPECT_EQ(ReleaseAssetUrl("my-addon-v1.2.0", "Blue Stripes #2.ini"),
              "https://downloads.test/d/my-addon-v1.2.0/Blue%20Stripes%20%232.ini");
    SetOfficialAddonSources(before);
}

// The texts go into the JSON unescaped, so they must hold no quotes or backslashes. Another asset
// name than addon.ini makes a release without a description.
std::string ReleaseJson(const std::string& tag, bool prerelease, bool draft = false,
                        const std::string& asset = "addon.ini") {
    return "{\"tag_name\": \"" + tag + "\", \"draft\": " + (draft ? "true" : "false") +
           ", \"prerelease\": " + (prerelease ? "true" : "false") + ", \"assets\": [{\"name\": \"SHA256SUMS.txt\"}, "
           "{\"name\": \"" + asset + "\"}]}";
}

std::vector<std::string> Tags(const ReleasePage& page) {
    std::vector<std::string> tags;
    for (const OfficialRelease& release : page.releases) tags.push_back(release.tag);
    return tags;
}

// With betas wanted, a, c and d stay: d counts as a beta by its tag although it isn't marked as
// one. The others fall out: b is marked pre-release under a plain version, e is a draft, f has no
// addon.ini and the last has no usable tag. The count is still 7, because paging needs the number
// of entries on the page, not of those kept.
TEST(ReleaseListing, DraftsReleasesWithoutDescriptionAndUnwantedKindsAreLeftOut) {
    const std::string text = "[" + ReleaseJson("a-v1.0.0", false) + "," + ReleaseJson("b-v1.0.0", true) + "," +
                             ReleaseJson("c-v1.0.0-beta.1", true) + "," + ReleaseJson("d-v1.0.0-beta.2", false) + "," +
                             ReleaseJson("e-v1.0.0", false, true) + "," +
                             ReleaseJson("f-v1.0.0", false, false, "files.ini") + "," +
                             ReleaseJson("not a tag", false) + "]";
    const ReleasePage beta = ParseReleases(text, true);
    EXPECT_EQ(beta.count, 7u);
    EXPECT_THAT(Tags(beta), ElementsAre("a-v1.0.0", "c-v1.0.0-beta.1", "d-v1.0.0-beta.2"));
    EXPECT_THAT(Tags(ParseReleases(text, false)), ElementsAre("a-v1.0.0"));
    EXPECT_TRUE(IsPrereleaseBuild());
}

// Ids are compared before versions, so "ab" comes after every "a" whatever its version. Comparing
// the four version numbers plainly would put 1.3.0-beta.2 above 1.3.0, whose beta number is 0; the
// release has to rank as the newer one.
TEST(ReleaseListing, ReleasesSortByIdThenNewestFirst) {
    std::vector<OfficialRelease> releases;
    for (const char* tag : {"b-v1.0.0", "a-v1.2.0", "a-v1.3.0-beta.2", "a-v1.3.0", "ab-v0.1.0"}) {
        releases.push_back(*ParseReleaseTag(tag));
    }
    std::stable_sort(releases.begin(), releases.end(), OfficialReleaseOrder);
    std::vector<std::string> tags;
    for (const OfficialRelease& release : releases) tags.push_back(release.tag);
    EXPECT_THAT(tags, ElementsAre("a-v1.3.0", "a-v1.3.0-beta.2", "a-v1.2.0", "ab-v0.1.0", "b-v1.0.0"));
}

// A section for the exact system replaces the family's instead of adding to it, so old.so is
// missing from the first result. Carriage returns, comments, tabs and extra spaces are tolerated,
// and digests come out in lower case. One bad line empties the whole list: b.so is well formed,
// yet it is dropped along with the http address of a.so.
TEST(FilesIni, ThisSystemsSectionThenItsFamily) {
    const std::string digest(64, 'a');
    const std::string upper(64, 'B');
    const std::string both = "[linux]\nold.so = " + digest + " https://h/old.so\n[linux-x64]\r\n ; comment\n"
                             "bin/new.so =\t" + upper + "   https://h/new.so \n";
    EXPECT_EQ(ParseFilesIni(both, "linux-x64").size(), 1u);
    EXPECT_EQ(ParseFilesIni(both, "linux-x64")[0].name, "bin/new.so");
    EXPECT_EQ(ParseFilesIni(both, "linux-x64")[0].sha256, std::string(64, 'b'));
    EXPECT_EQ(ParseFilesIni(both, "linux-x64")[0].url, "https://h/new.so");
    const std::string family = "[linux]\nold.so = " + digest + " https://h/old.so\n[windows-x64]\nx.dll=" + digest +
                               " https://h/x.dll\n";
    EXPECT_EQ(ParseFilesIni(family, "linux-x64")[0].name, "old.so");
    EXPECT_TRUE(ParseFilesIni("[linux-x64]\na.so = " + digest + " http://h/a.so\nb.so = " + digest +
                                  " https://h/b.so\n",
                              "linux-x64")
                    .empty());
    EXPECT_TRUE(ParseFilesIni("[linux-x64]\n../a.so = " + digest + " https://h/a.so\n", "linux-x64").empty());
    EXPECT_TRUE(ParseFilesIni("[linux-x64]\na.so = abc https://h/a.so\n", "linux-x64").empty());
    EXPECT_TRUE(ParseFilesIni("[windows]\na.dll = " + digest + " https://h/a.dll\n", "linux-x64").empty());
}

std::string Page(const std::vector<std::string>& releases) {
    std::string text = "[";
    // The text starts as "[" with size 1, so only releases after the first get a comma before
    // them.
    for (const std::string& release : releases) text += (text.size() > 1 ? "," : "") + release;
    return text + "]";
}

// The server member points the process-wide sources at itself when it is made and resets them when
// it is destroyed, so they are in place before a test's body runs.
class OfficialReleasesTest : public AddonTest {
protected:
    fs::path Cache() const { return AddonCacheFolder(data.path()); }

    // Starts a look-up and waits until its thread has called back.
    void LookUp() {
        std::mutex lock;
        std::condition_variable woken;
        bool done = false;
        addons.LookForOfficial([&] {
            // The callback runs on the look-up's thread and uses this function's locals. Notifying
            // under the lock keeps LookUp from returning and destroying the condition variable in
            // the middle of the call.
            std::lock_guard<std::mutex> guard(lock);
            done = true;
            woken.notify_all();
        });
        std::unique_lock<std::mutex> guard(lock);
        // The flag covers a callback that came before the wait began, as well as spurious
        // wake-ups.
        ASSERT_TRUE(woken.wait_for(guard, std::chrono::seconds(30), [&] { return done; }));
    }

    OfficialServer server;
};

TEST_F(OfficialReleasesTest, ListingReadsEveryPageCachesVerifiedAssetsAndPrunes) {
    // A first page of exactly 100 releases asks for the second.
    std::vector<std::string> first;
    // The filler tags have no version and can't be listed, but they still count: 98 of them and
    // the two below make the full page of 100. The second page holds two, so no third is asked
    // for.
    for (int i = 0; i < 98; ++i) first.push_back(ReleaseJson("filler-" + std::to_string(i), false));
    first.push_back(ReleaseJson("demo-v1.1.0-beta.1", true));
    first.push_back(ReleaseJson("other-v2.0.0", true));  // a release marked pre-release: left out
    server.SetPage(1, Page(first));
    server.SetPage(2, Page({ReleaseJson("demo-v1.0.0", false), ReleaseJson("broken-v1.0.0", false)}));
    server.AddRelease("demo-v1.1.0-beta.1", "demo", "1.1.0-beta.1");
    server.AddRelease("demo-v1.0.0", "demo", "1.0.0");
    // The last argument gives files.ini a checksum line that doesn't match its bytes.
    server.AddRelease("broken-v1.0.0", "broken", "1.0.0", "", true);
    // A cached folder whose release is on no page, there to be pruned.
    fs::create_directories(Cache() / "gone-v0.1.0");

    const std::vector<Addons::Official> list = ListOfficialAddons(Cache(), FetchText, {});
    EXPECT_EQ(server.Count("/repos/official/releases?per_page=100&page=2"), 1);
    EXPECT_EQ(server.Count("/repos/official/releases?per_page=100&page=3"), 0);
    ASSERT_EQ(list.size(), 1u);
    const Addons::Official& demo = list[0];
    EXPECT_EQ(demo.tag, "demo-v1.1.0-beta.1");
    EXPECT_TRUE(demo.prerelease);
    EXPECT_EQ(demo.description.Version, "1.1.0-beta.1");
    EXPECT_EQ(demo.libraryDigest, Sha256Hex(server.libraries["demo-v1.1.0-beta.1"]));
    ASSERT_EQ(demo.files.size(), 2u);
    EXPECT_EQ(demo.files[1].name, "bin/model.bin");
    EXPECT_EQ(demo.icon, "PNG of demo-v1.1.0-beta.1");
    EXPECT_EQ(demo.iconPath, (Cache() / "demo-v1.1.0-beta.1" / "icon.png").string());
    // The newest usable release was enough; the older one was never fetched.
    EXPECT_EQ(server.Count("/download/demo-v1.0.0/SHA256SUMS.txt"), 0);
    // The release whose files.ini does not match its checksum list was not cached.
    EXPECT_FALSE(fs::exists(Cache() / "broken-v1.0.0"));
    EXPECT_TRUE(InMessages("files.ini of the release broken-v1.0.0 is not the file its SHA256SUMS.txt lists."));
    EXPECT_FALSE(fs::exists(Cache() / "gone-v0.1.0"));
    EXPECT_TRUE(fs::is_regular_file(Cache() / "demo-v1.1.0-beta.1" / "files.ini"));

    // The next start reads the same list from the cache alone.
    const std::vector<Addons::Official> cached = LoadCachedOfficialAddons(data.path());
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0].tag, "demo-v1.1.0-beta.1");
    EXPECT_EQ(cached[0].files.size(), 2u);
    EXPECT_EQ(server.Count("/download/demo-v1.1.0-beta.1/addon.ini"), 1);
}

TEST_F(OfficialReleasesTest, UnusableCachedReleasesAreRemovedAndOlderOnesTried) {
    server.SetPage(1, Page({ReleaseJson("demo-v1.3.0", false), ReleaseJson("demo-v1.2.0", false)}));
    server.AddRelease("demo-v1.3.0", "demo", "1.3.0");
    server.AddRelease("demo-v1.2.0", "demo", "1.2.0");
    // A cached folder whose addon.ini names another Id than its tag.
    testing_support::WriteFile(Cache() / "demo-v1.3.0" / "addon.ini",
                               "[Addon]\nId=someone-else\nVersion=1.3.0\nApi=1\n[linux-x64]\nLibrary=demo.so\n");
    // The server's own 1.3.0 is usable, so getting 1.2.0 shows that the cached folder was judged
    // as it stood, removed, and not downloaded again in the same pass.
    const std::vector<Addons::Official> list = ListOfficialAddons(Cache(), FetchText, {});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].tag, "demo-v1.2.0");
    EXPECT_FALSE(fs::exists(Cache() / "demo-v1.3.0"));
    EXPECT_TRUE(InMessages(
        "The release demo-v1.3.0 cannot be used: its addon.ini or files.ini is not as Corvanta reads them."));
}

TEST_F(OfficialReleasesTest, TheManagerLooksUpInTheBackgroundAndMarksOfficialAddons) {
    server.SetPage(1, Page({ReleaseJson("demo-v1.0.0", false)}));
    server.AddRelease("demo-v1.0.0", "demo", "1.0.0");
    testing_support::WriteFile(Folder("demo") / "addon.ini",
                               "[Addon]\nId=demo\nVersion=1.0.0\nApi=1\n[linux-x64]\nLibrary=demo.so\n");
    testing_support::WriteFile(Folder("demo") / "demo.so", server.libraries["demo-v1.0.0"]);
    Start();
    EXPECT_FALSE(Entry("demo").official);

    LookUp();
    // Read after the thread has finished but before Upkeep, so the step of one belongs to Upkeep
    // taking the result over.
    const uint32_t generation = addons.officialGeneration;
    addons.Upkeep();
    EXPECT_EQ(addons.officialGeneration, generation + 1);
    EXPECT_FALSE(addons.lastLookUpFailed);
    ASSERT_EQ(addons.official.size(), 1u);
    EXPECT_TRUE(Entry("demo").official);
    EXPECT_EQ(addons.FolderOf(addons.official[0]), "demo");

    // Within the hour nothing is asked again.
    addons.LookForOfficial({});
    // No look-up object means that no thread was started.
    EXPECT_EQ(addons.look, nullptr);

    // The same Id with other bytes is an official Id with another library.
    addons.StopAll();
    testing_support::WriteFile(Folder("demo") / "demo.so", "a build of my own");
    addons.Scan();
    EXPECT_FALSE(Entry("demo").official);
    EXPECT_TRUE(Entry("demo").differsFromOfficial);
}

// The look-up tells a server that answered, and with what, from one that was not reached.
TEST_F(OfficialReleasesTest, AFailedListingKeepsTheListWaitsAMinuteAndKnowsHowItFailed) {
    Start();
    LookUp();  // the server has no such page: 404
    addons.Upkeep();
    EXPECT_TRUE(addons.lastLookUpFailed);
    // The refusal holds the HTTP status of a server that answered; it is 0 further down, where no
    // connection is made.
    EXPECT_EQ(addons.lastLookUpRefusal, 404);
    EXPECT_EQ(addons.lastLookUpProblem, "");
    EXPECT_TRUE(InMessages("Corvanta's own add-ons could not be listed: Could not download " +
                           server.servers.Https("/repos/official/releases?per_page=100&page=1") +
                           ": the server answered 404."));
    EXPECT_TRUE(addons.official.empty());
    addons.LookForOfficial({});
    EXPECT_EQ(addons.look, nullptr);

    OfficialAddonSources closed;
    closed.releasesUrl = "https://127.0.0.1:1/repos/official/releases";
    closed.downloadBase = "https://127.0.0.1:1/download/";
    SetOfficialAddonSources(closed);
    // Clears the waiting time set by the failure above, without which this look-up would not start
    // and LookUp would time out.
    addons.nextLookUp = {};
    LookUp();
    addons.Upkeep();
    EXPECT_TRUE(addons.lastLookUpFailed);
    EXPECT_EQ(addons.lastLookUpRefusal, 0);
    EXPECT_EQ(addons.lastLookUpProblem, "");
}

}  // namespace
}  // namespace addons_test
