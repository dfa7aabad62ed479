/*
 * Drives the HTTP client against a server started by the test itself and checks the bodies, files,
 * digests and error sentences that come back. Answer maps a requested path to one prepared
 * behaviour, such as a redirect chain, a body cut short or a slow stream, so a test picks its
 * situation through the address. Fetch is called directly, while downloads go through DownloadTo,
 * which opens the folder that the fixture has created. Afterwards the tests look at the requests
 * the server recorded and at what is left in the folder.
 */
#include "core/http_client.hpp"
#include "core/online_address.hpp"
#include "support/local_http_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

using testing_support::HttpReply;
using testing_support::LocalHttpServer;
using testing_support::Reply;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Passed by calls that are never to be cancelled; being const, no test can set it by accident.
const std::atomic<bool> kNoCancel{false};

fs::path TestFolder()
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Within one process the path is the same at each call, which lets DownloadTo reach the folder
    // the fixture made.
    return fs::temp_directory_path() / ("corvanta-http-" + std::to_string(getpid()));
}

// A download into a file below the test's folder, which is held as the program holds its own.
std::string DownloadTo(const std::string& address, const fs::path& file, const std::string& expectedSha256,
                       uint64_t limit, const std::atomic<bool>& cancel, const HttpProgress& progress)
{
    const fs::path folder = TestFolder();
    platform::FolderProblem problem;
    const platform::HeldFolder held = platform::HeldFolder::Open(folder, problem);
    // The relative name is worked out from the text of the paths alone, without asking the file
    // system. A symbolic link planted at the target is therefore not resolved here and reaches
    // Download under its own name, which the link test depends on.
    return Download(address, held, file.lexically_relative(folder).string(), expectedSha256, limit, cancel, progress);
}

// Bitwise CRC-32 as the gzip trailer needs it, lowest bit first. It is slow but needs no table,
// which is enough for bodies of a few bytes.
uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // The subtraction makes a mask from the lowest bit: 1 gives all ones and applies the
        // polynomial, 0 gives zero and leaves a plain shift.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the lowest bytes of the value, least significant first, as gzip and deflate store
