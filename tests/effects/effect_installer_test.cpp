/*
 * Runs the effect installer from start to end against a local HTTP server and checks the files on
 * disk, the reported status and the log. SetUp fills files_ with the lists, archives and presets
 * the server answers with and points the install sources at it. A test changes those entries
 * first, then starts an installer and polls its status until the run is over. TMPDIR and the
 * install sources apply to the whole process, so TearDown resets both. The last test checks the
 * checksum function on its own.
 */
#include "core/log.hpp"
#include "effects/effect_installer.hpp"
#include "platform/files/file_lock.hpp"
#include "support/local_http_server.hpp"
#include "support/test_files.hpp"
#include "support/zip_builder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

using testing_support::BuildZip;
using testing_support::HttpReply;
using testing_support::LocalHttpServer;
using testing_support::ReadAll;
using testing_support::Reply;
using testing_support::WriteFile;

namespace {

namespace fs = std::filesystem;

const std::string kPreset = "[Effect.fx]\nStrength=1\n";

// Turns a digest into capitals, so that the tests show that checksums match whatever their case.
// The cast to unsigned char is needed because toupper is undefined for negative values.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class EffectInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(root_);
        fs::create_directories(root_ / "tmp");
        // Sends temporary folders below root_, where DownloadFoldersLeft can see one that a run
        // did not remove. root_ itself was computed when the fixture was constructed, before this
        // line, so it does not lie inside its own tmp folder.
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        // Started before the lists are written, because their download addresses come from its
        // Url.
        server_ = std::make_unique<LocalHttpServer>([this](const std::string& path) { return Answer(path); });
        // Denied.fx is in both folders: the deny list keeps it out of the shaders, while the copy
        // among the textures is installed. tool.dll stands for a file that does not belong in an
        // effect folder.
        files_["/good.zip"] = BuildZip({{"Pack/Shaders/a.fx", "a"},
                                        {"Pack/Shaders/Denied.fx", "d"},
                                        {"Pack/Shaders/tool.dll", "t"},
                                        {"Pack/Textures/t.png", "p"},
                                        {"Pack/Textures/Denied.fx", "kept"}});
        // The entry's path climbs two folders up, out of wherever the archive is unpacked.
        files_["/escaping.zip"] = BuildZip({{"../../evil.fx", "x"}});
        // One package that installs and two that fail in different ways: an archive that leaves
        // its folder, and an address with no entry in files_, which answers 404. The deny list
        // says denied.fx while the archive holds Denied.fx, so the match has to ignore case.
        files_["/list.ini"] = "[good]\nPackageName=Good Effects\nDownloadUrl=" + server_->Url("/good.zip") +
                              "\nInstallPath=lumivane-shaders\\Shaders\\Good\n"
                              "TextureInstallPath=lumivane-shaders\\Textures\\Good\nDenyEffectFiles=denied.fx\n"
                              "[Escaping]\nDownloadUrl=" + server_->Url("/escaping.zip") +
                              "\nInstallPath=lumivane-shaders\\Shaders\n"
                              "[Missing]\nDownloadUrl=" + server_->Url("/missing.zip") + "\nInstallPath=lumivane-shaders\\Shaders\n";
        files_["/presets/One.ini"] = kPreset;
        SetPresetList("[One.ini]\nsha256=" + Upper(Sha256Hex(kPreset)) + "\n");
        SetInstallSources({server_->Url("/list.ini"), server_->Url("/presets"), false});
    }

    void TearDown() override
    {
        // The server's handler reads this fixture, so the server goes first, before anything it
        // could still be answering from.
        server_.reset();
        unsetenv("TMPDIR");
        fs::remove_all(root_);
        SetInstallSources(DefaultInstallSources());
    }

    void SetPresetList(const std::string& text) { files_["/presets/downloads.ini"] = text; }

    // As a web server reads the path: "%" and two hexadecimal digits stand for that byte.
    static std::string Decoded(const std::string& path)
    {
        std::string bytes;
        for (size_t i = 0; i < path.size(); ++i) {
            // Both digits must be there: "%20" becomes the byte 0x20, while a "%" at the end of
            // the path is copied as it is.
            if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
                bytes += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                bytes += path[i];
            }
        }
        return bytes;
    }

    // Looks the decoded path up in files_, so entries are stored under plain names even when the
    // request arrives percent-encoded. A path without an entry answers 404.
    HttpReply Answer(const std::string& raw)
    {
        const std::string path = Decoded(raw);
        if (path == "/slow.zip") {
            // 1 MiB in chunks of 1024 bytes with 20 ms between them takes about 20 seconds, which
            // leaves a test ample time to cancel in the middle.
            HttpReply reply = Reply(200, std::string(1 << 20, 'z'));
            reply.chunkSize = 1024;
            reply.chunkDelay = std::chrono::milliseconds(20);
            return reply;
        }
        auto found = files_.find(path);
        return found == files_.end() ? Reply(404, "") : Reply(200, found->second);
    }

    // Depends on running being true by the time Start returns; otherwise the loop would end at
    // once and hand back the status from before the run.
    InstallerStatus RunToEnd(EffectInstaller& installer)
    {
        installer.Start();
        while (installer.Status().running)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return installer.Status();
    }

    // SetUp creates the folder empty, so anything in it after a run is a download folder that was
    // not removed.
    bool DownloadFoldersLeft() const { return !fs::is_empty(root_ / "tmp"); }

    // The recent messages' texts that begin with the prefix, in order.
    static std::vector<std::string> RecentStartingWith(const std::string& prefix)
    {
        std::vector<std::string> texts;
        for (const LogEntry& entry : RecentMessages())
            if (entry.text.rfind(prefix, 0) == 0) texts.push_back(entry.text);
        return texts;
    }

    // The process id keeps test processes that run at the same time out of each other's folders.
    const fs::path root_ = fs::temp_directory_path() / ("corvanta-installer-" + std::to_string(getpid()));
    const fs::path data_ = root_ / "data";
    const fs::path presets_ = data_ / "presets";
    std::map<std::string, std::string> files_;
    std::unique_ptr<LocalHttpServer> server_;
};

