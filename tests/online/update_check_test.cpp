/*
 * Drives the update check against local test servers and compares the lines it logs with the
 * update state it leaves behind. A test first sets the replies for the channel address, its
 * fallback and the release list, then runs the check, either directly on its own thread or through
 * the call that starts a thread for it. The tests pin down the order of the sources: the channel
 * is asked first, the fallback after the channel fails, and the release list once no channel
 * answer can be used. Replies stay set until replaced, so one test may run several checks in a row
 * over the same state.
 */
#include <gtest/gtest.h>

#include "online/online_servers.hpp"
#include "online/online_test_support.hpp"
#include "online/self_update.hpp"
#include "online/update_check.hpp"

namespace {

using online_test::LogCapture;
using testing_support::Reply;

const char* const kChannel = "/app/update.json";
const char* const kUpdateFallback = "/v1/update/shaders.json";
const char* const kReleases = "/repos/corvanta/corvanta/releases?per_page=100";

// 64 hex digits in mixed case, so that a test can tell the digest as it was sent from the
// lower-case form kept in the state.
const std::string kDigest = "0123456789ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef";

// Joins the JSON by hand and escapes nothing, so the arguments must not hold quotes or
// backslashes. An empty page leaves that member out altogether, while an empty url or sha256 is
// still written, as an empty string.
std::string ChannelAnswer(const std::string& version, const std::string& url, const std::string& sha256,
                          const std::string& page = "")
{
    std::string text = R"({"version": ")" + version + R"(", "url": ")" + url + R"(", "sha256": ")" + sha256 + "\"";
    if (!page.empty())
        text += R"(, "page": ")" + page + "\"";
    return text + "}";
}

// One release, newer than the running 0.7.1-beta.6 and older than the 0.9.0 that the channel
// answers name, so the published version tells which source it came from.
const std::string kReleaseList =
    R"([{"tag_name": "v0.8.0", "draft": false, "prerelease": false, "assets": [{"name": "Corvanta-Setup-0.8.0"}]}])";

class UpdateCheck : public testing::Test {
protected:
    // The first full stop ends the download's own message inside the brackets, the second ends the
    // line of the check. Both must be there for the comparison to hold.
    std::string Failed(const std::string& address, const std::string& reason) const
    {
        return "Channel update check failed (Could not download " + address + ": " + reason + ".).";
    }

    // Runs the check to its end on the calling thread, so the state may be read as soon as this
    // returns. The capture lives for this one call, which keeps the lines of earlier checks in the
    // same test out of the result.
    std::vector<std::string> Check()
    {
        LogCapture log;
        CheckForUpdate(state, servers.Settings());
        return log.Lines();
    }

    online_test::OnlineServers servers;
    // Kept from one check to the next within a test, while googletest builds a new fixture, and
    // with it a new state, for each test.
    UpdateState state;
};

