/*
 * Tests how icon addresses are taken from Discord's application list, found by the end of a game's
 * path and kept in a cache file. The fixture's tests run LoadDiscordIcons on a data folder of
 * their own: a young cache spares the download, an old one is replaced by the downloaded list, and
 * it still serves when the download fails. The age of the cache and the server's reply decide
 * which way a load goes, so both are set before it. Later tests make the cache unwritable, a link
 * or unreadable, and compare the icons, the log and the file left behind.
 */
#include <gtest/gtest.h>

#include "core/atomic_file.hpp"
#include "online/discord_icons.hpp"
#include "online/online_servers.hpp"
#include "online/online_test_support.hpp"
#include "support/kept_access.hpp"
#include "support/link_targets.hpp"
#include "support/plain_rights.hpp"

#include <sys/stat.h>

namespace {

using online_test::LogCapture;
using testing_support::Reply;

const char* const kDetectable = "/api/v9/applications/detectable";

OnlineSettings IconSettings()
{
    OnlineSettings settings;
    settings.discordImages = "https://images.test";
    return settings;
}

std::string Url(const std::string& id, const std::string& hash)
{
    return "https://images.test/app-icons/" + id + "/" + hash + ".png?size=512";
}

TEST(DiscordIcons, ReadsUsableEntriesFromDiscordsList)
{
    // Entries differ by one flaw each: an id with a letter, a hash in capitals, an id that is a
    // number. Such an entry is passed over and reading goes on. Within entry 111 the same holds
    // for names that are empty, start with '>', hold a tab or are not strings.
    const std::string list = R"([
        {"id": "111", "name": "A", "icon_hash": "abc123", "executables": [
            {"is_launcher": false, "name": "Bin\\Win64\\Game.EXE", "os": "win32"},
            {"name": ">launcher.exe"}, {"name": ""}, {"name": "tab\tname"}, {"name": 5}]},
        {"id": "22x", "icon_hash": "abc", "executables": [{"name": "skipped.exe"}]},
        {"id": "333", "icon_hash": "ABC", "executables": [{"name": "skipped.exe"}]},
        {"id": 444, "icon_hash": "abc", "executables": [{"name": "skipped.exe"}]},
        {"id": "555", "icon_hash": "def", "executables": [{"name": "game.exe"}], "extra": {"deep": [1, 2]}},
        {"id": "666", "icon_hash": "fff", "executables": [{"name": "game.exe"}]}
    ] trailing text)";
    std::vector<DiscordIcon> icons = ParseDetectableApplications(list, IconSettings());
    // One icon each from 111, 555 and 666; the text after the closing bracket does no harm.
    ASSERT_EQ(icons.size(), 3u);
    // A key is the listed name in lower case, with slashes for backslashes and one slash in front.
    // That first slash is what keeps /game.exe from matching MyGame.exe.
    EXPECT_EQ(icons[0].key, "/bin/win64/game.exe");
    EXPECT_EQ(icons[0].url, Url("111", "abc123"));
    EXPECT_EQ(icons[1].key, "/game.exe");
    // The path is brought to the same form before its end is compared. It ends in /game.exe too,
    // but the key of 111 comes earlier in the list.
    EXPECT_EQ(FindDiscordIcon(icons, "D:\\Games\\Some Game\\Bin\\Win64\\Game.exe"), Url("111", "abc123"));
    // The earlier application wins; a key matches whole trailing path parts only.
    EXPECT_EQ(FindDiscordIcon(icons, "/home/me/games/Game.exe"), Url("555", "def"));
    EXPECT_EQ(FindDiscordIcon(icons, "/home/me/games/MyGame.exe"), "");

    // An executable that is a bare string instead of an object spoils the whole list, not just its
    // entry. The failed download test below uses the same shape to get an unreadable list.
    EXPECT_TRUE(ParseDetectableApplications(R"([{"id": "1", "icon_hash": "a", "executables": ["x.exe"]}])",
                                            IconSettings()).empty());
}

TEST(DiscordIcons, CacheLinesNeedBytesOnBothSidesOfATab)
{
    // Lines end at \n and split at their first tab, so "/b\tu\tv" gives the key "/b" and the
    // address "u\tv", and a \r stays part of the address. Lines with nothing before the tab,
    // nothing after it or no tab at all are left out.
    std::vector<DiscordIcon> icons = ParseIconCache("/game.exe\tx\r\n\tno-key\n/no-url\t\nno tab\n\n/b\tu\tv");
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].url, "x\r");
    EXPECT_EQ(icons[1].url, "u\tv");
    EXPECT_EQ(FormatIconCache({{"/a", "1"}, {"/b", "2"}}), "/a\t1\n/b\t2\n");
}