TEST_F(EffectInstallerTest, InstallsGoodPackagesSkipsBadOnesAndAddsPresets)
{
    // The list names this preset too, but a file that is already there stays as it is and is not
    // reported as skipped.
    WriteFile(presets_ / "One.ini", "the user's own");
    // The extension and the checksum's key are in capitals here, and both must be accepted.
    files_["/presets/Two.INI"] = "two";
    SetPresetList("[One.ini]\nsha256=" + Upper(Sha256Hex(kPreset)) + "\n[Two.INI]\nSHA256=" + Sha256Hex("two") + "\n");
    EffectInstaller installer({data_, presets_});
    EXPECT_FALSE(installer.TakeInstalledFlag());
    ClearRecentMessages();
    // Capturing starts before the run and ends after it, so the log holds every step that the run
    // wrote to stderr.
    testing::internal::CaptureStderr();
    InstallerStatus status = RunToEnd(installer);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(status.finished);
    EXPECT_EQ(status.error, "");
    EXPECT_EQ(status.message, "Effects and presets are installed, with some packages skipped.");
    // Each step as the console mode shows it, without a space left over where the detail is empty.
    for (const char* step : {"Downloading the list of effects\n", "Downloading effects - 1 of 3: Good Effects\n",
                             "Downloading presets\n", "Effects and presets are installed, with some packages skipped.\n"})
        EXPECT_NE(log.find(std::string("] Installing effects: ") + step), std::string::npos) << step << log;
    EXPECT_EQ(log.find("Setup"), std::string::npos) << log;
    EXPECT_EQ(status.detail, "");
    EXPECT_EQ(status.progress, 1.0f);
    // Packages appear in the order of the list. These two sections give no PackageName, so the
    // section name stands in for it, unlike [good], which the log shows as "Good Effects".
    EXPECT_EQ(status.skipped,
              (std::vector<std::string>{"Escaping: Escaping contains a file outside its own folder.",
                                        "Missing: Could not download " + server_->Url("/missing.zip") +
                                            ": the server answered 404."}));
    // The log says why; the Messages page leaves it to the installer's card, which lists them.
    EXPECT_NE(log.find("The effect package Escaping was not installed: Escaping contains a file outside its own "
                       "folder.\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(RecentStartingWith("The effect package").empty());
    EXPECT_TRUE(status.skippedPresets.empty());
    EXPECT_EQ(status.presetsError, "");
    fs::path shaders = data_ / "lumivane-shaders" / "Shaders" / "Good";
    fs::path textures = data_ / "lumivane-shaders" / "Textures" / "Good";
    EXPECT_EQ(ReadAll(shaders / "a.fx"), "a");
    EXPECT_FALSE(fs::exists(shaders / "Denied.fx"));
    EXPECT_FALSE(fs::exists(shaders / "tool.dll"));
    EXPECT_EQ(ReadAll(textures / "t.png"), "p");
    EXPECT_EQ(ReadAll(textures / "Denied.fx"), "kept");
    // Two folders above a folder directly in tmp is root_, so this is where the entry would land
    // if its path were followed while unpacking there.
    EXPECT_FALSE(fs::exists(root_ / "evil.fx"));
    EXPECT_EQ(ReadAll(presets_ / "One.ini"), "the user's own");
    EXPECT_EQ(ReadAll(presets_ / "Two.INI"), "two");
    EXPECT_FALSE(DownloadFoldersLeft());
    // Taking the flag clears it, so one run is reported once.
    EXPECT_TRUE(installer.TakeInstalledFlag());
    EXPECT_FALSE(installer.TakeInstalledFlag());
}

// Links planted in the data folder's install folders never carry downloaded bytes outside.
TEST_F(EffectInstallerTest, LinksInTheInstallFoldersAreNeverWrittenThrough)
{
    const fs::path outside = root_ / "outside";
    // toFolder makes the link point at the outside folder instead of the file in it. staysLink is
    // what the installer should leave: a taken preset name is kept as the user's own, an effect
    // file is replaced, so the link turns into a regular file, and a linked folder stays a link
    // with nothing written into it.
    const struct {
        const char* what;
        fs::path link;
        bool toFolder;
        bool staysLink;
    } cases[] = {
        {"at a preset's name", presets_ / "One.ini", false, true},
        {"at an effect's name", data_ / "lumivane-shaders" / "Shaders" / "Good" / "a.fx", false, false},
        {"as the package's folder", data_ / "lumivane-shaders" / "Shaders" / "Good", true, true},
        {"as a texture folder", data_ / "lumivane-shaders" / "Textures" / "Good", true, true},
    };
    for (const auto& c : cases) {
        // Each case needs an empty data folder, because the files that the previous one installed
        // would occupy the names to be linked.
        fs::remove_all(data_);
        fs::remove_all(outside);
        WriteFile(outside / "victim", "precious");
        // Only the parent is created, since making a link fails when something already has its
        // name.
        fs::create_directories(c.link.parent_path());
        fs::create_symlink(c.toFolder ? outside : outside / "victim", c.link);
        EffectInstaller installer({data_, presets_});
        const InstallerStatus status = RunToEnd(installer);
        EXPECT_EQ(status.error, "") << c.what;
        EXPECT_EQ(fs::is_symlink(c.link), c.staysLink) << c.what;
        EXPECT_EQ(ReadAll(outside / "victim"), "precious") << c.what;
        // The count is 1 for the victim itself; a file written beside it through a linked folder
        // would raise it.
        EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1) << c.what;
    }
}

TEST_F(EffectInstallerTest, RunFailuresGiveTheirSentences)
{
    SetPresetList("");
    // A file with nothing but a comment downloads without trouble yet names no package, so the
    // whole run fails rather than skipping something.
    files_["/list.ini"] = "; nothing\n";
    EffectInstaller installer({data_, presets_});
    ClearRecentMessages();
    testing::internal::CaptureStderr();
    InstallerStatus status = RunToEnd(installer);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status.error, "The list of effects is empty.");
    // The log has the line; the Messages page has only the card that says it.
    EXPECT_NE(log.find("Installing effects failed: The list of effects is empty.\n"), std::string::npos) << log;
    EXPECT_TRUE(RecentStartingWith("Installing effects failed").empty());
    EXPECT_TRUE(status.finished);
    // A failed run is finished too, and its progress below 1 sets it apart from a completed one.
    EXPECT_LT(status.progress, 1.0f);
    EXPECT_FALSE(fs::exists(presets_ / "One.ini"));
    EXPECT_FALSE(DownloadFoldersLeft());
    // The flag is raised after a failed run as well, not only after a successful one.
    EXPECT_TRUE(installer.TakeInstalledFlag());
}