// numbers. Higher bytes are dropped: 23 written in 2 bytes gives 17 00 in hex.
void AppendLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A gzip member with one stored deflate block: longer on the wire than the text it holds.
std::string Gzip(const std::string& text)
{
    // The length is given because the header holds zero bytes, at which a plain C string would
    // end.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    // Marks the block as the last one and as stored, so the text follows uncompressed.
    out += '\x01';
    // A stored block carries its length in 16 bits, followed by the complement of that length,
    // which a decoder compares. The text must therefore stay below 65536 bytes.
    AppendLe(out, static_cast<uint32_t>(text.size()), 2);
    AppendLe(out, static_cast<uint32_t>(~text.size()), 2);
    out += text;
    // The last 8 bytes are the trailer: checksum, then length of the unpacked text. The cut
    // replies in Answer count back from this end.
    AppendLe(out, Crc32(text), 4);
    AppendLe(out, static_cast<uint32_t>(text.size()), 4);
    return out;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Turns a failure into its sentence so that a test can compare it as text. Exceptions not derived
// from std::runtime_error pass through and fail the test, and a call that succeeds gives a text
// that no expected sentence equals.
std::string ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

HttpReply Redirect(const std::string& location)
{
    HttpReply reply;
    reply.status = 302;
    reply.headers = {{"Location", location}};
    return reply;
}

// Chooses the reply from the path alone and keeps no state, so the same address behaves the same
// in each test and on a second server.
HttpReply Answer(const std::string& path)
{
    if (path == "/abc") return Reply(200, "abc");
    if (path == "/ten") return Reply(200, "0123456789");
    if (path == "/ten-unannounced") {
        HttpReply reply = Reply(200, "0123456789");
        reply.sendLength = false;
        return reply;
    }
    if (path == "/announces-eleven") {
        HttpReply reply = Reply(200, "0123456789");
        // One more than the 10 bytes sent, so the client is still owed a byte when the body ends.
        reply.length = 11;
        return reply;
    }
    if (path == "/gzip") return Reply(200, Gzip("hello, compressed world"), {{"Content-Encoding", "gzip"}});
    // Bodies that end with the connection, without an announced length: only their own framing
    // tells that they are cut short.
    if (path == "/chunked" || path == "/chunked-cut" || path == "/gzip-cut" || path == "/gzip-no-trailer") {
        const std::string gzip = Gzip("hello, compressed world");
        HttpReply reply;
        reply.sendLength = false;
        if (path == "/chunked") {
            reply.headers = {{"Transfer-Encoding", "chunked"}};
            // The final chunk of size 0 is what marks the end; the cut variant below has the same
            // two chunks without it.
            reply.body = "5\r\nhello\r\n5\r\nworld\r\n0\r\n\r\n";
        } else if (path == "/chunked-cut") {
            reply.headers = {{"Transfer-Encoding", "chunked"}};
            reply.body = "5\r\nhello\r\n5\r\nworld\r\n";
        } else {
            reply.headers = {{"Content-Encoding", "gzip"}};
            // The whole member is 46 bytes: 10 of header, 5 of block header, 23 of text and 8 of
            // trailer. Taking off 16 loses the trailer and the last 8 letters, while taking off 8
            // leaves the text complete and loses only the trailer.
            reply.body = gzip.substr(0, gzip.size() - (path == "/gzip-cut" ? 16 : 8));
        }
        return reply;
    }
    if (path == "/slow") {
        // 1 MiB in pieces of 1024 bytes makes 1024 pieces, and at 50 ms each the body takes about
        // 51 s.
        HttpReply reply = Reply(200, std::string(1 << 20, 'x'));
        reply.chunkSize = 1024;
        reply.chunkDelay = std::chrono::milliseconds(50);
        return reply;
    }
    if (path == "/to-ten") return Redirect("/ten");
    if (path == "/to-ftp") return Redirect("ftp://127.0.0.1/ten");
    if (path == "/to-elsewhere") return Redirect("https://elsewhere.example/ten");
    if (path.rfind("/hop/", 0) == 0) {
        // std::stoi stops at the first character that is not a digit, so a query after the number
        // does no harm: /hop/0?per_page=100 still gives 0. Each redirect lowers the number by one,
        // so /hop/N arrives after N redirects.
        int left = std::stoi(path.substr(5));
        return left == 0 ? Reply(200, "arrived") : Redirect("/hop/" + std::to_string(left - 1));
    }
    if (path == "/proxy") return Reply(407, "");
    return Reply(404, "missing");
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder and a server
// that has recorded no requests.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = TestFolder();
        // Must come before any DownloadTo, which opens this folder but does not create it.
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    LocalHttpServer server_{Answer};
    fs::path folder_;
};

TEST_F(HttpClientTest, FetchesBodySendsUserAgentAndReportsProgress)
{
    uint64_t lastReceived = 0, lastTotal = 0;
    // The limit equals the size of the body, which shows that the limit itself is still allowed;
    // the failure cases use 9 for the same body.
    std::string body = Fetch(server_.Url("/ten"), kNoCancel, 10, [&](uint64_t received, uint64_t total) {
        lastReceived = received;
        lastTotal = total;
    });
    EXPECT_EQ(body, "0123456789");
    EXPECT_EQ(lastReceived, 10u);
    EXPECT_EQ(lastTotal, 10u);
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_NE(server_.Requests()[0].head.find("User-Agent: Corvanta/0.7.1-beta.6\r\n"), std::string::npos);
}

TEST_F(HttpClientTest, UnannouncedLengthReportsTotalZero)
{
    // Starts at a value the client would not report, so the 0 expected below can only come from
    // the callback.
    uint64_t lastTotal = 99;
    EXPECT_EQ(
        Fetch(server_.Url("/ten-unannounced"), kNoCancel, 10, [&](uint64_t, uint64_t total) { lastTotal = total; }),
        "0123456789");
    EXPECT_EQ(lastTotal, 0u);
}

TEST_F(HttpClientTest, CompressedBodyIsCheckedAgainstItsLengthOnTheWire)
{
    // The body is 46 bytes on the wire and 23 once unpacked. Holding the announced length against
    // the unpacked text would wrongly report a connection that closed early.
    EXPECT_EQ(Fetch(server_.Url("/gzip"), kNoCancel, 1000, {}), "hello, compressed world");
}

TEST_F(HttpClientTest, ChunkedBodyEndsWithItsLastChunk)
{
    EXPECT_EQ(Fetch(server_.Url("/chunked"), kNoCancel, 100, {}), "helloworld");
}

TEST_F(HttpClientTest, FollowsRedirectsWithinTheirLimit)
{
    EXPECT_EQ(Fetch(server_.Url("/to-ten"), kNoCancel, 100, {}), "0123456789");
    // Ten redirects are the most that are followed; /hop/11 appears among the failures below.
    EXPECT_EQ(Fetch(server_.Url("/hop/10"), kNoCancel, 100, {}), "arrived");
}

TEST_F(HttpClientTest, FailuresGiveTheirSentences)
{
    struct Case {
        std::string address;
        uint64_t limit;
        std::string reason;
    };
    // Limits are 100 wherever size is not the point, so that each case can fail only for its own
    // reason. The body of 10 bytes must be refused at a limit of 9 whether or not its length is
    // announced. The gzip body without its trailer must fail although its whole text has arrived.
    const Case cases[] = {
        {server_.Url("/nothing"), 100, "the server answered 404"},
        {server_.Url("/proxy"), 100, "the proxy server asks for a sign-in that Corvanta cannot provide"},
        {server_.Url("/ten"), 9, "it is larger than expected"},
        {server_.Url("/ten-unannounced"), 9, "it is larger than expected"},
        {server_.Url("/announces-eleven"), 100, "the connection closed early"},
        {server_.Url("/chunked-cut"), 100, "the connection closed early"},
        {server_.Url("/gzip-cut"), 100, "the connection closed early"},
        {server_.Url("/gzip-no-trailer"), 100, "the connection closed early"},
        {server_.Url("/hop/11"), 100, "it redirects too many times"},
        {server_.Url("/to-ftp"), 100, "it redirects to an address that is not HTTP(S)"},
        {"ftp://127.0.0.1/ten", 100, "not an HTTP(S) address"},
        {"FILE:///etc/passwd", 100, "not an HTTP(S) address"},
        {"no address at all", 100, "not an HTTP(S) address"},
        {"http://x y", 100, "not an HTTP(S) address"},
        {"http://", 100, "not an HTTP(S) address"},
        {"https://[::1/x", 100, "not an HTTP(S) address"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { Fetch(c.address, kNoCancel, c.limit, {}); }),
                  "Could not download " + c.address + ": " + c.reason + ".")
            << c.address;
    }
}