TEST_F(UpdateCheck, PublishesANewerVersionFromTheChannel)
{
    servers.Set(kChannel, Reply(200, ChannelAnswer("0.9.0", "https://downloads.test/setup", kDigest,
                                                   "https://corvanta.test/releases/0.9.0")));
    EXPECT_EQ(Check(), std::vector<std::string>{"Corvanta 0.9.0 is available from the update channel."});
    Update update = GetUpdateStatus(state);
    EXPECT_EQ(update.version, "0.9.0");
    EXPECT_EQ(update.page, "https://corvanta.test/releases/0.9.0");
    EXPECT_TRUE(update.canInstall);
    EXPECT_EQ(state.tag, "0.9.0");
    EXPECT_EQ(state.url, "https://downloads.test/setup");
    // The digest was sent in mixed case and is stored in lower case.
    EXPECT_EQ(state.sha256, "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    // A sum of zero means that neither address was asked.
    EXPECT_EQ(servers.Count(kUpdateFallback) + servers.Count(kReleases), 0);
}

TEST_F(UpdateCheck, TheRunningOrAnOlderVersionIsUpToDateWithoutTheReleaseList)
{
    for (const char* version : {"0.7.1-beta.6", "0.7.0"}) {
        SCOPED_TRACE(version);
        servers.Set(kChannel, Reply(200, ChannelAnswer(version, "https://downloads.test/setup", kDigest)));
        EXPECT_EQ(Check(), std::vector<std::string>{"Corvanta is up to date."});
    }
    EXPECT_EQ(servers.Count(kReleases), 0);
    EXPECT_EQ(GetUpdateStatus(state).version, "");
}

TEST_F(UpdateCheck, APrimaryThatFailsLeavesItToTheFallback)
{
    servers.Set(kChannel, Reply(500, "down"));
    servers.Set(kUpdateFallback, Reply(200, ChannelAnswer("0.9.0", "https://downloads.test/setup", kDigest)));
    // The channel's failure is logged even though the fallback then gives a usable answer.
    EXPECT_EQ(Check(), (std::vector<std::string>{Failed(servers.Https(kChannel), "the server answered 500"),
                                                 "Corvanta 0.9.0 is available from the update channel."}));
    Update update = GetUpdateStatus(state);
    EXPECT_TRUE(update.canInstall);
    // The answer names no page, so the /app/ address on the server is published in its place.
    EXPECT_EQ(update.page, servers.Https("/app/"));
}

TEST_F(UpdateCheck, ANewerVersionWithoutAnInstallSourceGoesToTheReleaseList)
{
    // Each answer breaks one condition for installing: a digest of 63 digits, since substr(1)
    // drops the first, then no address, a version with a leading v, and an address without HTTPS.
    const std::string answers[] = {
        ChannelAnswer("0.9.0", "https://downloads.test/setup", kDigest.substr(1)),
        ChannelAnswer("0.9.0", "", kDigest),
        ChannelAnswer("v0.9.0", "https://downloads.test/setup", kDigest),
        // Only HTTPS downloads are believed.
        ChannelAnswer("0.9.0", "http://downloads.test/setup", kDigest),
    };
    servers.Set(kReleases, Reply(200, kReleaseList));
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer);
        servers.Set(kChannel, Reply(200, answer));
        // The 0.9.0 of the channel is dropped entirely, not published without a download: the
        // lower 0.8.0 from the release list is what gets logged.
        EXPECT_EQ(Check(), std::vector<std::string>{"Corvanta 0.8.0 is available. This build can install it itself."});
        Update update = GetUpdateStatus(state);
        EXPECT_EQ(update.version, "0.8.0");
        // The list gives no page address, so this one is put together from the release's tag.
        EXPECT_EQ(update.page, servers.Https("/corvanta/corvanta/releases/tag/v0.8.0"));
        // The tag keeps its leading v, while the version shown above has lost it.
        EXPECT_EQ(state.tag, "v0.8.0");
        EXPECT_EQ(state.url, "");
        EXPECT_EQ(state.sha256, "");
    }
    // These answers arrived with status 200, so the channel did not fail and its fallback is not
    // asked.
    EXPECT_EQ(servers.Count(kUpdateFallback), 0);
}

TEST_F(UpdateCheck, BothChannelAddressesFailingLeaveItToTheReleaseList)
{
    servers.Set(kChannel, Reply(500, "down"));
    servers.Set(kUpdateFallback, Reply(404, "gone"));
    // An empty list is a valid answer without a newer release, which gives the up-to-date line and
    // no error.
    servers.Set(kReleases, Reply(200, "[]"));
    // Cutting the eight characters of the scheme leaves the host as the third line names it.
    EXPECT_EQ(Check(), (std::vector<std::string>{Failed(servers.Https(kChannel), "the server answered 500"),
                                                 Failed(servers.Https(kUpdateFallback), "the server answered 404"),
                                                 "Channel update check failed on primary and fallback; trying " +
                                                     servers.Https().substr(std::string("https://").size()) + ".",
                                                 "Corvanta is up to date."}));
}

// An answer that anyone on the way could have written may name a version, but not where the
// setup program comes from nor what it hashes to.
TEST_F(UpdateCheck, APlainHttpAnswerNamesNoDownload)
{
    // Changes a copy of the settings, so that the fallback alone is asked over plain HTTP and the
    // channel stays on HTTPS.
    OnlineSettings settings = servers.Settings();
    settings.fallbackServer = servers.Http();
    servers.Set(kChannel, Reply(500, "down"));
    servers.Set(kUpdateFallback, Reply(200, ChannelAnswer("0.9.0", "https://downloads.test/setup", kDigest)));
    servers.Set(kReleases, Reply(200, "[]"));
    LogCapture log;
    CheckForUpdate(state, settings);
    // The fallback did answer, so no line says that both addresses failed. Its 0.9.0 is not
    // published either, because the release list that has to supply the download is empty.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{Failed(servers.Https(kChannel), "the server answered 500"),
                                                     "Corvanta is up to date."}));
    EXPECT_EQ(GetUpdateStatus(state).version, "");
}

