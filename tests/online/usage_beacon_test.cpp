/*
 * Checks the usage beacon: which events are sent, what their requests hold, and how the
 * installation's id is read, made and kept. Start, heartbeat and stop events each go out on a
 * thread of their own, and the shared state is marked busy until that thread has ended. An event
 * that meets a busy state is dropped, so the tests wait for busy to clear before they count
 * requests or send the next event. Times are passed in as arguments, which lets a test move an
 * hour ahead without sleeping.
 */
#include <gtest/gtest.h>

#include "online/online_servers.hpp"
#include "online/online_test_support.hpp"
#include "online/usage_beacon.hpp"
#include "platform/system_version.hpp"
#include "support/kept_access.hpp"
#include "support/plain_rights.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <iostream>

namespace {

using online_test::LogCapture;
using online_test::WaitUntil;
using testing_support::ReadAll;
using testing_support::Reply;
using testing_support::WriteFile;

const char* const kPrimary = "/t/v1/beacon";
const char* const kBeaconFallback = "/v1/beacon";

class UsageBeacon : public testing::Test {
protected:
    // Each test begins without an id file and with an install folder that holds no setup program,
    // which is why the start event below reports a portable copy.
    void SetUp() override
    {
        settings.dataFolder = online_test::FreshFolder("beacon-data");
        settings.installFolder = online_test::FreshFolder("beacon-install");
    }
    // A send's thread uses the state until it clears busy.
    void TearDown() override { EXPECT_TRUE(WaitUntil([&] { return !state.busy; })); }

    // The requests that reached the endpoint's path, after the send has ended.
    std::vector<testing_support::HttpRequestSeen> Seen(const std::string& path)
    {
        // Without this wait a request still on its way would be missed. The servers keep what they
        // have seen, so the counts grow over a test: one after the first send, two after the
        // second.
        EXPECT_TRUE(WaitUntil([&] { return !state.busy; }));
        std::vector<testing_support::HttpRequestSeen> seen;
        // rfind from position 0 matches only at the beginning, and the question mark ends the
        // path, so a longer path with the same beginning is not counted.
        for (const auto& request : servers.Requests())
            if (request.path.rfind(path + "?", 0) == 0)
                seen.push_back(request);
        return seen;
    }

    // Returns the file's exact bytes, so a comparison with an id also shows that no line break was
    // written after it.
    std::string InstallIdFile() { return ReadAll(settings.dataFolder / "install-id.txt"); }

    online_test::OnlineServers servers;
    // Built from the servers, so it must stay declared after them: members are initialised in the
    // order of their declaration.
    OnlineSettings settings = servers.Settings();
    TelemetryState state;
    // One fixed moment that the tests add to, so the expected up value and the heartbeat's limit
    // are exact.
    const SteadyTime start = std::chrono::steady_clock::now();
};

TEST_F(UsageBeacon, SendsTheStartEventWithItsQueryAndUserAgent)
{
    servers.Set(kPrimary, Reply(204, ""));
    StartTelemetry(state, settings, start);
    // Waits for the send to end, so the id file and the session id are settled when they are read
    // below.
    std::vector<testing_support::HttpRequestSeen> seen = Seen(kPrimary);
    ASSERT_EQ(seen.size(), 1u);
    const std::string id = InstallIdFile();
    // The length of a UUID in text form: 32 hex digits and four hyphens.
    EXPECT_EQ(id.size(), 36u);
    const std::string requestLine = "GET /t/v1/beacon?app=shaders&id=" + id + "&sid=" + state.sessionId +
                                    "&e=start&v=0.7.1-beta.6&up=0&inst=portable&os=" +
                                    platform::SystemVersionNumbers() + "&arch=x64 HTTP/1.1\r\n";
    // Takes everything up to and including the first line feed, so the whole request line has to
    // match, with the order of the query's parameters.
    EXPECT_EQ(seen[0].head.substr(0, seen[0].head.find('\n') + 1), requestLine);
    // The line break in front makes sure that this is a header of its own and not the tail of
    // another.
    EXPECT_NE(seen[0].head.find("\r\nUser-Agent: Corvanta-Telemetry/1\r\n"), std::string::npos);

    // The next start of the program keeps the installation's id and makes a new session.
    const std::string session = state.sessionId;
    StartTelemetry(state, settings, start);
    seen = Seen(kPrimary);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[1].path.find("&id=" + id + "&"), std::string::npos);
    EXPECT_NE(state.sessionId, session);
}