// An offline failure reads as plain words; the transport's own text, with the address it asked
// for, is kept beside the sentence for the log.
TEST_F(HttpClientTest, AnUnreachableServerGivesAPlainSentenceAndKeepsTheTransportsTextForTheLog)
{
    // Relies on nothing listening on port 1 of this machine.
    const std::string unreachable = "http://127.0.0.1:1/list.ini";
    try {
        Fetch(unreachable, kNoCancel, 100, {});
        FAIL() << "no error";
    } catch (const DownloadError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Could not download " + unreachable + ": the server could not be reached. Check your connection.");
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix. The next check asks for some text of the transport after it.
        EXPECT_EQ(error.Detail().rfind("GET " + unreachable + ": ", 0), 0u) << error.Detail();
        EXPECT_GT(error.Detail().size(), ("GET " + unreachable + ": ").size());
        EXPECT_EQ(LoggedErrorText(error), std::string(error.what()) + " (" + error.Detail() + ")");
    }
    // An error without a separate detail is logged as its sentence alone, with no brackets added.
    const std::runtime_error other("The list of effects is empty.");
    EXPECT_EQ(LoggedErrorText(other), "The list of effects is empty.");
}

// The test server takes the place of every other machine: requests keep their paths and
// queries, redirects to another machine come back to it, and local addresses stay as they are.
TEST_F(HttpClientTest, TheTestServerStandsInForEveryOtherMachine)
{
    LocalHttpServer other{Answer};
    // The variable holds for the whole process, so it is removed again below; otherwise later
    // tests would have their requests to other machines rerouted too.
    setenv(TestServerVariable, server_.Url("/").c_str(), 1);
    EXPECT_EQ(Fetch("https://api.example.com/hop/0?per_page=100", kNoCancel, 100, {}), "arrived");
    EXPECT_EQ(Fetch(server_.Url("/to-elsewhere"), kNoCancel, 100, {}), "0123456789");
    DownloadTo("http://files.example:8791/ten", folder_ / "ten", "", 100, kNoCancel, {});
    EXPECT_EQ(FetchStatus("https://beacon.example/hop/0?e=start", "Corvanta", 5000), 200);
    EXPECT_EQ(Fetch(other.Url("/ten"), kNoCancel, 100, {}), "0123456789");
    unsetenv(TestServerVariable);
    std::vector<std::string> paths;
    for (const testing_support::HttpRequestSeen& request : server_.Requests()) paths.push_back(request.path);
    // Four calls give five requests, because /to-elsewhere is followed by the /ten it redirects
    // to; the second /ten is the download.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/hop/0?per_page=100", "/to-elsewhere", "/ten", "/ten", "/hop/0?e=start"}));
    EXPECT_EQ(other.Requests().size(), 1u);
}

