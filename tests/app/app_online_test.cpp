// The App's use of the online services against a local server that the test server variable
// names: the beacon on the main loop's clock and the update check at start. Both work in the
// process-wide states that the launcher reads.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_fixture.hpp"
#include "core/version.hpp"
#include "online/online_settings.hpp"
#include "online/update_state.hpp"
#include "online/usage_beacon.hpp"
#include "support/local_http_server.hpp"
#include "support/scoped_variable.hpp"
#include "support/test_files.hpp"

namespace {

using testing_support::Reply;
using testing_support::ScopedVariable;

const char* const ReleaseList = "/repos/corvanta/corvanta/releases?per_page=100";

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class AppOnlineTest : public AppTest {
protected:
    // A send's thread may still be on its way when a test ends.
    void TearDown() override { EXPECT_TRUE(WaitUntil([] { return !TheTelemetryState().busy; })); }

    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const testing_support::HttpRequestSeen& request : server.Requests()) paths.push_back(request.path);
        return paths;
    }
    std::vector<std::string> BeaconPaths() const
    {
        std::vector<std::string> paths;
        for (const std::string& path : Paths())
            if (path.rfind("/t/v1/beacon?", 0) == 0) paths.push_back(path);
        return paths;
    }
    // Waits for the beacon's n-th request and the end of its send.
    void WaitForBeacon(size_t count) const
    {
        ASSERT_TRUE(WaitUntil([&] { return BeaconPaths().size() >= count && !TheTelemetryState().busy; }));
    }

    testing_support::LocalHttpServer server{[](const std::string& path) {
        if (path.rfind("/t/v1/beacon?", 0) == 0) return Reply(204, "");
        if (path == ReleaseList)
            return Reply(200, R"([{"tag_name": "v9.0.0", "draft": false, "prerelease": false,
                                   "assets": [{"name": "Corvanta-Setup-9.0.0"}]}])");
        return Reply(404, "not here");
    }};
    ScopedVariable testServer{TestServerVariable, server.Url("")};
    // The update check clears leftover downloads from the user's cache folder.
    ScopedVariable cache{"XDG_CACHE_HOME", (data.path() / "cache").string()};
};

TEST_F(AppOnlineTest, TheBeaconStartsBeatsEveryTenMinutesOfTheLoopAndStops)
{
    app.settings.CheckForUpdates = false;
    app.StartOnlineServices();
    simulatedNow = 100;
    app.StartBeacon();
    WaitForBeacon(1);
    simulatedNow += 599;
    app.BeaconHeartbeat();
    simulatedNow += 1;
    app.BeaconHeartbeat();
    WaitForBeacon(2);
    app.BeaconHeartbeat();
    app.StopBeacon();
    WaitForBeacon(3);

    // The installation's id is kept in the App's data folder.
    const std::string id = testing_support::ReadAll(data.path() / "install-id.txt");
    ASSERT_EQ(id.size(), 36u);
    const std::string session = TheTelemetryState().sessionId;
    const std::vector<std::string> paths = BeaconPaths();
    ASSERT_EQ(paths.size(), 3u);
    const char* const expected[][2] = {{"start", "0"}, {"heartbeat", "600"}, {"stop", "600"}};
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string query = "/t/v1/beacon?app=shaders&id=" + id + "&sid=" + session + "&e=" + expected[i][0] +
                                  "&v=" + CorvantaVersion + "&up=" + expected[i][1] + "&inst=";
        EXPECT_EQ(paths[i].substr(0, query.size()), query);
    }
    // Nothing else was asked: the update check is off.
    EXPECT_EQ(Paths().size(), 3u);
}

TEST_F(AppOnlineTest, TheUpdateCheckRunsAtStartWhenItsSettingIsOnAndTheLauncherReadsItsResult)
{
    app.settings.CheckForUpdates = true;
    app.StartOnlineServices();
    ASSERT_TRUE(WaitUntil([] { return GetUpdateStatus().version == "9.0.0"; }));
    EXPECT_TRUE(GetUpdateStatus().canInstall);
    EXPECT_EQ(GetInstallProgress().status, 0);
    // The update channel at its primary and fallback addresses, then the release list.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/app/update.json", "/v1/update/shaders.json", ReleaseList}));
}

}  // namespace