class DiscordIconCache : public testing::Test {
protected:
    void SetUp() override { settings.dataFolder = online_test::FreshFolder("icons"); }

    void WriteCache(std::chrono::hours age)
    {
        WriteFileAtomically(cache(), "/cached.exe\thttps://cached\n");
        // This must follow the write, which sets the file's time to now.
        std::filesystem::last_write_time(cache(), std::filesystem::file_time_type::clock::now() - age);
    }

    // Worked out from settings on each call, so a test that changes dataFolder moves the cache
    // along with it.
    std::filesystem::path cache() const { return settings.dataFolder / "DiscordIcons.txt"; }

    online_test::OnlineServers servers;
    // Must stay below servers: members are initialised in the order they are declared, and this
    // one calls servers.Settings().
    OnlineSettings settings = servers.Settings();
};

TEST_F(DiscordIconCache, AFreshCacheSparesTheDownload)
{
    // Six days is still fresh, while the eight days used in the tests below are stale; the limit
    // lies between the two.
    WriteCache(std::chrono::hours(24 * 6));
    std::vector<DiscordIcon> icons = LoadDiscordIcons(settings);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].url, "https://cached");
    EXPECT_EQ(servers.Count(kDetectable), 0);
}

TEST_F(DiscordIconCache, AStaleCacheIsRefreshedFromDiscord)
{
    WriteCache(std::chrono::hours(24 * 8));
    servers.Set(kDetectable, Reply(200, R"([{"id": "9", "icon_hash": "f", "executables": [{"name": "new.exe"}]}])"));
    std::vector<DiscordIcon> icons = LoadDiscordIcons(settings);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].key, "/new.exe");
    // The download replaces the file as a whole, so the old /cached.exe line is gone.
    EXPECT_EQ(testing_support::ReadAll(cache()), "/new.exe\thttps://images.test/app-icons/9/f.png?size=512\n");
}

TEST_F(DiscordIconCache, AFailedDownloadFallsBackToTheStaleCache)
{
    WriteCache(std::chrono::hours(24 * 8));
    // An error status and a 200 whose list cannot be read must end alike: the old icons serve and
    // one line gives the reason.
    const struct {
        testing_support::HttpReply reply;
        std::string reason;
    } cases[] = {
        {Reply(500, "down"), "Could not download " + servers.Https(kDetectable) + ": the server answered 500."},
        {Reply(200, R"([{"id": "9", "icon_hash": "f", "executables": ["new.exe"]}])"), "the list could not be read"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.reason);
        servers.Set(kDetectable, test.reply);
        // A new capture for each round, so that the exact comparison below sees only this round's
        // line.
        LogCapture log;
        std::vector<DiscordIcon> icons = LoadDiscordIcons(settings);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].url, "https://cached");
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Could not get the games' icons from Discord: " + test.reason});
    }
    // The unreadable list is still the server's reply, so without a cache there is nothing left to
    // fall back on.
    std::filesystem::remove(cache());
    EXPECT_TRUE(LoadDiscordIcons(settings).empty());
}

TEST_F(DiscordIconCache, ADownloadedListThatCannotBeSavedIsStillUsed)
{
    testing_support::WriteFile(settings.dataFolder / "file", "");
    // The data folder now lies below a plain file, where no folder can be made. Unlike missing
    // rights, this stops root as well.
    settings.dataFolder /= "file";
    servers.Set(kDetectable, Reply(200, R"([{"id": "9", "icon_hash": "f", "executables": [{"name": "new.exe"}]}])"));
    LogCapture log;
    EXPECT_EQ(LoadDiscordIcons(settings).size(), 1u);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Could not save the games' icons beside Corvanta: a file stands "
                                                    "where a folder belongs on its way."});
}

// A refreshed cache keeps the file's access and its other names.
TEST_F(DiscordIconCache, ARefreshedCacheKeepsItsAccessAndOtherNames)
{
    if (const std::string why = testing_support::WhyAccessCannotBeTried(settings.dataFolder); !why.empty())
        GTEST_SKIP() << why;
    servers.Set(kDetectable, Reply(200, R"([{"id": "9", "icon_hash": "f", "executables": [{"name": "new.exe"}]}])"));
    EXPECT_EQ(testing_support::KeepsAccessAndNames(cache(), "/cached.exe\thttps://cached\n",
                                                   [&] {
                                                       // Set back inside the callback, right before the
                                                       // load, so the cache is stale then whatever was done
                                                       // to the file earlier.
                                                       std::filesystem::last_write_time(
                                                           cache(), std::filesystem::file_time_type::clock::now() -
                                                                        std::chrono::hours(24 * 8));
                                                       LoadDiscordIcons(settings);
                                                   }),
              "");
}