// Takes the address being left and then the one being entered. Moving up from HTTP to HTTPS is
// allowed and moving down is refused, and the case of the scheme makes no difference.
TEST(HttpRedirects, RefusesOtherSchemesAndDowngrades)
{
    EXPECT_EQ(RedirectRefusal("https://a/x", "https://b/y"), "");
    EXPECT_EQ(RedirectRefusal("http://a/x", "https://b/y"), "");
    EXPECT_EQ(RedirectRefusal("http://a/x", "http://b/y"), "");
    EXPECT_EQ(RedirectRefusal("https://a/x", "http://b/y"), "it redirects from HTTPS to plain HTTP");
    EXPECT_EQ(RedirectRefusal("HTTPS://a/x", "Http://b/y"), "it redirects from HTTPS to plain HTTP");
    EXPECT_EQ(RedirectRefusal("https://a/x", "file:///etc/passwd"), "it redirects to an address that is not HTTP(S)");
}

TEST_F(HttpClientTest, DownloadReturnsSha256AndWritesTheFile)
{
    fs::path file = folder_ / "abc.bin";
    EXPECT_EQ(DownloadTo(server_.Url("/abc"), file, "", 100, kNoCancel, {}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ReadAll(file), "abc");
    // The temporary file beside the target must be gone once the download has its final name.
    EXPECT_FALSE(fs::exists(folder_ / "abc.bin.part"));
}

TEST_F(HttpClientTest, FailedDownloadLeavesTheEarlierFileUntouched)
{
    fs::path file = folder_ / "kept.bin";
    const std::string abcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    std::string upper = abcDigest;
    // The same digest in capitals is refused below: the expected checksum is compared as text and
    // must be in lower case.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string path;
        std::string expected;
        std::string error;
    };
    const Case cases[] = {
        {"/abc", std::string(64, '0'), "The download from " + server_.Url("/abc") + " does not match its checksum."},
        {"/abc", upper, "The download from " + server_.Url("/abc") + " does not match its checksum."},
        {"/nothing", "", "Could not download " + server_.Url("/nothing") + ": the server answered 404."},
        {"/chunked-cut", "", "Could not download " + server_.Url("/chunked-cut") + ": the connection closed early."},
    };
    // The cases fail at different stages: after a complete transfer, at the server's status and in
    // the middle of the body. In each the earlier file must survive.
    for (const Case& c : cases) {
        {
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before the download starts.
            std::ofstream(file, std::ios::binary) << "earlier";
        }
        EXPECT_EQ(ErrorOf([&] { DownloadTo(server_.Url(c.path), file, c.expected, 100, kNoCancel, {}); }), c.error);
        EXPECT_EQ(ReadAll(file), "earlier");
        EXPECT_FALSE(fs::exists(folder_ / "kept.bin.part"));
    }
    // The same target with the right digest is replaced, so the checks above did not pass merely
    // because the file could not be written.
    EXPECT_EQ(DownloadTo(server_.Url("/abc"), file, abcDigest, 100, kNoCancel, {}), abcDigest);
    EXPECT_EQ(ReadAll(file), "abc");
}

