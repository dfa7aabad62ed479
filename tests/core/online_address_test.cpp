/*
 * Checks that RedirectToServer replaces the scheme and host of http and https addresses by a given
 * server and leaves other schemes and this machine's plain addresses as they are.
 */
#include "core/online_address.hpp"

#include <gtest/gtest.h>

namespace {

TEST(RedirectToServer, KeepsThePathAndLeavesThisMachineAlone)
{
    const std::string server = "http://127.0.0.1:8080";
    // The whole host counts: 127.0.0.1.example.com merely begins like this machine's address and
    // is redirected. The port goes with the old host.
    const struct {
        const char* address;
        std::string expected;
    } cases[] = {
        {"https://api.github.com/repos/a/b/releases?per_page=100", server + "/repos/a/b/releases?per_page=100"},
        {"http://fallback.corvanta.app:8791", server},
        {"HTTPS://Example.COM/x", server + "/x"},
        {"https://example.com?q=1", server + "?q=1"},
        {"http://127.0.0.1.example.com/x", server + "/x"},
        {"http://user@127.0.0.1/x", server + "/x"},
        {"http://127.0.0.1:9/x", "http://127.0.0.1:9/x"},
        {"http://localhost/x", "http://localhost/x"},
        {"https://[::1]:5?x", "https://[::1]:5?x"},
        {"file:///etc/passwd", "file:///etc/passwd"},
        {"ftp://example.com/x", "ftp://example.com/x"},
        {"no address", "no address"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(RedirectToServer(test.address, server), test.expected) << test.address;
        // An empty server turns redirection off.
        EXPECT_EQ(RedirectToServer(test.address, ""), test.address) << test.address;
    }
}

}  // namespace