TEST_F(UsageBeacon, UsesOnlyAnInstallIdThatIsSafeInAnAddress)
{
    // Only the first line counts, and blanks at its end are cut, so the first case yields
    // abcd-1234-EFGH. Eight characters are enough and three are not. A space inside, or an & that
    // would add a parameter of its own to the query, makes the id unusable.
    const struct {
        std::string file;
        std::string id;  // empty: a new one
    } cases[] = {
        {"abcd-1234-EFGH  \r\nsecond line", "abcd-1234-EFGH"},
        {"12345678", "12345678"},
        {"abc\r\n", ""},
        {"abcd efgh ijkl", ""},
        {"abcdefgh&e=stop", ""},
        {"", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        WriteFile(settings.dataFolder / "install-id.txt", test.file);
        const std::string id = ReadInstallId(settings.dataFolder);
        if (!test.id.empty()) {
            EXPECT_EQ(id, test.id);
            // An accepted id leaves the file untouched, with its trailing blanks and second line.
            // An unusable one is replaced by the new id alone.
            EXPECT_EQ(InstallIdFile(), test.file);
        } else {
            EXPECT_EQ(id.size(), 36u);
            EXPECT_EQ(InstallIdFile(), id);
        }
    }
    // The folder itself may be missing as well; it is created together with the file.
    std::filesystem::remove_all(settings.dataFolder);
    const std::string id = ReadInstallId(settings.dataFolder);
    EXPECT_EQ(InstallIdFile(), id);
}

// An id file that is there but cannot be read, also as the user's own link to their own file, is
// kept byte for byte and named once; the run sends an id of its own.
TEST_F(UsageBeacon, AnIdFileThatCannotBeReadIsKeptAsItIs)
{
    const std::filesystem::path conf = online_test::FreshFolder("beacon-conf");
    const std::filesystem::path name = settings.dataFolder / "install-id.txt";
    // The first pass has the file itself in the data folder, the second a link there to a file in
    // another folder.
    for (const std::filesystem::path& file : {name, conf / "install-id.txt"}) {
        SCOPED_TRACE(file);
        // Clears away what the pass before left under this name. In the first pass nothing is
        // there, which remove reports without throwing.
        std::filesystem::remove(name);
        WriteFile(file, "kept-install-id\r\n");
        if (file != name) std::filesystem::create_symlink(file, name);
        ASSERT_EQ(chmod(file.c_str(), 0), 0);
        LogCapture log;
        std::string id;
        {
            // Root may read a file whose mode is 0, and then the case would not arise. The guard
            // covers just this one read.
            const testing_support::PermissionBitsHold bits;
            id = ReadInstallId(settings.dataFolder);
        }
        EXPECT_EQ(id.size(), 36u);
        // The message names the path in the data folder, also when that is a link to a file
        // elsewhere.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Could not read " + name.string() +
                                                        ": Permission denied. Corvanta leaves it as it is and uses "
                                                        "a new usage id for this run."});
        struct stat facts {};
        ASSERT_EQ(lstat(file.c_str(), &facts), 0);
        // The mode must still be 0: neither reading nor making the new id may open up the file.
        EXPECT_EQ(facts.st_mode & 07777, 0u);
        // A link must still be a link, and the plain file must not have become one.
        EXPECT_EQ(std::filesystem::is_symlink(name), file != name);
        // The test has to give itself access again before it can compare the contents.
        ASSERT_EQ(chmod(file.c_str(), 0600), 0);
        EXPECT_EQ(ReadAll(file), "kept-install-id\r\n");
    }
}

