#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/files/new_files.hpp"

// Thrown when the caller's cancel flag stopped the work. Not a standard exception on purpose:
// handlers of std::exception let it pass.
struct Cancelled {};

// Bytes received so far and the announced total (0 when the server announced none).
using HttpProgress = std::function<void(uint64_t received, uint64_t total)>;

// "Corvanta/" and the version text.
const std::string& HttpUserAgent();

// Every request, and every redirect it follows, goes to the test server in place of another
// machine when CORVANTA_ONLINE_SERVER names one (OnlineAddress); errors name the address asked.

// HTTP(S) GET into memory, gzip or deflate decoded. Throws a runtime error "Could not download
// <address>: <reason>." on failure and Cancelled within about 100 ms of the flag being set.
// Addresses are UTF-8.
std::string Fetch(const std::string& address, const std::atomic<bool>& cancel, uint64_t limit,
                  const HttpProgress& progress);

// The final status of an HTTP(S) GET whose body is not read, sent with the given user agent and
// time limit (see platform::HttpTransferRequest). Redirects are followed as Fetch follows them;
// a transfer that fails throws as Fetch does.
long FetchStatus(const std::string& address, const std::string& userAgent, long timeoutMs);

// HTTP(S) GET into the file of that name in the held folder; returns the body's SHA-256 as 64
// lower-case hexadecimal digits. The body goes to a ".part" sibling first, which replaces the
// file only after the expected digest (when not empty) matched, so a failed download leaves an
// earlier file as it was.
std::string Download(const std::string& address, const platform::HeldFolder& folder, const std::string& name,
                     const std::string& expectedSha256, uint64_t limit, const std::atomic<bool>& cancel,
                     const HttpProgress& progress);
// Download's body into a new file that the caller created and places itself; the file is
// finished (committed and closed) when this returns. Throws as Download, naming the file's
// final path.
std::string DownloadInto(const std::string& address, platform::NewFile& file, const std::string& expectedSha256,
                         uint64_t limit, const std::atomic<bool>& cancel, const HttpProgress& progress);

// Why a redirect may not be followed (not HTTP(S), or from HTTPS down to HTTP); empty when it
// may. At most 10 redirects are followed per request.
std::string RedirectRefusal(const std::string& from, const std::string& to);

// What a failed transfer throws: the sentence for the user, and beside it the transport's own
// text (the address asked, hosts, ports) for the log line.
class DownloadError : public std::runtime_error {
public:
    DownloadError(const std::string& sentence, std::string detail, long refusedStatus = 0);
    const std::string& Detail() const { return detail_; }
    // The HTTP status with which the server refused the request; 0 when the failure was not such
    // an answer (the server was not reached, the connection broke, the body was wrong).
    long RefusedStatus() const { return refusedStatus_; }

private:
    std::string detail_;
    long refusedStatus_;
};

// The status with its standard phrase where it has a common one, such as "404 (Not Found)".
std::string HttpStatusText(long status);

// The error's text for a log line: a DownloadError's sentence is followed by its detail in
// parentheses.
std::string LoggedErrorText(const std::exception& error);

[[noreturn]] void ThrowDownloadError(const std::string& address, const std::string& reason,
                                     const std::string& detail = {});
