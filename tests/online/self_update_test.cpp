/*
 * Runs the self-update from an offered version to the started setup program, with local servers in
 * place of the real ones. A test fills the shared UpdateState through Offer, StartUpdateInstall
 * works on it from a thread, and the test polls GetInstallProgress until the status settles. The
 * setup programs are test binaries that leave a record of their run in the download folder, so the
 * tests can tell a started program from one that was refused. The last tests call the signature
 * check and the command line builder directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "online/online_servers.hpp"
#include "online/online_test_support.hpp"
#include "online/publisher_signature.hpp"
#include "online/self_update.hpp"
#include "platform/files/known_folders.hpp"
#include "platform/sha256.hpp"
#include "support/scoped_variable.hpp"

namespace {

using online_test::LogCapture;
using testing_support::ReadAll;
using testing_support::Reply;

// The beta binary carries version 0.9.0-beta.1, so offers meant to succeed must name exactly that
// version.
const std::string kBetaSetup = CORVANTA_BINARY_DIR "/corvanta_test_setup_beta";
const std::string kReleaseSetup = CORVANTA_BINARY_DIR "/corvanta_test_setup_release";
const std::string kDownloadBase = "/corvanta/corvanta/releases/download/v0.9.0-beta.1/";

std::string Sha256Of(const std::string& bytes)
{
    platform::Sha256 hash;
    platform::Sha256Digest digest;
    hash.Update(bytes.data(), bytes.size());
    hash.Finish(digest);
    return platform::Sha256DigestHex(digest);
}

// Only text that ends in a newline counts as a line: "a\nb" gives just "a". A record cut off in
// its last line therefore shows up as a missing entry.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

class SelfUpdate : public testing::Test {
protected:
    void SetUp() override
    {
        settings.installFolder = online_test::FreshFolder("install");
        // A record or setup program left by an earlier test would make the checks for an unrun
        // program fail.
        std::filesystem::remove_all(UpdateDownloadFolder());
    }

    // A published update from the channel whose setup program is the given file.
    void OfferFromChannel(const std::string& version, const std::string& setupBytes, const std::string& sha256)
    {
        servers.Set("/setup", Reply(200, setupBytes));
        Offer(version, version, servers.Https("/setup"), sha256);
    }

    // The fields are written under the state's lock, as an install thread may use the same state.
    // An empty url and sha256 make the install go to the code host by the tag instead.
    void Offer(const std::string& version, const std::string& tag, const std::string& url, const std::string& sha256)
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.version = version;
        state.canInstall = true;
        state.tag = tag;
        state.url = url;
        state.sha256 = sha256;
    }

    // Starts the install and waits until it has ended.
    InstallProgress Install()
    {
        // The wait ends at 0 (idle) or 3 (failed); 1 and 2 mean an install is running. When a test
        // installs twice, StartUpdateInstall must have replaced the earlier 3 before it returns,
        // or the wait would end on the old result.
        StartUpdateInstall(state, settings);
        EXPECT_TRUE(online_test::WaitUntil([&] {
            int32_t status = GetInstallProgress(state).status;
            return status == 0 || status == 3;
        }));
        return GetInstallProgress(state);
    }

    // The path is worked out at each call because the download folder follows the environment,
    // which one test changes for a while.
    std::filesystem::path RunRecord() const { return UpdateDownloadFolder() / "setup-run.txt"; }

    // The test binaries end without installing anything, so this message is the sign that every
    // check passed and the program was started.
    std::string SetupEnded() const
    {
        return "Setup could not install the update. Corvanta-Setup.log in " +
               (platform::UserStateFolder() / "Corvanta").string() + " says why.";
    }

    // The order of these members matters: settings is initialised from servers, which must already
    // be listening.
    online_test::OnlineServers servers;
    OnlineSettings settings = servers.Settings();
    UpdateState state;
    const std::string beta = ReadAll(kBetaSetup);
};

TEST_F(SelfUpdate, StartsTheCheckedSetupProgramSilentlyForThisInstallation)
{
    OfferFromChannel("0.9.0-beta.1", beta, Sha256Of(beta));
    LogCapture log;
    InstallProgress progress = Install();

    // The setup program ended while this program still runs, so it did not install.
    EXPECT_EQ(progress.status, 3);
    EXPECT_EQ(progress.message, SetupEnded());
    const std::filesystem::path folder = UpdateDownloadFolder();
    const std::string setup = (folder / "Corvanta-Setup").string();
    const std::string install = settings.installFolder.string();
    // The arguments arrive without the quotes that the log shows. "--portable" is there because
    // the fresh install folder holds no Corvanta-Setup, and the record's last line is the download
    // folder, not an argument.
    EXPECT_EQ(LinesOf(ReadAll(RunRecord())),
              (std::vector<std::string>{setup, "--silent", "--launch", "--components", "host", "--dir", install,
                                        "--portable", folder.string()}));
    // The whole log is compared, so an additional line from the update also fails the test.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "Downloading " + servers.Https("/setup"),
                  "Starting \"" + setup + "\" --silent --launch --components host --dir \"" + install + "\" --portable",
                  "Could not install Corvanta 0.9.0-beta.1: " + SetupEnded()}));
    struct stat status{};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    // Only the user may enter or change the folder from which the program is run.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(SelfUpdate, ASetupProgramWithAnotherDigestIsRemovedUnrun)
{
    // This digest has the right form but is not that of the file, so the download completes and
    // the comparison refuses it.
    OfferFromChannel("0.9.0-beta.1", beta, std::string(64, '0'));
    InstallProgress progress = Install();
    EXPECT_EQ(progress.status, 3);
    EXPECT_EQ(progress.message, "The download from " + servers.Https("/setup") + " does not match its checksum.");
    // The file is gone but the folder stays; is_empty throws if the folder does not exist.
    EXPECT_TRUE(std::filesystem::is_empty(UpdateDownloadFolder()));
}

// A cache folder that others could change is passed over: the setup program is downloaded,
// checked and run only in the user's own cache folder, and nothing is made in the open one.
TEST_F(SelfUpdate, ACacheFolderOthersCanChangeIsPassedOver)
{
    const std::filesystem::path open = online_test::FreshFolder("open-cache");
    // The mode is set explicitly because the umask usually takes the write permission of others
    // away when a folder is made.
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    const std::filesystem::path home = online_test::FreshFolder("home");
    OfferFromChannel("0.9.0-beta.1", beta, Sha256Of(beta));
    {
        // XDG_CACHE_HOME names the open folder, so the choice falls to .cache below HOME. Both
        // variables must stay set until the record is read, as RunRecord asks for the folder
        // again.
        testing_support::ScopedVariable cache{"XDG_CACHE_HOME", open.string()};
        testing_support::ScopedVariable homeVariable{"HOME", home.string()};
        const std::filesystem::path folder = home / ".cache" / "Corvanta-Update";
        ASSERT_EQ(UpdateDownloadFolder(), folder);
        EXPECT_EQ(Install().message, SetupEnded());
        const std::vector<std::string> run = LinesOf(ReadAll(RunRecord()));
        ASSERT_FALSE(run.empty());
        EXPECT_EQ(run[0], (folder / "Corvanta-Setup").string());
        struct stat status{};
        ASSERT_EQ(stat(folder.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
    EXPECT_TRUE(std::filesystem::is_empty(open));
}

TEST_F(SelfUpdate, OnlyTheOfferedVersionOfCorvantaIsRun)
{
    // Each digest matches its bytes, so the refusal comes from the version note and not from the
    // checksum. The rows cover another beta, the release of the same number, a file without a note
    // and a note of another product. In the last, the literal is split after \x7f because the C
    // that follows would be read as a further hex digit.
    const struct {
        std::string offered;
        std::string bytes;
    } cases[] = {
        {"0.9.0-beta.2", beta},
        {"0.9.0", beta},
        {"0.9.0-beta.1", "#!/bin/sh\necho not a setup program\n"},
        {"0.9.0-beta.1", "\x7f" "Corvanta-Version-Note/1\nProductName=Other\nProductVersion=0.9.0-beta.1\n"
                         + std::string(1, '\0')},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.offered);
        OfferFromChannel(test.offered, test.bytes, Sha256Of(test.bytes));
        InstallProgress progress = Install();
        EXPECT_EQ(progress.status, 3);
        EXPECT_EQ(progress.message, "The downloaded Setup is not Corvanta " + test.offered + ", so it was not run.");
        EXPECT_FALSE(std::filesystem::exists(RunRecord()));
    }
}

// Files carry no publisher signature here, so only a beta may be installed unsigned.
TEST_F(SelfUpdate, AnUnsignedReleaseIsNotRun)
{
    const std::string release = ReadAll(kReleaseSetup);
    // With a matching digest and the offered number 0.9.0, the missing signature is what stops
    // this file.
    OfferFromChannel("0.9.0", release, Sha256Of(release));
    InstallProgress progress = Install();
    EXPECT_EQ(progress.status, 3);
    EXPECT_EQ(progress.message, "The downloaded Setup is not signed, as a version's is, so it was not run.");
    EXPECT_FALSE(std::filesystem::exists(RunRecord()));
}

// The server holds the rest of the file back until the download is cancelled, so the download is
// under way whenever the test looks, however late it gets to look.
TEST_F(SelfUpdate, ACancelDuringTheDownloadReturnsToIdle)
{
    testing_support::HttpReply stalled = Reply(200, beta);
    // Half of the file arrives, enough for progress to rise above 0, and the rest cannot complete
    // the download before the cancel.
    stalled.holdAfter = beta.size() / 2;
    servers.Set("/setup", stalled);
    Offer("0.9.0-beta.1", "0.9.0-beta.1", servers.Https("/setup"), Sha256Of(beta));
    LogCapture log;
    // The second round shows that a cancelled install leaves the state ready for another start.
    for (int round = 0; round < 2; ++round) {
        StartUpdateInstall(state, settings);
        ASSERT_TRUE(online_test::WaitUntil([&] { return GetInstallProgress(state).progress > 0.0f; }));
        EXPECT_EQ(GetInstallProgress(state).status, 1);
        CancelUpdateInstall(state);
        ASSERT_TRUE(online_test::WaitUntil([&] { return GetInstallProgress(state).status == 0; }));
        EXPECT_EQ(GetInstallProgress(state).message, "");
    }
    // Just the two download lines are expected: a cancel is not logged as a failure.
    EXPECT_EQ(log.Lines(), std::vector<std::string>(2, "Downloading " + servers.Https("/setup")));
}

TEST_F(SelfUpdate, AReleaseFromTheCodeHostIsCheckedAgainstItsChecksumList)
{
    servers.Set(kDownloadBase + "Corvanta-Setup-0.9.0-beta.1", Reply(200, beta));
    // Without an address or digest, the names of the setup program and its checksum list come from
    // the tag.
    Offer("0.9.0-beta.1", "v0.9.0-beta.1", "", "");

    // The digest is right but listed for beta.2, so the lookup for beta.1 finds nothing and the
    // setup program is never requested.
    servers.Set(kDownloadBase + "SHA256SUMS.txt", Reply(200, Sha256Of(beta) + "  Corvanta-Setup-0.9.0-beta.2\n"));
    InstallProgress progress = Install();
    EXPECT_EQ(progress.status, 3);
    EXPECT_EQ(progress.message, "The release does not list the SHA-256 of its Setup, so it was not downloaded.");

    servers.Set(kDownloadBase + "SHA256SUMS.txt", Reply(200, Sha256Of(beta) + " *Corvanta-Setup-0.9.0-beta.1\n"));
    progress = Install();
    EXPECT_EQ(progress.message, SetupEnded());
    std::vector<std::string> run = LinesOf(ReadAll(RunRecord()));
    ASSERT_FALSE(run.empty());
    // A setup program from the code host keeps its asset name, while one from the channel is saved
    // as plain Corvanta-Setup.
    EXPECT_EQ(run[0], (UpdateDownloadFolder() / "Corvanta-Setup-0.9.0-beta.1").string());
}

TEST_F(SelfUpdate, NothingStartsWithoutAnInstallableUpdateOrWhileOneRuns)
{
    // Nothing has been offered yet, so the start must leave the status at 0.
    StartUpdateInstall(state, settings);
    EXPECT_EQ(GetInstallProgress(state).status, 0);
    Offer("0.9.0-beta.1", "0.9.0-beta.1", servers.Https("/setup"), Sha256Of(beta));
    for (int32_t running : {1, 2}) {
        // The status is set by hand, without a thread behind it, so a start that ignored it would
        // show as a changed status or a request to the server.
        state.status = running;
        StartUpdateInstall(state, settings);
        EXPECT_EQ(GetInstallProgress(state).status, running);
    }
    EXPECT_EQ(servers.Count("/setup"), 0);
}

TEST_F(SelfUpdate, AnInstallWhoseThreadCannotStartEndsAsFailed)
{
    OfferFromChannel("0.9.0-beta.1", beta, Sha256Of(beta));
    {
        // The inner block limits the failure to this one start; the second install below needs its
        // thread.
        online_test::ThreadStartsFail failing;
        StartUpdateInstall(state, settings);
    }
    // No wait is needed, since without a thread the failure must be recorded before
    // StartUpdateInstall returns.
    InstallProgress progress = GetInstallProgress(state);
    EXPECT_EQ(progress.status, 3);
    // Only the beginning is compared, because the rest is the system's own wording.
    EXPECT_EQ(progress.message.rfind("Could not start the update: ", 0), 0u) << progress.message;
    // Not stuck as running: the user can try again.
    EXPECT_EQ(Install().message, SetupEnded());
}

// No file is signed here, so a file passes only where unsigned ones are allowed.
TEST(PublisherSignature, UnsignedFilesPassOnlyWhereAllowed)
{
    EXPECT_EQ(SignerSubject(kBetaSetup), "");
    // The result is the reason for refusal, and an empty string means the file passes.
    EXPECT_EQ(VerifyPublisherSignature(kBetaSetup, false), "is not signed, as the files of a version are");
    EXPECT_EQ(VerifyPublisherSignature(kBetaSetup, true), "");
}

TEST(SetupCommand, QuotesPathsAndMarksPortableCopies)
{
    const std::filesystem::path installed = online_test::FreshFolder("installed");
    // An empty file is enough: the presence of Corvanta-Setup in the folder marks it as installed
    // rather than portable.
    testing_support::WriteFile(installed / "Corvanta-Setup", "");
    SetupCommand command = SetupCommandLine("/tmp/a b/Corvanta-Setup", installed);
    EXPECT_EQ(command.text, "\"/tmp/a b/Corvanta-Setup\" --silent --launch --components host --dir \"" +
                                installed.string() + "\"");
    // The arguments keep the bare path; quotes belong only to the text form.
    EXPECT_EQ(command.arguments.back(), installed.string());

    const std::filesystem::path portable = online_test::FreshFolder("portable");
    EXPECT_EQ(SetupCommandLine("/s", portable).arguments.back(), "--portable");

    EXPECT_EQ(QuoteArgument("C:\\a b\\"), "\"C:\\a b\\\\\"");
    EXPECT_EQ(QuoteArgument("x\\\\"), "\"x\\\\\\\\\"");
    EXPECT_EQ(QuoteArgument("\\"), "\"\\\\\"");
    EXPECT_EQ(QuoteArgument("a\\b"), "\"a\\b\"");
}

}  // namespace