// The user's own link to a copy of the cache is read and refreshed where it leads; one leading
// where others can change things is named once, and the downloaded list serves without being
// written over it.
TEST_F(DiscordIconCache, ACacheThatIsALinkIsUsedAndSavedOnlyWhereItLeadsPasses)
{
    servers.Set(kDetectable, Reply(200, R"([{"id": "9", "icon_hash": "f", "executables": [{"name": "new.exe"}]}])"));
    const std::string stale = "/cached.exe\thttps://cached\n";
    const std::filesystem::path copies = online_test::FreshFolder("icon-copies");
    int number = 0;
    for (const testing_support::LinkTarget& target : testing_support::LinkTargets()) {
        SCOPED_TRACE(target.name);
        // A file left out is named once in a run: each case has a data folder of its own.
        settings.dataFolder = online_test::FreshFolder("icon-links-" + std::to_string(++number));
        const std::filesystem::path conf = copies / std::to_string(number);
        std::filesystem::create_directories(conf);
        testing_support::WriteFile(conf / "DiscordIcons.txt", stale);
        // The time is set on the copy itself, since the age of the file the link leads to is what
        // has to look stale.
        std::filesystem::last_write_time(conf / "DiscordIcons.txt",
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 8));
        std::filesystem::create_symlink(conf / "DiscordIcons.txt", cache());
        // Runs after the copy and the link are in place, so the setup above is done before the
        // folder is changed.
        target.judge(conf);
        LogCapture log;
        const std::vector<DiscordIcon> icons = LoadDiscordIcons(settings);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].key, "/new.exe");
        // A refresh that renamed a new file onto the cache's path would put a plain file in place
        // of the user's link.
        EXPECT_TRUE(std::filesystem::is_symlink(cache()));
        // An empty reason marks a target that passes: the copy behind the link is rewritten and
        // nothing is logged.
        if (target.why.empty()) {
            EXPECT_EQ(log.Lines(), std::vector<std::string>{});
            EXPECT_EQ(testing_support::ReadAll(conf / "DiscordIcons.txt"),
                      "/new.exe\thttps://images.test/app-icons/9/f.png?size=512\n");
            continue;
        }
        EXPECT_EQ(log.Lines(), std::vector<std::string>{cache().string() + " leads to " + conf.string() + ", which " +
                                                        target.why +
                                                        ", so Corvanta leaves it out and keeps the games' icons for "
                                                        "this run only."});
        EXPECT_EQ(testing_support::ReadAll(conf / "DiscordIcons.txt"), stale);
    }
}

// A cache that is there but cannot be read, also as the user's own link to their own file, is
// kept byte for byte and named once; the downloaded list serves this run.
TEST_F(DiscordIconCache, ACacheThatCannotBeReadIsKeptAsItIs)
{
    servers.Set(kDetectable, Reply(200, R"([{"id": "9", "icon_hash": "f", "executables": [{"name": "new.exe"}]}])"));
    const std::string stale = "/cached.exe\thttps://cached\n";
    const std::filesystem::path conf = online_test::FreshFolder("icon-conf");
    // The first round has a plain file as the cache, the second a link to a file in another
    // folder.
    for (const std::filesystem::path& file : {cache(), conf / "DiscordIcons.txt"}) {
        SCOPED_TRACE(file);
        // Clears what the round before left, as create_symlink throws when the name is taken. Only
        // the name itself goes; remove does not follow a link.
        std::filesystem::remove(cache());
        testing_support::WriteFile(file, stale);
        if (file != cache()) std::filesystem::create_symlink(file, cache());
        ASSERT_EQ(chmod(file.c_str(), 0), 0);
        LogCapture log;
        std::vector<DiscordIcon> icons;
        {
            // Held for the load alone, so the checks after this block run without it.
            const testing_support::PermissionBitsHold bits;
            icons = LoadDiscordIcons(settings);
        }
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].key, "/new.exe");
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Could not read " + cache().string() +
                                                        ": Permission denied. Corvanta leaves it as it is and keeps "
                                                        "the games' icons for this run only."});
        struct stat facts {};
        // Asks about the file that holds the bytes, in the link's round the target. Its mode must
        // still be 0, which a newly written file would hardly have.
        ASSERT_EQ(lstat(file.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 07777, 0u);
        EXPECT_EQ(std::filesystem::is_symlink(cache()), file != cache());
        // The rights have to come back before ReadAll can compare the contents.
        ASSERT_EQ(chmod(file.c_str(), 0600), 0);
        EXPECT_EQ(testing_support::ReadAll(file), stale);
    }
}

}  // namespace