// A new id keeps the id file's access and its other names; one that cannot be written is said once,
// with why, and the run uses its id all the same.
TEST_F(UsageBeacon, TheIdFileKeepsItsAccessAndAFailedWriteIsSaid)
{
    const std::filesystem::path file = settings.dataFolder / "install-id.txt";
    // An empty text means that access can be tried here. Otherwise the reason is printed and only
    // this half is left out; the failed write below is still tested.
    if (const std::string why = testing_support::WhyAccessCannotBeTried(settings.dataFolder); !why.empty()) {
        std::cout << "The access of the id file is not tried: " << why << "\n";
    } else {
        // The five characters of short are no usable id, so the call has to write a new one over
        // them. An empty result means that access and names came through unchanged.
        EXPECT_EQ(testing_support::KeepsAccessAndNames(file, "short", [&] { ReadInstallId(settings.dataFolder); }), "");
    }

    // Written afresh, since the half above may have put a valid id into the file, and then nothing
    // would need writing.
    WriteFile(file, "short");
    // An immutable file refuses writes even from root, which mode bits would not do. Setting the
    // flag needs privileges and a file system that knows it, hence the skip.
    if (std::system(("chattr +i '" + file.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr +i is refused here";
    LogCapture log;
    const std::string id = ReadInstallId(settings.dataFolder);
    // Cleared before the checks, since an immutable file could not be deleted or written by later
    // runs either.
    std::system(("chattr -i '" + file.string() + "'").c_str());
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Could not write " + file.string() +
                                                    ": the file is marked immutable. Corvanta uses a new usage id "
                                                    "for this run."});
    EXPECT_EQ(InstallIdFile(), "short");
}

TEST_F(UsageBeacon, SessionIdsAreVersionFourUuids)
{
    const std::string id = MakeSessionId();
    ASSERT_EQ(id.size(), 36u);
    // The groups are 8, 4, 4, 4 and 12 digits long, which puts the hyphens at these positions.
    for (size_t i : {8, 13, 18, 23})
        EXPECT_EQ(id[i], '-');
    // Position 14 opens the third group and holds the version.
    EXPECT_EQ(id[14], '4');
    // Position 19 opens the fourth group. The top two bits of its digit are 1 and 0, which leaves
    // 8, 9, a and b.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos);
    EXPECT_NE(MakeSessionId(), id);
}

TEST_F(UsageBeacon, AFallbackThatAnswersIsEnough)
{
    servers.Set(kPrimary, Reply(500, "broken"));
    servers.Set(kBeaconFallback, Reply(204, ""));
    LogCapture log;
    StartTelemetry(state, settings, start);
    EXPECT_EQ(Seen(kPrimary).size(), 1u);
    EXPECT_EQ(Seen(kBeaconFallback).size(), 1u);
    // The failure of the primary is not logged when the fallback takes the event.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

TEST_F(UsageBeacon, BothEndpointsFailing)
{
    servers.Set(kPrimary, Reply(404, "gone"));
    servers.Set(kBeaconFallback, Reply(500, "broken"));
    LogCapture log;
    StartTelemetry(state, settings, start);
    EXPECT_TRUE(log.WaitFor("Telemetry failed on primary and fallback."));

    // Unreachable endpoints fail the same way.
    settings.productServer = "http://127.0.0.1:1";
    settings.fallbackServer = "http://127.0.0.1:1";
    // The log line may appear before the thread has cleared busy, and a stop sent in between would
    // be dropped.
    EXPECT_TRUE(WaitUntil([&] { return !state.busy; }));
    StopTelemetry(state, settings, start);
    // One line comes from the failed start and one from the failed stop.
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<std::string> lines = log.Lines();
        return std::count(lines.begin(), lines.end(), "Telemetry failed on primary and fallback.") == 2;
    }));
}

