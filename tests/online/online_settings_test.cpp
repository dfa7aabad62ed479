/*
 * Feeds ProgramOnlineSettings one value of the test server variable after another and compares the
 * addresses that come back. A value that names a server on this machine must replace the
 * addresses, and any other value must leave the defaults. The variable belongs to the whole
 * process, so each case sets or clears it first.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "online/online_settings.hpp"

namespace {

// The test server variable replaces every address, and only with a server on this machine.
TEST(ProgramOnlineSettings, TakeOnlyATestServerOnThisMachine)
{
    // A trailing slash is dropped, but a longer path, a port colon without digits or a scheme
    // other than http and https refuses the value. 127.0.0.1.example.com begins like the loopback
    // address yet names another host, so comparing only the beginning would accept it.
    const struct {
        const char* value;  // nullptr: not set
        const char* server;  // empty: the program's own servers
    } cases[] = {
        {nullptr, ""},
        {"http://127.0.0.1:1", "http://127.0.0.1:1"},
        {"https://localhost/", "https://localhost"},
        {"http://[::1]:8791", "http://[::1]:8791"},
        {"", ""},
        {"http://example.com", ""},
        {"http://127.0.0.1.example.com", ""},
        {"http://localhost:8080/path", ""},
        {"http://127.0.0.1:", ""},
        {"file:///tmp", ""},
        {"ftp://127.0.0.1", ""},
    };
    const OnlineSettings defaults;
    for (const auto& test : cases) {
        if (test.value != nullptr)
            setenv(TestServerVariable, test.value, 1);
        else
            unsetenv(TestServerVariable);
        const OnlineSettings settings = ProgramOnlineSettings("/data/Corvanta");
        const std::string server = test.server;
        const std::string label = test.value != nullptr ? test.value : "(not set)";
        EXPECT_EQ(settings.dataFolder, "/data/Corvanta") << label;
        if (server.empty()) {
            EXPECT_EQ(settings.productServer, defaults.productServer) << label;
            EXPECT_EQ(settings.codeHostApi, defaults.codeHostApi) << label;
            continue;
        }
        for (const std::string* address : {&settings.productServer, &settings.fallbackServer, &settings.codeHostApi,
                                           &settings.codeHostWeb, &settings.discordApi, &settings.discordImages})
            EXPECT_EQ(*address, server) << label;
        EXPECT_EQ(settings.logoImageUrl, server + "/app/logo-512.png") << label;
        EXPECT_EQ(BeaconFallbackUrl(settings), server + "/v1/beacon") << label;
    }
    // Later tests in this process must not see the last row's value.
    unsetenv(TestServerVariable);
}

}  // namespace