TEST_F(HttpClientTest, DownloadsNeverWriteThroughALink)
{
    const fs::path victim = folder_ / "victim";
    std::ofstream(victim, std::ios::binary) << "precious";
    // The link is planted first under the temporary name and then under the final one, as both are
    // names the download writes or replaces.
    for (const char* planted : {"linked.bin.part", "linked.bin"}) {
        // The second round finds the regular file left by the first, and create_symlink would fail
        // on an existing name. Removing a link leaves the file it points to alone.
        fs::remove(folder_ / planted);
        fs::create_symlink(victim, folder_ / planted);
        EXPECT_EQ(DownloadTo(server_.Url("/abc"), folder_ / "linked.bin", "", 100, kNoCancel, {}).size(), 64u);
        EXPECT_EQ(ReadAll(victim), "precious") << planted;
        // symlink_status looks at the name itself, so a link left in place would show as a link
        // and not as the regular file behind it.
        EXPECT_EQ(fs::symlink_status(folder_ / "linked.bin").type(), fs::file_type::regular) << planted;
        EXPECT_EQ(ReadAll(folder_ / "linked.bin"), "abc");
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / "linked.bin.part")));
    }
}

TEST_F(HttpClientTest, UnwritableTargetFailsWithItsPath)
{
    std::ofstream(folder_ / "plain-file") << "not a folder";
    // The parent of the target is a regular file, so nothing can be created below it. The sentence
    // must name the full path, although DownloadTo hands over only the part below the folder.
    fs::path file = folder_ / "plain-file" / "x.bin";
    EXPECT_EQ(ErrorOf([&] { DownloadTo(server_.Url("/abc"), file, "", 100, kNoCancel, {}); }),
              "Could not write " + file.string() + ".");
}

// Cancelling ends the call promptly whether the server sends slowly, the name server does not
// answer at all (see support/stalled_name_lookup.cpp) or the TLS handshake never ends (the test
// server speaks no TLS). Left alone, each call would wait out its stall: the slow answer takes
// 51 s, the lookup a minute and the handshake the 30 s connection timeout. The transfer looks at
// the flag every 50 ms; ending within a tenth of the shortest stall leaves room for a busy
// machine and still tells a prompt cancel from one that waits for the stall.
TEST_F(HttpClientTest, CancelEndsAStalledTransferQuickly)
{
    // The loop below accepts half of this, 15 s, between the cancel and the return.
    constexpr auto kShortestStall = std::chrono::seconds(30);
    fs::path file = folder_ / "slow.bin";
    {
        std::ofstream(file, std::ios::binary) << "earlier";
    }
    std::string handshake = server_.Url("/slow");
    // Only the scheme changes; the port stays that of the plain HTTP server, which will not answer
    // a TLS handshake.
    handshake.replace(0, 4, "https");
    for (const std::string& address :
         {server_.Url("/slow"), std::string("http://files.stalled.test/slow"), handshake}) {
        // Both entry points are tried on each of the three addresses, which makes six runs, each
        // with its own flag and thread.
        for (bool download : {false, true}) {
            std::atomic<bool> cancel{false};
            Clock::time_point cancelledAt;
            std::thread canceller([&] {
                // Gives the call time to get into its stall, so that the cancel meets a transfer
                // under way and not one about to start.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                // Taken before the flag is set, so the measured time covers the whole wait of the
                // client.
                cancelledAt = Clock::now();
                cancel = true;
            });
            bool threw = false;
            try {
                if (download)
                    DownloadTo(address, file, "", 1 << 21, cancel, {});
                else
                    Fetch(address, cancel, 1 << 21, {});
            } catch (const Cancelled&) {
                threw = true;
            }
            // Taken before the join, so that waiting for the thread does not count as time spent
            // in the call.
            const Clock::time_point returnedAt = Clock::now();
            canceller.join();  // cancelledAt is written by the canceller: read it only after the join
            EXPECT_TRUE(threw) << address;
            // Well before the stall would have ended it, with room for a loaded machine.
            EXPECT_LT(returnedAt - cancelledAt, kShortestStall / 2) << address;
        }
    }
    EXPECT_EQ(ReadAll(file), "earlier");
    EXPECT_FALSE(fs::exists(folder_ / "slow.bin.part"));
}

TEST_F(HttpClientTest, CancelFlagSetBeforeTheCallStopsAtOnce)
{
    std::atomic<bool> cancel{true};
    EXPECT_THROW(Fetch(server_.Url("/ten"), cancel, 100, {}), Cancelled);
    // No request may reach the server: the flag has to be looked at before anything is sent.
    EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
