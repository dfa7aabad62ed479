#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The status line and the headers of one response, as far as the HTTP client needs them.
struct HttpResponseHead {
    long status = 0;
    bool hasLength = false;
    uint64_t contentLength = 0;  // the announced body size on the wire
    std::string redirectUrl;     // the absolute address of Location; empty when none
};

// One GET of one address. Redirects are not followed: the caller sees them as responses.
// TLS peer and host verification are always on; the system's proxy variables apply.
struct HttpTransferRequest {
    std::string url;
    std::string userAgent;
    bool decompress = false;  // ask for and decode gzip and deflate
    const std::atomic<bool>* cancel = nullptr;
    // The limit for connecting and for a pause in sending or receiving; 0 for 30 s.
    long timeoutMs = 0;
    // Once, when the final response's headers are complete; false stops the transfer.
    std::function<bool(const HttpResponseHead&)> onHead;
    // Each chunk of the body, decoded when decompress is set; false stops the transfer.
    std::function<bool(const char*, size_t)> onBody;
};

enum class HttpOutcome {
    Completed,
    Truncated,  // the body ended before its own end: length, last chunk or compressed stream
    Stopped,    // a callback returned false
    Cancelled,  // the cancel flag was seen set
    Failed,
};

struct HttpTransferResult {
    HttpOutcome outcome = HttpOutcome::Failed;
    // Why a Failed transfer failed, in words for the user, without a final full stop.
    std::string error;
    // The transport's own text (hosts, ports, timings) for the log; empty when error says all.
    std::string detail;
    uint64_t rawBytes = 0;  // body bytes as they came over the wire, before decoding
};

// True when the text is an absolute http or https address with a host, as the transfer reads it.
bool IsHttpUrl(const std::string& url);

// Trusts only the certificate authorities in this PEM file instead of the system's; empty
// restores the system's. Tests trust their local HTTPS server's certificate through it.
void SetHttpCertificateAuthorities(const std::string& pemFile);

// Sets up the HTTP and TLS libraries for the whole process. The program calls it on the main
// thread before it starts any other; HttpTransfer calls it too, for tests and tools. False when
// they could not start.
bool StartHttp();

// Blocks the calling thread; the cancel flag is looked at least every 50 ms, in every phase of
// the transfer including the name lookup.
HttpTransferResult HttpTransfer(const HttpTransferRequest& request);

}  // namespace platform
