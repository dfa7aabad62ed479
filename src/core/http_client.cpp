/*
 * Performs HTTP(S) GETs over platform::HttpTransfer and turns every way they can fail into an
 * exception. Fetch and Download both end in HttpGet, which follows redirects by calling GetOnce
 * once per address. Within a request the head passes OnHead and then each piece of body passes
 * OnBody, which hands it to a sink: a string for Fetch, a file and a hash for Download. Exceptions
 * raised in those callbacks are parked in the Attempt and rethrown once the transfer has returned.
 * FetchStatus runs a similar redirect loop of its own but stops each answer at its head.
 */
#include "core/http_client.hpp"

#include "core/online_address.hpp"
#include "core/version.hpp"
#include "platform/http_transport.hpp"
#include "platform/sentence.hpp"
#include "platform/sha256.hpp"
#include "platform/escaped_text.hpp"

#include <exception>
#include <stdexcept>
#include <system_error>

namespace {

constexpr int kMaxRedirects = 10;

using Sink = std::function<void(const char*, size_t)>;

// The scheme in lower case, or empty when the address has none before "://".
std::string SchemeOf(const std::string& address)
{
    size_t end = address.find("://");
    if (end == std::string::npos) return {};
    std::string scheme = address.substr(0, end);
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return scheme;
}

// Other 3xx answers, such as 304, are not followed: OnHead refuses them as not 200, and
// FetchStatus returns them as final.
bool IsRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// State shared by the callbacks of one request and by GetOnce. The references borrow HttpGet's
// arguments and locals, so an Attempt must not outlive that call. The address is the one the
// redirect chain began with, which keeps errors naming it whichever hop failed.
struct Attempt {
    const std::string& address;
    const Sink& sink;
    const std::atomic<bool>& cancel;
    uint64_t limit;
    const HttpProgress& progress;
    platform::HttpResponseHead head;
    uint64_t received = 0;
    std::exception_ptr failure;  // thrown inside a callback, rethrown after the transfer
};

bool OnHead(Attempt& attempt, const platform::HttpResponseHead& head)
{
    // Stored before any check, because GetOnce reads the redirect target and the announced length
    // from it after the transfer.
    attempt.head = head;
    if (attempt.cancel) throw Cancelled{};
    // False ends the transfer without reading the redirect's body. A redirect status without a
    // target falls through and is refused below like any other status that is not 200.
    if (IsRedirect(head.status) && !head.redirectUrl.empty()) return false;
    if (head.status == 407)
        ThrowDownloadError(attempt.address, "the proxy server asks for a sign-in that Corvanta cannot provide");
    if (head.status != 200)
        throw DownloadError(
            "Could not download " + attempt.address + ": the server answered " + std::to_string(head.status) + ".", {},
            head.status);
    // Refuses early on the announced length alone. OnBody has to count as well: with a limit of
    // 1000, a gzip body announced as 400 bytes passes here and may still decode to 5000.
    if (head.hasLength && head.contentLength > attempt.limit)
        ThrowDownloadError(attempt.address, "it is larger than expected");
    return true;
}

void OnBody(Attempt& attempt, const char* data, size_t size)
{
    if (attempt.cancel) throw Cancelled{};
    attempt.received += size;
    // Tested before the sink runs, so the sink never receives more than the limit in total; a body
    // of exactly the limit passes.
    if (attempt.received > attempt.limit) ThrowDownloadError(attempt.address, "it is larger than expected");
    attempt.sink(data, size);
    if (attempt.progress) attempt.progress(attempt.received, attempt.head.hasLength ? attempt.head.contentLength : 0);
    // The flag may have been set while the sink or the progress callback ran; this notices it
    // without waiting for another piece of body.
    if (attempt.cancel) throw Cancelled{};
}

// The transport's own text names the address actually asked, which the test server may have
// replaced.
[[noreturn]] void ThrowTransferError(const std::string& address, const std::string& url,
                                     const platform::HttpTransferResult& result)
{
    const std::string& why = result.detail.empty() ? result.error : result.detail;
    ThrowDownloadError(address, result.error, "GET " + url + ": " + why);
}

// Runs a callback's work so that no exception unwinds through the transport: it is kept in the
// Attempt and the transfer is told to stop. The catch takes everything because Cancelled is not a
// std::exception.
template <typename Step>
bool Guarded(Attempt& attempt, Step&& step)
{
    try {
        return step();
    } catch (...) {
        attempt.failure = std::current_exception();
        return false;
    }
}

// One request of one address; returns the redirect target, or empty when the body was read.
std::string GetOnce(const std::string& url, Attempt& attempt, bool decompress)
{
    platform::HttpTransferRequest request;
    request.url = url;
    request.userAgent = HttpUserAgent();
    request.decompress = decompress;
    request.cancel = &attempt.cancel;
    request.onHead = [&](const platform::HttpResponseHead& head) {
        return Guarded(attempt, [&] { return OnHead(attempt, head); });
    };
    request.onBody = [&](const char* data, size_t size) {
        return Guarded(attempt, [&] {
            OnBody(attempt, data, size);
            return true;
        });
    };
    platform::HttpTransferResult result = platform::HttpTransfer(request);
    // Must come before the outcome is read. A 404 also makes OnHead's wrapper return false, and
    // taken for a plain stop it would yield an empty redirect target, which HttpGet reads as
    // success.
    if (attempt.failure) std::rethrow_exception(attempt.failure);
    // The flag is tested besides the outcome, so a transfer that failed or completed just as the
    // user cancelled still counts as cancelled.
    if (result.outcome == platform::HttpOutcome::Cancelled || attempt.cancel) throw Cancelled{};
    if (result.outcome == platform::HttpOutcome::Failed) ThrowTransferError(attempt.address, url, result);
    if (result.outcome == platform::HttpOutcome::Truncated)
        ThrowDownloadError(attempt.address, "the connection closed early");
    // With parked exceptions already rethrown, a stop can only come from OnHead's redirect branch,
    // so the target is not empty.
    if (result.outcome == platform::HttpOutcome::Stopped) return attempt.head.redirectUrl;
    // Compare what came over the wire: a decoded body is longer than the announced length.
    if (attempt.head.hasLength && result.rawBytes != attempt.head.contentLength)
        ThrowDownloadError(attempt.address, "the connection closed early");
    return {};
}

void HttpGet(const std::string& requested, const Sink& sink, const std::atomic<bool>& cancel, uint64_t limit,
             const HttpProgress& progress, bool decompress)
{
    if (cancel) throw Cancelled{};
    const std::string address = OnlineAddress(requested);
    if (!platform::IsHttpUrl(address)) ThrowDownloadError(address, "not an HTTP(S) address");
    std::string url = address;
    for (int redirects = 0;; ++redirects) {
        // A new Attempt for each hop, so the byte count and the head of one answer never carry
        // over to the next.
        Attempt attempt{address, sink, cancel, limit, progress, {}, 0, nullptr};
        std::string next = GetOnce(url, attempt, decompress);
        if (next.empty()) return;
        // Tested after the answer: redirects is 0 for the first request, so ten redirects are
        // followed and an eleventh throws.
        if (redirects == kMaxRedirects) ThrowDownloadError(address, "it redirects too many times");
        // Judged on the target as the server sent it, before OnlineAddress may replace it.
        std::string refusal = RedirectRefusal(url, next);
        if (!refusal.empty()) ThrowDownloadError(address, refusal);
        url = OnlineAddress(next);
    }
}

[[noreturn]] void ThrowWriteError(const std::filesystem::path& file)
{
    throw std::runtime_error("Could not write " + platform::EscapedText(file.string()) + ".");
}

}  // namespace

