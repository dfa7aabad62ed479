#include "core/log.hpp"
#include "effects/effect_installer.hpp"
#include "platform/files/file_lock.hpp"
#include "support/local_http_server.hpp"
#include "support/test_files.hpp"
#include "support/zip_builder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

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
        fs::remove_all(root_);
        fs::create_directories(root_ / "tmp");
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        server_ = std::make_unique<LocalHttpServer>([this](const std::string& path) { return Answer(path); });
        files_["/good.zip"] = BuildZip({{"Pack/Shaders/a.fx", "a"},
                                        {"Pack/Shaders/Denied.fx", "d"},
                                        {"Pack/Shaders/tool.dll", "t"},
                                        {"Pack/Textures/t.png", "p"},
                                        {"Pack/Textures/Denied.fx", "kept"}});
        files_["/escaping.zip"] = BuildZip({{"../../evil.fx", "x"}});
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
        server_.reset();
        unsetenv("TMPDIR");
        fs::remove_all(root_);
        SetInstallSources(DefaultInstallSources());
    }

    void SetPresetList(const std::string& text) { files_["/presets/downloads.ini"] = text; }

    HttpReply Answer(const std::string& path)
    {
        if (path == "/slow.zip") {
            HttpReply reply = Reply(200, std::string(1 << 20, 'z'));
            reply.chunkSize = 1024;
            reply.chunkDelay = std::chrono::milliseconds(20);
            return reply;
        }
        auto found = files_.find(path);
        return found == files_.end() ? Reply(404, "") : Reply(200, found->second);
    }

    InstallerStatus RunToEnd(EffectInstaller& installer)
    {
        installer.Start();
        while (installer.Status().running)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return installer.Status();
    }

    bool DownloadFoldersLeft() const { return !fs::is_empty(root_ / "tmp"); }

    // The recent messages' texts that begin with the prefix, in order.
    static std::vector<std::string> RecentStartingWith(const std::string& prefix)
    {
        std::vector<std::string> texts;
        for (const LogEntry& entry : RecentMessages())
            if (entry.text.rfind(prefix, 0) == 0) texts.push_back(entry.text);
        return texts;
    }

    const fs::path root_ = fs::temp_directory_path() / ("corvanta-installer-" + std::to_string(getpid()));
    const fs::path data_ = root_ / "data";
    const fs::path presets_ = data_ / "presets";
    std::map<std::string, std::string> files_;
    std::unique_ptr<LocalHttpServer> server_;
};

TEST_F(EffectInstallerTest, InstallsGoodPackagesSkipsBadOnesAndAddsPresets)
{
    WriteFile(presets_ / "One.ini", "the user's own");
    files_["/presets/Two.INI"] = "two";
    SetPresetList("[One.ini]\nsha256=" + Upper(Sha256Hex(kPreset)) + "\n[Two.INI]\nSHA256=" + Sha256Hex("two") + "\n");
    EffectInstaller installer({data_, presets_});
    EXPECT_FALSE(installer.TakeInstalledFlag());
    ClearRecentMessages();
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
    EXPECT_EQ(status.skipped,
              (std::vector<std::string>{"Escaping: Escaping contains a file outside its own folder.",
                                        "Missing: Could not download " + server_->Url("/missing.zip") +
                                            ": the server answered 404."}));
    // The card lists them, and so do the recent messages.
    EXPECT_EQ(RecentStartingWith("The effect package"),
              (std::vector<std::string>{
                  "The effect package Escaping was not installed: Escaping contains a file outside its own folder.",
                  "The effect package Missing was not installed: Could not download " + server_->Url("/missing.zip") +
                      ": the server answered 404."}));
    EXPECT_TRUE(RecentStartingWith("Installing effects failed").empty());
    fs::path shaders = data_ / "lumivane-shaders" / "Shaders" / "Good";
    fs::path textures = data_ / "lumivane-shaders" / "Textures" / "Good";
    EXPECT_EQ(ReadAll(shaders / "a.fx"), "a");
    EXPECT_FALSE(fs::exists(shaders / "Denied.fx"));
    EXPECT_FALSE(fs::exists(shaders / "tool.dll"));
    EXPECT_EQ(ReadAll(textures / "t.png"), "p");
    EXPECT_EQ(ReadAll(textures / "Denied.fx"), "kept");
    EXPECT_FALSE(fs::exists(root_ / "evil.fx"));
    EXPECT_EQ(ReadAll(presets_ / "One.ini"), "the user's own");
    EXPECT_EQ(ReadAll(presets_ / "Two.INI"), "two");
    EXPECT_FALSE(DownloadFoldersLeft());
    EXPECT_TRUE(installer.TakeInstalledFlag());
    EXPECT_FALSE(installer.TakeInstalledFlag());
}