TEST_F(UpdateCheck, AnAnswerFromAServerWithoutATrustedCertificateCountsAsFailed)
{
    servers.Set(kChannel, Reply(200, ChannelAnswer("0.9.0", "https://downloads.test/setup", kDigest)));
    servers.Set(kUpdateFallback, Reply(200, ChannelAnswer("0.9.0", "https://downloads.test/setup", kDigest)));
    // This setting does not belong to the fixture and would outlast the test. It is put back
    // before the ASSERT below, which could leave the test early.
    platform::SetHttpCertificateAuthorities("");
    LogCapture log;
    // The release list is fetched over HTTPS too and fails as well. Called directly, the check
    // throws that last failure instead of logging it, which leaves three lines: one for each
    // channel address and the one that names the next source.
    EXPECT_THROW(CheckForUpdate(state, servers.Settings()), std::runtime_error);
    platform::SetHttpCertificateAuthorities(testing_support::LocalHttpsFront::CertificateFile());
    std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    // Only the start of the line and the word certificate are compared; the rest of the wording is
    // left open.
    EXPECT_EQ(lines[0].rfind("Channel update check failed (Could not download " + servers.Https(kChannel), 0), 0u);
    EXPECT_NE(lines[0].find("certificate"), std::string::npos) << lines[0];
    EXPECT_EQ(GetUpdateStatus(state).version, "");
}

TEST_F(UpdateCheck, OnlyAnHttpsReleasePageIsPublished)
{
    // A page that is missing, or has any scheme here other than https, is replaced by the /app/
    // address.
    const struct {
        std::string page;
        std::string published;
    } cases[] = {
        {"", servers.Https("/app/")},
        {"http://corvanta.test/page", servers.Https("/app/")},
        {"javascript:alert(1)", servers.Https("/app/")},
        {"https://corvanta.test/page", "https://corvanta.test/page"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.page);
        servers.Set(kChannel, Reply(200, ChannelAnswer("0.9.0", "https://downloads.test/setup", kDigest, test.page)));
        Check();
        EXPECT_EQ(GetUpdateStatus(state).page, test.published);
    }
}

TEST_F(UpdateCheck, RemovesLeftoverDownloadsUnlessAnInstallRuns)
{
    servers.Set(kChannel, Reply(200, ChannelAnswer("0.7.0", "", "")));
    const std::filesystem::path leftover = UpdateDownloadFolder() / "Corvanta-Setup";
    testing_support::WriteFile(leftover, "old");
    // With status 1 the check must leave the download folder alone, because the install may still
    // need the file. With 0 the same check clears it.
    state.status = 1;
    Check();
    EXPECT_TRUE(std::filesystem::exists(leftover));
    state.status = 0;
    Check();
    // The whole folder goes, not just the file in it.
    EXPECT_FALSE(std::filesystem::exists(leftover.parent_path()));
}

TEST_F(UpdateCheck, AReleaseListThatCannotBeFetchedEndsTheCheckOnItsThread)
{
    // This succeeds but names no version, so the check goes on to the release list.
    servers.Set(kChannel, Reply(200, "{}"));
    servers.Set(kReleases, Reply(503, "busy"));
    LogCapture log;
    // The check runs on a thread of its own here, so the test waits for the log line instead of
    // reading the log at once.
    StartUpdateCheck(state, servers.Settings());
    EXPECT_TRUE(log.WaitFor("Could not check for updates: Could not download " + servers.Https(kReleases) +
                            ": the server answered 503."));
    EXPECT_EQ(GetUpdateStatus(state).version, "");
}

TEST_F(UpdateCheck, ACheckWhoseThreadCannotStartIsOnlyLogged)
{
    LogCapture log;
    {
        // Thread starts fail only inside this block, so the checks after it run under normal
        // conditions.
        online_test::ThreadStartsFail failing;
        StartUpdateCheck(state, servers.Settings());
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("Could not check for updates: ", 0), 0u);
}

}  // namespace
