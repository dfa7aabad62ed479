#pragma once

#include <string>
#include <string_view>

// Names one server on this machine that takes the place of every online address the program
// reaches, so that its tests reach a server of their own, or a closed port, and never the
// internet.
inline constexpr const char* TestServerVariable = "CORVANTA_ONLINE_SERVER";

// The server the variable names ("http://" or "https://", then 127.0.0.1, localhost or [::1]
// with an optional port; a trailing "/" dropped), or empty when it is not set. A value naming
// anything else is ignored; the first use of each value logs a warning.
std::string TestServer();

// The address on the server: its scheme, host and port replaced, its path and query kept.
// Addresses that are not HTTP(S), that already name this machine, or an empty server stay.
std::string RedirectToServer(const std::string& address, std::string_view server);

// Every address the program reaches goes through here: RedirectToServer with TestServer().
std::string OnlineAddress(const std::string& address);

// The server that a request for the address reaches, as the request names it: the host and port
// of OnlineAddress(address), such as "api.github.com" or "127.0.0.1:8080", for sentences about
// what a server did; the address itself when it is not HTTP(S).
std::string ServerOf(const std::string& address);