// Links planted in the data folder's install folders never carry downloaded bytes outside.
TEST_F(EffectInstallerTest, LinksInTheInstallFoldersAreNeverWrittenThrough)
{
    const fs::path outside = root_ / "outside";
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
        fs::remove_all(data_);
        fs::remove_all(outside);
        WriteFile(outside / "victim", "precious");
        fs::create_directories(c.link.parent_path());
        fs::create_symlink(c.toFolder ? outside : outside / "victim", c.link);
        EffectInstaller installer({data_, presets_});
        const InstallerStatus status = RunToEnd(installer);
        EXPECT_EQ(status.error, "") << c.what;
        EXPECT_EQ(fs::is_symlink(c.link), c.staysLink) << c.what;
        EXPECT_EQ(ReadAll(outside / "victim"), "precious") << c.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1) << c.what;
    }
}

TEST_F(EffectInstallerTest, RunFailuresGiveTheirSentences)
{
    struct Case {
        const char* what;
        std::string presetList;
        std::string packageList;
        std::string error;
    };
    const std::string good = files_["/list.ini"];
    const Case cases[] = {
        {"wrong checksum", "[One.ini]\nsha256=" + std::string(64, 'a') + "\n", good,
         "The preset One.ini did not match its checksum."},
        {"preset in a folder", "[sub/a.ini]\nsha256=00\n", good, "The preset list contains an invalid entry."},
        {"preset with a backslash", "[sub\\a.ini]\nsha256=00\n", good, "The preset list contains an invalid entry."},
        {"not an ini file", "[a.txt]\nsha256=00\n", good, "The preset list contains an invalid entry."},
        {"no checksum", "[b.ini]\nsize=1\n", good, "The preset list contains an invalid entry."},
        {"empty package list", "", "; nothing\n", "The list of effects is empty."},
    };
    for (const Case& c : cases) {
        SetPresetList(c.presetList);
        files_["/list.ini"] = c.packageList;
        EffectInstaller installer({data_, presets_});
        ClearRecentMessages();
        InstallerStatus status = RunToEnd(installer);
        EXPECT_EQ(status.error, c.error) << c.what;
        EXPECT_EQ(RecentStartingWith("Installing effects failed"),
                  std::vector<std::string>{"Installing effects failed: " + c.error})
            << c.what;
        EXPECT_TRUE(status.finished) << c.what;
        EXPECT_LT(status.progress, 1.0f) << c.what;
        EXPECT_FALSE(fs::exists(presets_ / "One.ini")) << c.what;
        EXPECT_FALSE(DownloadFoldersLeft()) << c.what;
        EXPECT_TRUE(installer.TakeInstalledFlag()) << c.what;
    }
}

TEST_F(EffectInstallerTest, RefusesToRunBesideAnotherInstall)
{
    fs::create_directories(data_);
    platform::FileLock other = platform::AcquireFileLock(data_ / "setup.lock");
    ASSERT_GE(other.descriptor, 0);
    EffectInstaller installer({data_, presets_});
    EXPECT_EQ(RunToEnd(installer).error, "Another Corvanta is installing effects. Try again when it has finished.");
    EXPECT_TRUE(server_->Requests().empty());

    platform::ReleaseFileLock(other);
    EXPECT_EQ(RunToEnd(installer).error, "");
}

TEST_F(EffectInstallerTest, CancelEndsTheRunAndKeepsTheSkippedListClean)
{
    files_["/list.ini"] = "[Slow]\nDownloadUrl=" + server_->Url("/slow.zip") + "\nInstallPath=lumivane-shaders\\Shaders\n";
    EffectInstaller installer({data_, presets_});
    ClearRecentMessages();
    installer.Start();
    while (installer.Status().detail.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    installer.Start();  // ignored while running
    EXPECT_TRUE(installer.Status().running);
    installer.CancelAndWait();
    InstallerStatus status = installer.Status();
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.error, "Cancelled.");
    EXPECT_TRUE(status.skipped.empty());
    EXPECT_EQ(status.detail, "1 of 1: Slow");
    EXPECT_TRUE(RecentStartingWith("Installing effects failed").empty());
    EXPECT_FALSE(DownloadFoldersLeft());
    EXPECT_TRUE(installer.TakeInstalledFlag());
}

TEST_F(EffectInstallerTest, LocalListsOnlyFromTheCommandLine)
{
    fs::path list = root_ / "EffectPackages.ini";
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
