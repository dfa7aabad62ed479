#include "platform/http_transport.hpp"

#include "platform/content_decoding.hpp"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace platform {
namespace {

constexpr long kTimeoutMs = 30000;
constexpr int kPollMs = 50;

struct Transfer {
    const HttpTransferRequest* request = nullptr;
    CURL* easy = nullptr;
    HttpResponseHead head;
    std::string location;
    std::string contentEncoding;
    std::unique_ptr<ContentDecoder> decoder;  // when the caller asked for decoded bodies
    bool headDelivered = false;
    bool stopped = false;
    std::string failure;  // why a callback ended the transfer, when not the caller's choice
};

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

void ReadContentLength(std::string_view line, HttpResponseHead& head)
{
    std::string value(line.substr(std::strlen("content-length:")));
    char* end = nullptr;
    const char* begin = value.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    if (*begin < '0' || *begin > '9') return;
    unsigned long long length = std::strtoull(begin, &end, 10);
    head.hasLength = true;
    head.contentLength = length;
}

std::string TrimHeaderValue(std::string_view value)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() &&
           (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return std::string(value);
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// A part of a parsed address; empty when it has none.
std::string UrlPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return {};
    std::string value = text;
    curl_free(text);
    return value;
}

// The Location value made absolute against the requested address.
std::string ResolveLocation(const std::string& base, const std::string& location)
{
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (url && curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        std::string resolved = UrlPart(url.get(), CURLUPART_URL);
        if (!resolved.empty()) return resolved;
    }
    return location;
}

bool DeliverHead(Transfer& transfer)
{
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200)  // an interim response; the real one follows
        return true;
    transfer.head.status = status;
    if (!transfer.location.empty())
        transfer.head.redirectUrl = ResolveLocation(transfer.request->url, transfer.location);
    transfer.headDelivered = true;
    if (transfer.request->onHead && !transfer.request->onHead(transfer.head)) {
        transfer.stopped = true;
        return false;
    }
    if (!transfer.request->decompress) return true;
    const ContentEncoding encoding = ContentEncodingNamed(transfer.contentEncoding);
    if (encoding == ContentEncoding::Unknown) {
        transfer.failure = "the server sent the data in an encoding that cannot be read";
        return false;
    }
    transfer.decoder = std::make_unique<ContentDecoder>(encoding);
    return true;
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (StartsWithIgnoreCase(line, "HTTP/")) {
        transfer.head = {};
        transfer.location.clear();
        transfer.contentEncoding.clear();
    } else if (StartsWithIgnoreCase(line, "content-encoding:")) {
        transfer.contentEncoding = TrimHeaderValue(line.substr(std::strlen("content-encoding:")));
    } else if (StartsWithIgnoreCase(line, "location:")) {
        transfer.location = TrimHeaderValue(line.substr(std::strlen("location:")));
    } else if (StartsWithIgnoreCase(line, "content-length:")) {
        ReadContentLength(line, transfer.head);
    } else if ((line == "\r\n" || line == "\n") && !DeliverHead(transfer)) {
        return 0;
    }
    return bytes;
}

size_t OnBodyChunk(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (!transfer.headDelivered && !DeliverHead(transfer)) return 0;
    const auto deliver = [&](const char* piece, size_t size) {
        if (!transfer.request->onBody || transfer.request->onBody(piece, size)) return true;
        transfer.stopped = true;
        return false;
    };
    if (!transfer.decoder) return deliver(data, bytes) ? bytes : 0;
    if (!transfer.decoder->Feed(data, bytes, deliver)) {
        if (!transfer.stopped) transfer.failure = "the compressed data is damaged";
        return 0;
    }
    return bytes;
}