// Every name in the preset list is one file's name: it reaches the server as one path segment,
// whatever it holds, and lands under that name; a name that cannot be a file's is refused with its
// reason, and no preset that fails keeps the others out.
TEST_F(EffectInstallerTest, PresetNamesAreNamesNotPiecesOfAnAddress)
{
    // Holds only the package that installs, so that the skipped packages stay empty and the
    // closing message speaks of presets alone.
    files_["/list.ini"] = "[good]\nDownloadUrl=" + server_->Url("/good.zip") +
                          "\nInstallPath=lumivane-shaders\\Shaders\nTextureInstallPath=lumivane-shaders\\Textures\n";
    // Unescaped, "#" would cut the address short and "?" would begin a query. A literal "%"
    // becomes %25, and "ü" is sent as its two UTF-8 bytes, C3 BC.
    const struct {
        std::string name;
        std::string requested;  // as the server is asked for it
    } installed[] = {
        {"Blue Stripes.ini", "/presets/Blue%20Stripes.ini"},
        {"No #1?.ini", "/presets/No%20%231%3F.ini"},
        {"Grün ünd 100%.ini", "/presets/Gr%C3%BCn%20%C3%BCnd%20100%25.ini"},
        {"Plain.ini", "/presets/Plain.ini"},
    };
    // The unusable names carry the checksum "00", which no digest equals, so getting the name's
    // reason shows that the name is judged first. In the reported item a backslash is doubled and
    // a tab is written as \t. The last three names are usable and fail on a missing checksum, a
    // wrong one and a missing file.
    const struct {
        std::string name;
        std::string checksum;
        std::string item;  // as status.skippedPresets lists it
    } refused[] = {
        {"sub/a.ini", "00", "sub/a.ini: A preset's name cannot hold \"/\"."},
        {"..", "00", "..: A preset's name must end in \".ini\"."},
        {"sub\\a.ini", "00", "sub\\\\a.ini: A preset's name cannot hold \"\\\"."},
        {"C:a.ini", "00", "C:a.ini: A preset's name cannot hold \":\"."},
        {"Tab\there.ini", "00", "Tab\\there.ini: A preset's name cannot hold a control character."},
        {"a.txt", "00", "a.txt: A preset's name must end in \".ini\"."},
        {"NoSum.ini", "", "NoSum.ini: The preset list gives no sha256 checksum for it."},
        {"Wrong.ini", std::string(64, 'a'), "Wrong.ini: The preset Wrong.ini did not match its checksum."},
        {"Gone.ini", std::string(64, 'b'),
         "Gone.ini: Could not download " + server_->Url("/presets/Gone.ini") + ": the server answered 404."},
    };
    std::string list;
    for (const auto& preset : installed) {
        // Each preset contains its own name, so a file saved under another preset's name would
        // show.
        files_["/presets/" + preset.name] = "[" + preset.name + "]\n";
        list += "[" + preset.name + "]\nsha256=" + Sha256Hex(files_["/presets/" + preset.name]) + "\n";
    }
    files_["/presets/Wrong.ini"] = "wrong";
    for (const auto& preset : refused)
        list += "[" + preset.name + "]\n" + (preset.checksum.empty() ? "" : "sha256=" + preset.checksum + "\n");
    SetPresetList(list);
    EffectInstaller installer({data_, presets_});
    ClearRecentMessages();
    testing::internal::CaptureStderr();
    const InstallerStatus status = RunToEnd(installer);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(status.error, "");
    EXPECT_EQ(status.message, "Effects and presets are installed, with some presets skipped.");
    EXPECT_EQ(status.progress, 1.0f);
    EXPECT_TRUE(status.skipped.empty());
    EXPECT_EQ(status.presetsError, "");
    EXPECT_EQ(ReadAll(data_ / "lumivane-shaders" / "Shaders" / "a.fx"), "a");
    // The paths as they were sent, before Answer decodes them; this is where the escaping can be
    // seen.
    std::vector<std::string> requested;
    for (const testing_support::HttpRequestSeen& request : server_->Requests()) requested.push_back(request.path);
    for (const auto& preset : installed) {
        EXPECT_EQ(ReadAll(presets_ / preset.name), "[" + preset.name + "]\n") << preset.name;
        // Exactly one request for each: neither left out nor asked for again under another
        // spelling.
        EXPECT_EQ(std::count(requested.begin(), requested.end(), preset.requested), 1) << preset.requested;
    }
    std::vector<std::string> items;
    for (const auto& preset : refused) items.push_back(preset.item);
    // Compares the order too: refused presets are reported in the order of the list.
    EXPECT_EQ(status.skippedPresets, items);
    EXPECT_NE(log.find("The preset Wrong.ini was not installed: The preset Wrong.ini did not match its checksum.\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(RecentMessages().empty());
    // Only the presets that arrived are in the presets folder, and nothing outside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(presets_), fs::directory_iterator()), 4);
    EXPECT_FALSE(DownloadFoldersLeft());
}

// A preset list that cannot be had costs the presets, never the effects that arrived.
TEST_F(EffectInstallerTest, WithoutItsListThePresetsFailAndTheEffectsStayInstalled)
{
    files_.erase("/presets/downloads.ini");
    EffectInstaller installer({data_, presets_});
    ClearRecentMessages();
    const InstallerStatus status = RunToEnd(installer);
    EXPECT_EQ(status.error, "");
    EXPECT_EQ(status.message, "Effects are installed, with some packages skipped, but the presets are not.");
    EXPECT_EQ(status.presetsError,
              "Could not download " + server_->Url("/presets/downloads.ini") + ": the server answered 404.");
    EXPECT_TRUE(status.skippedPresets.empty());
    // The two bad packages of the list from SetUp, which are skipped whatever happens to the
    // presets.
    EXPECT_EQ(status.skipped.size(), 2u);
    EXPECT_EQ(status.progress, 1.0f);
    EXPECT_EQ(ReadAll(data_ / "lumivane-shaders" / "Shaders" / "Good" / "a.fx"), "a");
    EXPECT_FALSE(fs::exists(presets_ / "One.ini"));
    EXPECT_TRUE(RecentMessages().empty());
}

TEST_F(EffectInstallerTest, RefusesToRunBesideAnotherInstall)
{
    fs::create_directories(data_);
    // Holds the lock file that an installer on the same data folder needs, standing in for a
    // second running program.
    platform::FileLock other = platform::AcquireFileLock(data_ / "setup.lock");
    ASSERT_GE(other.descriptor, 0);
    EffectInstaller installer({data_, presets_});
    EXPECT_EQ(RunToEnd(installer).error, "Another Corvanta is installing effects. Try again when it has finished.");
    // The lock is tried before any download, so the refused run sends no request at all.
    EXPECT_TRUE(server_->Requests().empty());

    platform::ReleaseFileLock(other);
    // The same installer can be started again after a failed run, and the old error is gone.
    EXPECT_EQ(RunToEnd(installer).error, "");
}

TEST_F(EffectInstallerTest, CancelEndsTheRunAndKeepsTheSkippedListClean)
{
    files_["/list.ini"] = "[Slow]\nDownloadUrl=" + server_->Url("/slow.zip") + "\nInstallPath=lumivane-shaders\\Shaders\n";
    EffectInstaller installer({data_, presets_});
    ClearRecentMessages();
    installer.Start();
    // The detail is filled once the package's turn has come, so the cancel below strikes during
    // the slow download and not before it.
    while (installer.Status().detail.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    installer.Start();  // ignored while running
    EXPECT_TRUE(installer.Status().running);
    installer.CancelAndWait();
    // Read after CancelAndWait, which returns when the run has ended, so these values no longer
    // change.
    InstallerStatus status = installer.Status();
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.error, "Cancelled.");
    // The package that was interrupted is not blamed for the cancel.
    EXPECT_TRUE(status.skipped.empty());
    EXPECT_EQ(status.detail, "1 of 1: Slow");
    EXPECT_TRUE(RecentStartingWith("Installing effects failed").empty());
    EXPECT_FALSE(DownloadFoldersLeft());
    EXPECT_TRUE(installer.TakeInstalledFlag());
}

TEST_F(EffectInstallerTest, LocalListsOnlyFromTheCommandLine)
{
    fs::path list = root_ / "EffectPackages.ini";
    // The same list that the server offers, so only the way it is reached differs between the
    // cases.
    WriteFile(list, files_["/list.ini"]);
    struct Case {
        std::string address;
        bool fromCommandLine;
        std::string error;
    };
    const Case cases[] = {
        {"file://" + list.string(), true, ""},
        {"file://" + list.string(), false, "Could not download file://" + list.string() + ": not an HTTP(S) address."},
        {"FILE://" + list.string(), true, "Could not download FILE://" + list.string() + ": not an HTTP(S) address."},
    };
    for (const Case& c : cases) {
        SetInstallSources({c.address, server_->Url("/presets"), c.fromCommandLine});
        EffectInstaller installer({data_, presets_});
        EXPECT_EQ(RunToEnd(installer).error, c.error) << c.address;
    }
}

TEST(Sha256Hex, MatchesPublishedDigests)
{
    struct Case {
        std::string bytes;
        const char* digest;
    };
    // The lengths sit around the padding's edges. SHA-256 adds at least 9 bytes: 55 + 9 fills one
    // 64-byte block exactly, 56 spills into a second, and 64 needs a further block for padding
    // alone. 1000 bytes are 15 whole blocks and 40 bytes over.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sha256Hex(c.bytes), c.digest) << c.bytes.size();
}

}  // namespace
