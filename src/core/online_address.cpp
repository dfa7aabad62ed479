#include "core/online_address.hpp"

#include "core/log.hpp"
#include "core/text_helpers.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace {

constexpr std::string_view kSchemes[] = {"http://", "https://"};
constexpr std::string_view kLocalHosts[] = {"127.0.0.1", "localhost", "[::1]"};

bool IsPort(std::string_view text)
{
    return text.size() >= 2 && text.size() <= 6 && text[0] == ':' &&
           std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsLocalHost(std::string_view hostAndPort)
{
    for (std::string_view host : kLocalHosts) {
        if (hostAndPort.substr(0, host.size()) != host) continue;
        const std::string_view port = hostAndPort.substr(host.size());
        return port.empty() || IsPort(port);
    }
    return false;
}

// The length of the scheme with its "://"; 0 when the address is not HTTP(S).
size_t SchemeLength(std::string_view address)
{
    for (std::string_view scheme : kSchemes) {
        if (address.size() >= scheme.size() && EqualsIgnoringAsciiCase(address.substr(0, scheme.size()), scheme))
            return scheme.size();
    }
    return 0;
}

// Where the path of an HTTP(S) address for another machine begins; nothing for any other address.
std::optional<size_t> RemotePathStart(std::string_view address)
{
    const size_t scheme = SchemeLength(address);
    if (scheme == 0) return std::nullopt;
    const size_t path = std::min(address.find_first_of("/?#", scheme), address.size());
    if (IsLocalHost(address.substr(scheme, path - scheme))) return std::nullopt;
    return path;
}

// Only a server on this machine may stand in for the real ones, so the variable cannot send the
// program's requests, or the self-update's download, anywhere else.
bool IsLocalServer(std::string_view server)
{
    for (std::string_view scheme : kSchemes) {
        if (server.substr(0, scheme.size()) == scheme) return IsLocalHost(server.substr(scheme.size()));
    }
    return false;
}

// Each value is reported once, however many requests read it.
void ReportOnce(const std::string& value, bool taken)
{
    static std::mutex lock;
    static std::string reported;
    static bool any = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (any && reported == value) return;
        any = true;
        reported = value;
    }
    if (taken)
        Log(LogWarning, "The online services use the test server %s instead of their own.", platform::Name(value));
    else
        Log(LogWarning, "%s is ignored: it must name a server on this machine, such as http://127.0.0.1:8080.",
            platform::Said(TestServerVariable));
}

}  // namespace

std::string TestServer()
{
    const char* variable = std::getenv(TestServerVariable);
    if (variable == nullptr) return {};
    std::string server = variable;
    if (!server.empty() && server.back() == '/') server.pop_back();
    const bool local = IsLocalServer(server);
    ReportOnce(server, local);
    return local ? server : std::string();
}

std::string RedirectToServer(const std::string& address, std::string_view server)
{
    const std::optional<size_t> path = RemotePathStart(address);
    if (server.empty() || !path) return address;
    return std::string(server) + address.substr(*path);
}

std::string OnlineAddress(const std::string& address)
{
    // Local addresses never need the variable, so their requests do not report it either.
    if (!RemotePathStart(address)) return address;
    return RedirectToServer(address, TestServer());
}

std::string ServerOf(const std::string& address)
{
    const std::string asked = OnlineAddress(address);
    const size_t scheme = SchemeLength(asked);
    if (scheme == 0) return asked;
    const size_t end = std::min(asked.find_first_of("/?#", scheme), asked.size());
    return asked.substr(scheme, end - scheme);
}