std::string TrimErrorText(std::string text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

// What the user reads for the failures that plain words can name; libcurl's own text, which
// names hosts, ports and timings, goes to the log as the detail.
struct PlainFailure {
    CURLcode code;
    const char* reason;
};

constexpr const char* Unreachable = "the server could not be reached. Check your connection";
constexpr const char* Interrupted = "the connection to the server was interrupted. Check your connection";
constexpr const char* Untrusted = "the server's certificate could not be verified";

constexpr PlainFailure PlainFailures[] = {
    {CURLE_COULDNT_RESOLVE_HOST, Unreachable},
    {CURLE_COULDNT_RESOLVE_PROXY, Unreachable},
    {CURLE_COULDNT_CONNECT, Unreachable},
    {CURLE_OPERATION_TIMEDOUT, "the server did not answer in time. Check your connection"},
    {CURLE_SEND_ERROR, Interrupted},
    {CURLE_RECV_ERROR, Interrupted},
    {CURLE_GOT_NOTHING, Interrupted},
    {CURLE_SSL_CONNECT_ERROR, "a secure connection to the server could not be made"},
    {CURLE_PEER_FAILED_VERIFICATION, Untrusted},
    {CURLE_SSL_CACERT_BADFILE, Untrusted},
};

std::string PlainReason(CURLcode code, const std::string& detail)
{
    for (const PlainFailure& failure : PlainFailures) {
        if (failure.code == code) return failure.reason;
    }
    return detail;
}

struct CertificateAuthorities {
    std::mutex lock;
    std::string pemFile;
};

CertificateAuthorities& TheCertificateAuthorities()
{
    static CertificateAuthorities& authorities = *new CertificateAuthorities;
    return authorities;
}

std::string CertificateAuthoritiesFile()
{
    CertificateAuthorities& authorities = TheCertificateAuthorities();
    std::lock_guard<std::mutex> guard(authorities.lock);
    return authorities.pemFile;
}

bool IsCancelled(const HttpTransferRequest& request)
{
    return request.cancel && request.cancel->load();
}

void Configure(CURL* easy, const HttpTransferRequest& request, Transfer& transfer, const std::string& caFile,
               char* errorBuffer)
{
    const long timeoutMs = request.timeoutMs > 0 ? request.timeoutMs : kTimeoutMs;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A name lookup runs on a thread of libcurl's own; ending a transfer during the lookup
    // leaves that thread to finish alone instead of waiting for a name server that may never
    // answer.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    if (!caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // No byte for the timeout ends the transfer, as a receive timeout would.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, timeoutMs / 1000));
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Credentials given in the proxy variables work with whatever scheme the proxy asks for.
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    // Decoded here rather than by libcurl, which takes a compressed body cut short for a whole one.
    if (request.decompress) {
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBodyChunk);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

}  // namespace

bool IsHttpUrl(const std::string& url)
{
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    const std::string scheme = UrlPart(parsed.get(), CURLUPART_SCHEME);
    return (scheme == "http" || scheme == "https") && !UrlPart(parsed.get(), CURLUPART_HOST).empty();
}

void SetHttpCertificateAuthorities(const std::string& pemFile)
{
    CertificateAuthorities& authorities = TheCertificateAuthorities();
    std::lock_guard<std::mutex> guard(authorities.lock);
    authorities.pemFile = pemFile;
}

bool StartHttp()
{
    // An update check or a last beacon may still be at work on its detached thread while the
    // process ends. OpenSSL's own clean-up at exit would free its state under that thread, which
    // then crashes, so it is left to the end of the process. This only takes effect as OpenSSL's
    // first set-up, hence before any other thread and any other use of it.
    static const bool started =
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1 && curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return started;
}

HttpTransferResult HttpTransfer(const HttpTransferRequest& request)
{
    HttpTransferResult result;
    if (!StartHttp()) {
        result.error = "the HTTP library could not start";
        return result;
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        result.error = "out of memory";
        return result;
    }
    Transfer transfer;
    transfer.request = &request;
    transfer.easy = easy.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const std::string caFile = CertificateAuthoritiesFile();
    Configure(easy.get(), request, transfer, caFile, errorBuffer);
    curl_multi_add_handle(multi.get(), easy.get());

    // The multi interface never blocks longer than one poll, so a cancel request ends the
    // transfer within that time even while the server sends nothing.
    CURLcode code = CURLE_OK;
    int running = 1;
    bool cancelled = false;
    while (running) {
        CURLMcode multiCode = curl_multi_perform(multi.get(), &running);
        if (multiCode == CURLM_OK && running && !IsCancelled(request))
            multiCode = curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
        if (IsCancelled(request)) {
            cancelled = true;
            break;
        }
        if (multiCode != CURLM_OK) {
            result.error = curl_multi_strerror(multiCode);
            curl_multi_remove_handle(multi.get(), easy.get());
            return result;
        }
    }
    int pending = 0;
    if (!cancelled) {
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &pending)) {
            if (message->msg == CURLMSG_DONE) code = message->data.result;
        }
    }
    curl_off_t raw = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_SIZE_DOWNLOAD_T, &raw);
    result.rawBytes = raw > 0 ? static_cast<uint64_t>(raw) : 0;
    curl_multi_remove_handle(multi.get(), easy.get());

    if (cancelled) {
        result.outcome = HttpOutcome::Cancelled;
    } else if (transfer.stopped) {
        result.outcome = HttpOutcome::Stopped;
    } else if (!transfer.failure.empty()) {
        result.error = transfer.failure;
    } else if (code == CURLE_PARTIAL_FILE) {
        result.outcome = HttpOutcome::Truncated;
    } else if (code != CURLE_OK) {
        result.detail = TrimErrorText(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        result.error = PlainReason(code, result.detail);
    } else if (!transfer.headDelivered && !DeliverHead(transfer)) {
        // A body-less answer reaches the caller here.
        result.outcome = transfer.stopped ? HttpOutcome::Stopped : HttpOutcome::Failed;
        result.error = transfer.failure;
    } else {
        const bool whole = !transfer.decoder || transfer.decoder->Finished();
        result.outcome = whole ? HttpOutcome::Completed : HttpOutcome::Truncated;
    }
    return result;
}

}  // namespace platform