TEST_F(UsageBeacon, AHeartbeatIsDueSixHundredSecondsAfterTheLastSend)
{
    servers.Set(kPrimary, Reply(204, ""));
    // Before a start, neither a heartbeat that would be long overdue nor a stop sends anything.
    TelemetryHeartbeat(state, settings, start + std::chrono::hours(1));
    StopTelemetry(state, settings, start);
    EXPECT_EQ(Seen(kPrimary).size(), 0u);  // not started

    StartTelemetry(state, settings, start);
    EXPECT_EQ(Seen(kPrimary).size(), 1u);
    // One nanosecond short of the limit sends nothing; exactly 600 seconds does.
    TelemetryHeartbeat(state, settings, start + std::chrono::seconds(600) - std::chrono::nanoseconds(1));
    EXPECT_EQ(Seen(kPrimary).size(), 1u);
    TelemetryHeartbeat(state, settings, start + std::chrono::seconds(600));
    std::vector<testing_support::HttpRequestSeen> seen = Seen(kPrimary);
    ASSERT_EQ(seen.size(), 2u);
    // The up value is the whole seconds since the start.
    EXPECT_NE(seen[1].path.find("&e=heartbeat&v=0.7.1-beta.6&up=600&"), std::string::npos);
}

TEST_F(UsageBeacon, AnEventMeetingARunningSendIsDropped)
{
    testing_support::HttpReply slow = Reply(204, "");
    // Keeps the first send running while the next two events are tried, so both meet a busy state.
    slow.delay = std::chrono::milliseconds(300);
    servers.Set(kPrimary, slow);
    StartTelemetry(state, settings, start);
    TelemetryHeartbeat(state, settings, start + std::chrono::hours(1));
    StopTelemetry(state, settings, start + std::chrono::hours(1));
    std::vector<testing_support::HttpRequestSeen> seen = Seen(kPrimary);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].path.find("&e=start&"), std::string::npos);
    // The dropped heartbeat is tried again on a later pass.
    TelemetryHeartbeat(state, settings, start + std::chrono::hours(1));
    // The retry used the same time as the dropped heartbeat. It was still due, so a dropped event
    // does not count as the last send.
    EXPECT_EQ(Seen(kPrimary).size(), 2u);
}

TEST_F(UsageBeacon, ASendWhoseThreadCannotStartLeavesTheBeaconFree)
{
    servers.Set(kPrimary, Reply(204, ""));
    LogCapture log;
    {
        online_test::ThreadStartsFail failing;
        StartTelemetry(state, settings, start);
    }
    // Were busy left set, every later event would be dropped and TearDown would wait in vain.
    EXPECT_FALSE(state.busy);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("Telemetry failed: ", 0), 0u);
    // The stop is still sent, so the beacon counts as started although its first event never left.
    StopTelemetry(state, settings, start);
    std::vector<testing_support::HttpRequestSeen> seen = Seen(kPrimary);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].path.find("&e=stop&"), std::string::npos);
}

TEST_F(UsageBeacon, TheStatusIsReadAfterRedirectsThatKeepHttps)
{
    // One redirect stays on HTTPS, the other leads from HTTPS to plain HTTP and must not be
    // followed.
    servers.Set("/moved", Reply(302, "", {{"Location", servers.Https("/here")}}));
    servers.Set("/down", Reply(302, "", {{"Location", servers.Http("/here")}}));
    servers.Set("/here", Reply(204, ""));
    EXPECT_TRUE(TelemetryGet(servers.Https("/moved"), "?a=1"));
    EXPECT_FALSE(TelemetryGet(servers.Https("/down"), "?a=1"));
    EXPECT_FALSE(TelemetryGet("ftp://127.0.0.1/x", ""));
    // The Location replaces the whole address, so the query of the first request is not carried
    // over. The single request for /here is the one from /moved.
    EXPECT_EQ(servers.Count("/here?a=1"), 0);
    EXPECT_EQ(servers.Count("/here"), 1);
}

TEST(UsageBeaconInstallKind, TellsInstalledFromPortableCopies)
{
    const std::filesystem::path withSetup = online_test::FreshFolder("with-setup");
    testing_support::WriteFile(withSetup / "Corvanta-Setup", "");
    // Counts as installed by its place alone; the test puts no setup program there.
    const std::filesystem::path userInstall = online_test::DataHomeFolder() / "Programs" / "Corvanta";
    EXPECT_EQ(InstallKind(withSetup), "installed");
    EXPECT_EQ(InstallKind(userInstall), "installed");
    EXPECT_EQ(InstallKind(online_test::FreshFolder("elsewhere")), "portable");
    EXPECT_EQ(InstallKind(""), "unknown");
}

}  // namespace