// Built on the first call; the language guarantees one initialisation even when several threads
// arrive together, and the reference stays valid until the process ends.
const std::string& HttpUserAgent()
{
    // Never destroyed: an update check or a beacon may still send on its own thread while the
    // process ends.
    static const std::string& agent = *new std::string(std::string("Corvanta/") + CorvantaVersion);
    return agent;
}

std::string RedirectRefusal(const std::string& from, const std::string& to)
{
    if (!platform::IsHttpUrl(to)) return "it redirects to an address that is not HTTP(S)";
    if (SchemeOf(from) == "https" && SchemeOf(to) == "http") return "it redirects from HTTPS to plain HTTP";
    return {};
}

DownloadError::DownloadError(const std::string& sentence, std::string detail, long refusedStatus)
    : std::runtime_error(sentence), detail_(std::move(detail)), refusedStatus_(refusedStatus)
{
}

std::string HttpStatusText(long status)
{
    static constexpr struct {
        long status;
        const char* phrase;
    } kPhrases[] = {
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {410, "Gone"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    // A status outside the table gives the bare number: 418 becomes "418".
    for (const auto& known : kPhrases)
        if (known.status == status) return std::to_string(status) + " (" + known.phrase + ")";
    return std::to_string(status);
}

std::string LoggedErrorText(const std::exception& error)
{
    const auto* download = dynamic_cast<const DownloadError*>(&error);
    if (download == nullptr || download->Detail().empty()) return platform::ErrorSaid(error).Text();
    return std::string(error.what()) + " (" + download->Detail() + ")";
}

// Escapes the address and adds the closing full stop itself, so callers pass the address unescaped
// and the reason without punctuation.
void ThrowDownloadError(const std::string& address, const std::string& reason, const std::string& detail)
{
    throw DownloadError("Could not download " + platform::EscapedText(address) + ": " + reason + ".", detail);
}

std::string Fetch(const std::string& address, const std::atomic<bool>& cancel, uint64_t limit,
                  const HttpProgress& progress)
{
    std::string body;
    // Decoding is on, so the limit bounds the decoded text held in memory. If HttpGet throws, the
    // partial body is discarded.
    HttpGet(
        address, [&](const char* data, size_t size) { body.append(data, size); }, cancel, limit, progress, true);
    return body;
}

// Unlike HttpGet, a status such as 404 is returned rather than thrown. There is no cancel flag,
// and each request in a redirect chain is given the whole timeoutMs.
long FetchStatus(const std::string& requested, const std::string& userAgent, long timeoutMs)
{
    const std::string address = OnlineAddress(requested);
    if (!platform::IsHttpUrl(address)) ThrowDownloadError(address, "not an HTTP(S) address");
    std::string url = address;
    for (int redirects = 0;; ++redirects) {
        platform::HttpResponseHead head;
        platform::HttpTransferRequest request;
        request.url = url;
        request.userAgent = userAgent;
        request.timeoutMs = timeoutMs;
        request.onHead = [&](const platform::HttpResponseHead& received) {
            head = received;
            // Stopping at the head is the normal end here, so only the Failed outcome is treated
            // as an error below.
            return false;
        };
        platform::HttpTransferResult result = platform::HttpTransfer(request);
        if (result.outcome == platform::HttpOutcome::Failed) ThrowTransferError(address, url, result);
        if (!IsRedirect(head.status) || head.redirectUrl.empty()) return head.status;
        if (redirects == kMaxRedirects) ThrowDownloadError(address, "it redirects too many times");
        std::string refusal = RedirectRefusal(url, head.redirectUrl);
        if (!refusal.empty()) ThrowDownloadError(address, refusal);
        url = OnlineAddress(head.redirectUrl);
    }
}

std::string DownloadInto(const std::string& address, platform::NewFile& file, const std::string& expectedSha256,
                         uint64_t limit, const std::atomic<bool>& cancel, const HttpProgress& progress)
{
    platform::Sha256 hash;
    if (!hash.Ready()) throw std::runtime_error("SHA-256 is unavailable on this system.");
    // File and hash are fed the same pieces in the same order, so the digest describes what was
    // written. Write, like Finish, Create and Replace, answers true in a condition when it failed.
    Sink sink = [&](const char* data, size_t size) {
        if (file.Write(std::string_view(data, size))) ThrowWriteError(file.Target());
        if (!hash.Update(data, size)) throw std::runtime_error("Could not compute a SHA-256 checksum.");
    };
    // Decoding is off, so the checksum covers the bytes as the server sent them.
    HttpGet(address, sink, cancel, limit, progress, false);
    if (file.Finish()) ThrowWriteError(file.Target());
    platform::Sha256Digest digest;
    if (!hash.Finish(digest)) throw std::runtime_error("Could not compute a SHA-256 checksum.");
    std::string hex = platform::Sha256DigestHex(digest);
    // An exact text comparison against lower-case digits, so the expected digest must be lower
    // case too. An empty one skips the check, and the caller still gets the digest.
    if (!expectedSha256.empty() && expectedSha256 != hex)
        throw std::runtime_error("The download from " + platform::EscapedText(address) +
                                 " does not match its checksum.");
    return hex;
}

std::string Download(const std::string& address, const platform::HeldFolder& folder, const std::string& name,
                     const std::string& expectedSha256, uint64_t limit, const std::atomic<bool>& cancel,
                     const HttpProgress& progress)
{
    // The part file is removed by NewFile unless it was placed.
    platform::NewFile part;
    const std::filesystem::path file = folder.Path() / name;
    if (part.Create(folder, name, name + ".part")) ThrowWriteError(file);
    std::string digest = DownloadInto(address, part, expectedSha256, limit, cancel, progress);
    // Reached only once DownloadInto has returned, that is after the size, length and checksum
    // tests; an exception from any of them skips the placing.
    if (part.Replace()) ThrowWriteError(file);
    return digest;
}
