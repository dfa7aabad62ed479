// The built setup program end to end, silently, in a home folder of each test's own: it installs
// the main program it carries, downloads effects through it from packages of the test's own,
// updates in place and uninstalls, with and without the user's files.

#include "online/setup_version.hpp"
#include "platform/sha256.hpp"
#include "setup_test_folder.hpp"
#include "support/link_targets.hpp"
#include "support/local_http_server.hpp"
#include "support/other_users.hpp"
#include "support/plain_rights.hpp"
#include "support/program_run.hpp"
#include "support/racer.hpp"
#include "support/test_files.hpp"
#include "support/unescaped.hpp"
#include "support/zip_builder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <set>

namespace {

namespace fs = std::filesystem;

using testing_support::ReadAll;
using testing_support::WriteFile;

const std::string kSetupProgram = CORVANTA_BINARY_DIR "/corvanta-setup";
const std::string kPreset = "[Good.fx]\nStrength=1\n";
const std::string kClosedPort = "http://127.0.0.1:1";

// A program that writes what id says into the marker when it runs: another user's Corvanta, which
// they want Setup to start.
void WriteMarkingProgram(const fs::path& program, const fs::path& marker)
{
    WriteFile(program, "#!/bin/sh\nid > '" + marker.string() + "'\n");
    fs::permissions(program, fs::perms(0755));
}

// The entries below the folder, relative to it, that do not belong to the user.
std::set<std::string> EntriesNotOwnedBy(const fs::path& folder, uid_t user)
{
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        struct stat facts {};
        if (lstat(entry.path().c_str(), &facts) != 0 || facts.st_uid != user)
            found.insert(entry.path().lexically_relative(folder).string());
    }
    return found;
}

// The files of the folder that are gone or no longer hold "kept".
std::set<std::string> Missing(const fs::path& folder, const std::set<std::string>& kept)
{
    std::set<std::string> missing;
    for (const std::string& name : kept)
        if (ReadAll(folder / name) != "kept") missing.insert(name);
    return missing;
}

// How often a racer test tried and how often the other user's racers swapped names meanwhile.
void ReportRace(const std::string& what, int tries, long swaps)
{
    std::cout << "Race, " << what << ": " << tries << " tries, " << swaps << " swaps.\n";
}

std::string Sha256Hex(const std::string& bytes)
{
    platform::Sha256 hash;
    platform::Sha256Digest digest{};
    hash.Update(bytes.data(), bytes.size());
    hash.Finish(digest);
    return platform::Sha256DigestHex(digest);
}

class SetupProgramTest : public testing::Test {
protected:
    // The packages: one on a local HTTP server, listed in a local file; a second list names a
    // package that is missing as well.
    static void SetUpTestSuite()
    {
        packages_ = std::make_unique<SetupTestFolder>();
        server_ = std::make_unique<testing_support::LocalHttpServer>([](const std::string& path) {
            if (path == "/Good.zip")
                return testing_support::Reply(200, testing_support::BuildZip({{"Good/Shaders/Good.fx", "// good"},
                                                                              {"Good/Textures/good.png", "png"}}));
            // The server reads the preset's name from its encoded path segment.
            if (path == "/presets/Blue%20Stripes.ini") return testing_support::Reply(200, kPreset);
            if (path == "/presets/downloads.ini")
                return testing_support::Reply(200, "[Blue Stripes.ini]\nsha256=" + Sha256Hex(kPreset) +
                                                       "\n[sub/a.ini]\nsha256=" + Sha256Hex(kPreset) + "\n");
            return testing_support::Reply(404, "");
        });
        const std::string good = "[Good]\nPackageName=Good\nDownloadUrl=" + server_->Url("/Good.zip") +
                                 "\nInstallPath=lumivane-shaders\\Shaders\\Good\n"
                                 "TextureInstallPath=lumivane-shaders\\Textures\\Good\n";
        WriteFile(packages_->Path() / "EffectPackages.ini", good);
        WriteFile(packages_->Path() / "WithMissing.ini",
                  good + "[Missing]\nPackageName=Missing\nDownloadUrl=" + server_->Url("/Missing.zip") +
                      "\nInstallPath=lumivane-shaders\\Shaders\\Missing\n");
        WriteFile(packages_->Path() / "presets" / "downloads.ini", "[Good.ini]\nsha256=" + Sha256Hex(kPreset) + "\n");
        WriteFile(packages_->Path() / "presets" / "Good.ini", kPreset);
    }

    static void TearDownTestSuite()
    {
        server_.reset();
        packages_.reset();
    }

    void SetUp() override
    {
        fs::create_directories(Home() / "tmp");
        WriteFile(Home() / "outside" / "kept.txt", "kept");
    }

    fs::path Home() const { return home_.Path(); }
    fs::path Folder() const { return Home() / ".local/share/Programs/Corvanta"; }
    fs::path Applications() const { return Home() / ".local/share/applications"; }
    fs::path Record() const { return Home() / ".config/Corvanta/Uninstall.ini"; }
    fs::path MenuIcon() const { return Home() / ".local/share/icons/hicolor/512x512/apps/corvanta.png"; }
    fs::path LogFile() const { return Home() / ".local/state/Corvanta/Corvanta-Setup.log"; }
    std::string Log() const { return ReadAll(LogFile()); }

    // A run that hangs is ended after a long while, so that the test fails instead of waiting.
    testing_support::ProgramRun Run(std::vector<std::string> arguments, const std::string& program = kSetupProgram)
    {
        arguments.insert(arguments.begin(), program);
        if (withoutOverride_) {
            const std::vector<std::string> plain = testing_support::WithoutOverridingRightsCommand();
            arguments.insert(arguments.begin(), plain.begin(), plain.end());
        }
        arguments.insert(arguments.begin(), {"/usr/bin/timeout", "-s", "KILL", "600"});
        std::vector<std::string> environment = {"HOME=" + Home().string(), "TMPDIR=" + (Home() / "tmp").string(),
                                                testing_support::NoOnlineServers};
        for (const std::string& assignment : environment_) testing_support::SetVariable(environment, assignment);
        return testing_support::RunProgram(arguments, environment, Home() / "run.txt");
    }

    testing_support::ProgramRun InstallWithEffects(const std::string& list, const std::vector<std::string>& more = {})
    {
        std::vector<std::string> arguments = {"--silent", "--effects-url", (packages_->Path() / list).string(),
                                              "--presets-url", (packages_->Path() / "presets").string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return Run(arguments);
    }

    // Files below the home folder, relative to it, without the run's own output.
    std::set<std::string> FilesUnderHome() const
    {
        std::set<std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Home()))
            if (entry.is_symlink() || !entry.is_directory())
                files.insert(entry.path().lexically_relative(Home()).string());
        files.erase("run.txt");
        files.erase(LogFile().lexically_relative(Home()).string());
        files.erase("outside/kept.txt");
        return files;
    }

    static inline std::unique_ptr<SetupTestFolder> packages_;
    static inline std::unique_ptr<testing_support::LocalHttpServer> server_;
    SetupTestFolder home_;
    std::vector<std::string> environment_;  // set in every run's environment, over the defaults
    bool withoutOverride_ = false;          // runs as the user, even the administrator, without passing over rights
};

// The main program's self-update reads the version from the file without running it.
TEST(SetupProgramFile, CarriesItsVersionNote)
{
    std::ifstream file(kSetupProgram, std::ios::binary);
    const std::string note = FindVersionNote([&](uint64_t offset, char* buffer, size_t size) {
        file.clear();
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(buffer, static_cast<std::streamsize>(size));
        return static_cast<size_t>(file.gcount());
    });
    EXPECT_EQ(VersionNoteValue(note, "ProductName"), "Corvanta");
    EXPECT_EQ(VersionNoteValue(note, "ProductVersion"), "0.7.1-beta.6");
}

TEST_F(SetupProgramTest, InstallsTheCarriedProgramWithEffectsAndUpdatesInPlace)
{
    const testing_support::ProgramRun install = InstallWithEffects("EffectPackages.ini");
    ASSERT_EQ(install.exitCode, 0) << install.log << Log();
    const testing_support::ProgramRun version = Run({"--version"}, (Folder() / "Corvanta").string());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.log, "0.7.1-beta.6\n");

    EXPECT_EQ(ReadAll(Folder() / "lumivane-shaders/Shaders/Good/Good.fx"), "// good");
    EXPECT_EQ(ReadAll(Folder() / "presets/Good.ini"), kPreset);
    EXPECT_EQ(ReadAll(Folder() / "Halvorind-Setup.files"),
              "CREDITS.txt\r\nCorvanta\r\nCorvanta-Setup\r\nLICENSE\r\n"
              "lumivane-shaders/Shaders/Good/Good.fx\r\nlumivane-shaders/Textures/Good/good.png\r\n");
    const std::string folder = Folder().string();
    EXPECT_EQ(ReadAll(Applications() / "Corvanta.desktop"),
              "[Desktop Entry]\nType=Application\nName=Corvanta\nComment=Real-time effects over your games\n"
              "Icon=corvanta\nExec=\"" +
                  folder + "/Corvanta\"\nPath=" + folder + "\nTerminal=false\nCategories=Graphics;\n");
    EXPECT_NE(ReadAll(Applications() / "Corvanta-Setup.desktop")
                  .find("Name=Corvanta Setup\nComment=Update or uninstall Corvanta\nIcon=corvanta\nExec=\"" + folder +
                        "/Corvanta-Setup\"\n"),
              std::string::npos);
    // The icon the entries name: the program's logo in the user's icon theme.
    EXPECT_EQ(ReadAll(MenuIcon()), ReadAll(CORVANTA_SOURCE_DIR "/assets/icons/corvanta-logo.png"));
    const std::string record = ReadAll(Record());
    const std::string expected =
        "[Uninstall]\nDisplayName=Corvanta\nDisplayVersion=0.7.1-beta.6\nPublisher=Corvanta\n"
        "DisplayIcon=" +
        folder + "/Corvanta\nInstallLocation=" + folder + "\nUninstallString=\"" + folder +
        "/Corvanta-Setup\" --uninstall\n"
        "QuietUninstallString=\"" +
        folder +
        "/Corvanta-Setup\" --uninstall --silent\n"
        "ModifyPath=\"" +
        folder + "/Corvanta-Setup\"\n";
    EXPECT_EQ(record.substr(0, expected.size()), expected);
    EXPECT_NE(record.find("\nEstimatedSize="), std::string::npos);
    EXPECT_NE(record.find("\nNoRepair=1\n"), std::string::npos);
    EXPECT_NE(Log().find("Corvanta: Effects and presets are installed.\r\n"), std::string::npos) << Log();

    // What earlier versions left goes; so does an entry whose package this run skips.
    for (const char* old : {"dxgi.dll", "EffectPackages.ini", "unins000.exe", "unins000.dat", "Halvorind"})
        WriteFile(Folder() / old, "old");
    WriteFile(Folder() / "Halvorind-Setup.files",
              ReadAll(Folder() / "Halvorind-Setup.files") + "dxgi.dll\r\nEffectPackages.ini\r\nHalvorind\r\n");
    // An icon left in place is replaced, never written through: here a link to a file outside.
    fs::remove(MenuIcon());
    fs::create_symlink(Home() / "outside" / "kept.txt", MenuIcon());
    const testing_support::ProgramRun update = InstallWithEffects("WithMissing.ini");
    EXPECT_EQ(update.exitCode, 2) << Log();
    const std::string missing =
        "The effect package Missing was not installed. Download again in Corvanta's settings "
        "adds it.";
    EXPECT_NE(Log().find(missing), std::string::npos) << Log();
    EXPECT_EQ(update.log, "Corvanta is installed in " + Folder().string() + ", but not all of it:\n" + missing + "\n");
    for (const char* old : {"dxgi.dll", "EffectPackages.ini", "unins000.exe", "unins000.dat", "Halvorind"})
        EXPECT_FALSE(fs::exists(Folder() / old)) << old;
    EXPECT_EQ(ReadAll(MenuIcon()), ReadAll(CORVANTA_SOURCE_DIR "/assets/icons/corvanta-logo.png"));
    EXPECT_FALSE(fs::is_symlink(MenuIcon()));
    EXPECT_EQ(ReadAll(Home() / "outside" / "kept.txt"), "kept");
    EXPECT_EQ(ReadAll(Folder() / "Halvorind-Setup.files"),
              "CREDITS.txt\r\nCorvanta\r\nCorvanta-Setup\r\nLICENSE\r\n"
              "lumivane-shaders/Shaders/Good/Good.fx\r\nlumivane-shaders/Textures/Good/good.png\r\n");
}

// With its lists at a closed port, the installed program cannot download: its own sentence is
// the reason, not the last line of its log, which shares the pipe.
TEST_F(SetupProgramTest, AFailedDownloadWarnsWithTheProgramsOwnSentence)
{
    const testing_support::ProgramRun install = Run(
        {"--silent", "--effects-url", kClosedPort + "/EffectPackages.ini", "--presets-url", kClosedPort + "/presets"});
    EXPECT_EQ(install.exitCode, 2) << Log();
    const std::string log = Log();
    const std::string prefix = "The effects and presets were not installed: Could not download ";
    const size_t warning = log.find(prefix);
    ASSERT_NE(warning, std::string::npos) << log;
    const std::string line = log.substr(warning, log.find("\r\n", warning) - warning);
    EXPECT_NE(line.find(kClosedPort + "/EffectPackages.ini: "), std::string::npos) << line;
    EXPECT_EQ(line.find("Session ended"), std::string::npos) << line;
    EXPECT_EQ(line.find("[tid="), std::string::npos) << line;
    EXPECT_NE(line.find(". Download again in Corvanta's settings tries again."), std::string::npos) << line;
    // A run that did not do everything says so on its error output, as the log does.
    EXPECT_EQ(install.log, "Corvanta is installed in " + Folder().string() + ", but not all of it:\n" + line + "\n");
}

// A preset named with a space comes over HTTP under its name; one whose name is no file name is
// the only thing missing, and the warning says that the effects arrived.
TEST_F(SetupProgramTest, APresetThatCannotBeInstalledIsTheOnlyPartMissing)
{
    const testing_support::ProgramRun install =
        Run({"--silent", "--effects-url", (packages_->Path() / "EffectPackages.ini").string(), "--presets-url",
             server_->Url("/presets")});
    EXPECT_EQ(install.exitCode, 2) << Log();
    EXPECT_EQ(ReadAll(Folder() / "lumivane-shaders/Shaders/Good/Good.fx"), "// good");
    EXPECT_EQ(ReadAll(Folder() / "presets/Blue Stripes.ini"), kPreset);
    EXPECT_FALSE(fs::exists(Folder() / "presets/sub"));
    const std::string warning =
        "The effects are installed, but the preset sub/a.ini is not. Download again in "
        "Corvanta's settings tries again.";
    EXPECT_EQ(install.log, "Corvanta is installed in " + Folder().string() + ", but not all of it:\n" + warning + "\n");
    EXPECT_NE(Log().find("Corvanta: Skipped the preset sub/a.ini: A preset's name cannot hold \"/\".\r\n"),
              std::string::npos)
        << Log();
}

// --help and -h print what the options do and the exit codes, and nothing else: not even the
// log, which would replace the last run's.
TEST_F(SetupProgramTest, HelpPrintsTheUsageAndLeavesTheLastLogAlone)
{
    WriteFile(LogFile(), "the last run's log");
    for (const char* option : {"--help", "-h"}) {
        const testing_support::ProgramRun help = Run({option});
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_EQ(help.log.rfind("Corvanta Setup 0.7.1-beta.6\n\n  corvanta-setup [--dir FOLDER] [--uninstall]\n", 0),
                  0u)
            << help.log;
        for (const char* line :
             {"\n  corvanta-setup --silent [--dir FOLDER] [--components host,effects] [--portable] [--launch]\n",
              "\n  --delete-user-files           With --uninstall: also deletes your presets, settings, game list and\n"
              "                                add-ons.\n",
              "\n  --dir FOLDER                  The installation folder: by default the installed one, else\n",
              "\nExit codes of a silent run: 0 done; 2 installed, but without some of the effect packages or\n"})
            EXPECT_NE(help.log.find(line), std::string::npos) << line << "\n" << help.log;
        EXPECT_EQ(ReadAll(LogFile()), "the last run's log");
    }
    EXPECT_TRUE(FilesUnderHome().empty());
}

TEST_F(SetupProgramTest, UninstallKeepsTheUsersFilesUnlessAskedAndNeverFollowsALinkOut)
{
    ASSERT_EQ(Run({"--silent", "--components", "host"}).exitCode, 0) << Log();
    WriteFile(Folder() / "Corvanta.ini", "[GENERAL]\n");
    WriteFile(Folder() / "presets/Mine.ini", kPreset);
    WriteFile(Folder() / "Corvanta.log", "log");
    WriteFile(Folder() / "cache/effects/Good-0123456789abcdef.bin", "cache");
    WriteFile(Folder() / "cache/pipelines.bin", "cache");
    fs::create_directories(Folder() / "lumivane-shaders/Shaders");
    fs::create_directory_symlink(Home() / "outside", Folder() / "lumivane-shaders/Shaders/outside");

    ASSERT_EQ(Run({"--silent", "--uninstall"}).exitCode, 0) << Log();
    EXPECT_EQ(FilesUnderHome(),
              (std::set<std::string>{".local/share/Programs/Corvanta/Corvanta.ini",
                                     ".local/share/Programs/Corvanta/lumivane-shaders/Shaders/outside",
                                     ".local/share/Programs/Corvanta/presets/Mine.ini"}));
    EXPECT_FALSE(fs::exists(Record().parent_path())) << "the record's folder, left empty";

    // Installed again over the kept files, then removed with them.
    ASSERT_EQ(Run({"--silent", "--components", "HOST,", "--dir", Folder().string()}).exitCode, 0) << Log();
    const testing_support::ProgramRun uninstall =
        Run({"--silent", "--uninstall", "--delete-user-files"}, (Folder() / "Corvanta-Setup").string());
    ASSERT_EQ(uninstall.exitCode, 0) << Log();
    EXPECT_TRUE(FilesUnderHome().empty());
    EXPECT_FALSE(fs::exists(Folder()));
    EXPECT_EQ(ReadAll(Home() / "outside/kept.txt"), "kept");
}

TEST_F(SetupProgramTest, AFolderThatIsNoInstallationLosesNothing)
{
    WriteFile(Home() / "Games/Corvanta", "not ours");
    WriteFile(Home() / "Games/Corvanta.ini", "not ours");
    const testing_support::ProgramRun uninstall =
        Run({"--silent", "--uninstall", "--dir", (Home() / "Games").string()});
    EXPECT_EQ(uninstall.exitCode, 1);
    EXPECT_NE(Log().find("Error: " + (Home() / "Games").string() +
                         " is not a Corvanta installation, so Setup did not delete anything in it."),
              std::string::npos)
        << Log();
    EXPECT_EQ(FilesUnderHome(), (std::set<std::string>{"Games/Corvanta", "Games/Corvanta.ini"}));

    // A first install into someone else's folder removes none of the names earlier versions used.
    WriteFile(Home() / "Games/dxgi.dll", "theirs");
    ASSERT_EQ(Run({"--silent", "--components", "host", "--portable", "--dir", (Home() / "Games").string()}).exitCode,
              0);
    EXPECT_EQ(ReadAll(Home() / "Games/dxgi.dll"), "theirs");
    EXPECT_FALSE(fs::exists(Home() / "Games/Corvanta-Setup"));
    EXPECT_FALSE(fs::exists(Record()));
    EXPECT_FALSE(fs::exists(MenuIcon()));
}

// Links that others planted while the folder was theirs to change point out of it at every name
// Setup writes there: temporary, list and final names.
// Names that hold a backslash before an n, a line feed or a direction override read back as the
// one name they are, in the setup's log and on the terminal: where it installs, and both folders of
// its refusal of a folder that others may change.
TEST_F(SetupProgramTest, EveryNameItPrintsReadsBackAsOneName)
{
    // The text between the two marks on the line that holds the first, read back.
    const auto named = [](const std::string& text, const std::string& before, const std::string& after) {
        const size_t start = text.find(before);
        if (start == std::string::npos) return std::optional<std::string>();
        const size_t from = start + before.size(), end = text.find(after, from);
        if (end == std::string::npos) return std::optional<std::string>();
        return testing_support::Unescaped(std::string_view(text).substr(from, end - from));
    };
    for (const std::string& name :
         {std::string("bs\\nX"), std::string("lf\nX"), "bidi" + testing_support::Utf8(0x202E) + "X"}) {
        const fs::path installed = Home() / ("s" + name);
        const testing_support::ProgramRun install =
            Run({"--silent", "--components", "host", "--dir", installed.string()});
        EXPECT_EQ(install.exitCode, 0) << install.log;
        const std::string log = Log(), installing = log.substr(log.rfind("Installing Corvanta "));
        EXPECT_EQ(named(installing, " to ", "\r\n"), installed.string()) << log;

        const fs::path refused = Home() / ("w" + name), inside = refused / "in";
        fs::create_directories(refused);
        fs::permissions(refused, fs::perms(0777));
        const testing_support::ProgramRun refusal = Run({"--silent", "--components", "host", "--dir", inside.string()});
        EXPECT_EQ(refusal.exitCode, 1) << refusal.log;
        const std::string why = " can be changed by other users, so Setup does not install Corvanta in ";
        const std::string end = ". Pick another folder.";
        for (const std::string& text : {refusal.log, Log()}) {
            const size_t line = text.rfind('\n', text.rfind(why)) + 1;
            const std::string shown = text.substr(line);
            const size_t start = shown.find("Error: ") == std::string::npos ? 0 : shown.find("Error: ") + 7;
            EXPECT_EQ(named(shown.substr(start), "", why), refused.string()) << text;
            EXPECT_EQ(named(shown, why, end), inside.string()) << text;
        }
    }
}

TEST_F(SetupProgramTest, AFolderOthersMayChangeIsRefusedAndItsLinksAreNeverFollowed)
{
    const fs::path folder = Home() / "shared";
    const char* const planted[] = {"Corvanta.setup-new", "Corvanta-Setup.setup-new", "LICENSE.setup-new",
                                   "Corvanta",           "Corvanta-Setup",           "Halvorind-Setup.files"};
    for (const char* name : planted) {
        WriteFile(Home() / "outside" / name, "precious");
        fs::create_directories(folder);
        fs::create_symlink(Home() / "outside" / name, folder / name);
    }
    const std::vector<std::string> install = {"--silent", "--components", "host", "--dir", folder.string()};
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    ASSERT_TRUE(other) << "This machine has no other account.";
    // The group is another user's as well, so that group members can change the folder.
    if (chown(folder.c_str(), geteuid(), other->group) != 0)
        GTEST_SKIP() << "This user cannot give the folder to a shared group.";
    for (const mode_t mode : {mode_t{0777}, mode_t{02775}}) {
        chmod(folder.c_str(), mode);
        EXPECT_EQ(Run(install).exitCode, 1);
        EXPECT_NE(Log().find("Error: " + folder.string() +
                             " can be changed by other users, so Setup does not install Corvanta there. Pick another "
                             "folder.\r\n"),
                  std::string::npos)
            << Log();
        struct stat facts {};
        ASSERT_EQ(stat(folder.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 07777, mode) << "Setup changed the folder's permissions";
    }

    // Once the user made the folder theirs alone, the install replaces the links by its files; the
    // file list, a record of the user's, is written where their link leads, as it is read there.
    chmod(folder.c_str(), 0755);
    ASSERT_EQ(Run(install).exitCode, 0) << Log();
    const std::string list = "Halvorind-Setup.files";
    for (const char* name : planted) {
        if (name != list) {
            EXPECT_EQ(ReadAll(Home() / "outside" / name), "precious") << name;
        }
    }
    EXPECT_EQ(ReadAll(Home() / "outside" / list), "CREDITS.txt\r\nCorvanta\r\nCorvanta-Setup\r\nLICENSE\r\n");
    std::set<std::string> installed;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(fs::symlink_status(entry.path()).type(),
                  entry.path().filename() == list ? fs::file_type::symlink : fs::file_type::regular)
            << entry.path();
        installed.insert(entry.path().filename().string());
    }
    EXPECT_EQ(installed,
              (std::set<std::string>{"CREDITS.txt", "Corvanta", "Corvanta-Setup", "Halvorind-Setup.files", "LICENSE"}));
    EXPECT_EQ(Run({"--version"}, (folder / "Corvanta").string()).log, "0.7.1-beta.6\n");
}

// New folders are the user's and read by all. Run by the administrator, as an install into /opt,
// they are the administrator's, on a way that passes through the shared temporary folder that the
// test folder lies in.
TEST_F(SetupProgramTest, NewFoldersAreReadByAllAndChangedByTheUserAlone)
{
    const fs::path fresh = Home() / "new" / "deeper" / "Corvanta";
    umask(022);
    ASSERT_EQ(Run({"--silent", "--components", "host", "--portable", "--dir", fresh.string()}).exitCode, 0) << Log();
    for (const fs::path& folder : {Home() / "new", Home() / "new" / "deeper", fresh}) {
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0755)) << folder;
        struct stat facts {};
        ASSERT_EQ(stat(folder.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_uid, geteuid()) << folder;
    }
    EXPECT_EQ(Run({"--version"}, (fresh / "Corvanta").string()).log, "0.7.1-beta.6\n");
}

TEST_F(SetupProgramTest, RefusesFoldersAndComponentsItCannotUse)
{
    struct Refusal {
        std::vector<std::string> arguments;
        std::string logged;
    };
    const Refusal refusals[] = {
        {{"--silent", "--components", "all"}, "Error: Unknown component: all. Use host or effects."},
        {{"--silent", "--components", "host,a\\nB"}, "Error: Unknown component: a\\\\nB. Use host or effects."},
        {{"--silent", "--dir", "/"}, "Error: Enter a full folder path, such as /home/you/Games/Corvanta."},
        {{"--Silent"}, "Unknown option: --Silent"},
        {{"--silent", "--dir"}, "--dir needs a value."},
    };
    for (const Refusal& refusal : refusals) {
        const testing_support::ProgramRun run = Run(refusal.arguments);
        EXPECT_EQ(run.exitCode, 1) << refusal.logged;
        EXPECT_NE(Log().find(refusal.logged + "\r\n"), std::string::npos) << Log();
    }
    EXPECT_TRUE(FilesUnderHome().empty());
}

// The temporary folder is shared, as /tmp is. Another user's pipe at the log's former name there
// once held Setup up for ever, and a second name of a user's file had the log written over it.
TEST_F(SetupProgramTest, TheLogIsTheUsersOwnAndNeverGoesThroughWhatOthersPlanted)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can plant files that belong to another user.";
    const fs::path shared = Home() / "tmp";
    fs::permissions(shared, fs::perms(01777));
    const fs::path kept = Home() / "outside" / "kept.txt";
    struct Plant {
        std::function<void(const fs::path&)> make;
        std::function<bool(const fs::path&)> stillThere;
    };
    const Plant plants[] = {
        {[&](const fs::path& name) {
             ASSERT_EQ(mkfifo(name.c_str(), 0666), 0);
             ASSERT_EQ(lchown(name.c_str(), other->user, other->group), 0);
         },
         [](const fs::path& name) { return fs::is_fifo(fs::symlink_status(name)); }},
        {[&](const fs::path& name) { fs::create_hard_link(kept, name); },
         [&](const fs::path& name) { return fs::equivalent(name, kept); }},
    };
    const std::vector<std::string> install = {"--silent",   "--components", "host",
                                              "--portable", "--dir",        (Home() / "Corvanta").string()};
    for (const Plant& plant : plants) {
        const fs::path formerName = shared / "Corvanta-Setup.log";
        fs::remove(formerName);
        plant.make(formerName);
        EXPECT_EQ(Run(install).exitCode, 0) << Log();
        EXPECT_TRUE(plant.stillThere(formerName));
        EXPECT_NE(Log().find("Installing Corvanta 0.7.1-beta.6 to "), std::string::npos) << Log();
        EXPECT_EQ(fs::status(LogFile().parent_path()).permissions(), fs::perms(0700));

        // A name the user gives is taken over where the folder allows, and never written through.
        const fs::path given = shared / "given.log";
        fs::remove(given);
        plant.make(given);
        std::vector<std::string> logged = install;
        logged.insert(logged.end(), {"--log", given.string()});
        EXPECT_EQ(Run(logged).exitCode, 0);
        EXPECT_EQ(ReadAll(kept), "kept");
        EXPECT_TRUE(plant.stillThere(given) || ReadAll(given).find("Corvanta Setup 0.7.1-beta.6") != std::string::npos);
    }
}

// Another user planted a link in a sticky folder that anybody may write to, and a folder of
// theirs there with a link inside; both lead to a folder of the user's. Setup names what is
// theirs and installs nothing through it. A link of the user's own in the same place is the
// user's choice, and is followed.
TEST_F(SetupProgramTest, ALinkOfAnotherUserOnTheWayToTheFolderIsRefused)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can plant links that belong to another user.";
    const fs::path shared = Home() / "tmp";
    fs::permissions(shared, fs::perms(01777));
    fs::create_directories(Home() / "private");
    fs::create_directories(shared / "x");
    fs::create_symlink(Home() / "private", shared / "x" / "CorvI");
    fs::create_symlink(Home() / "private", shared / "theirs");
    for (const fs::path& planted : {shared / "x", shared / "x" / "CorvI", shared / "theirs"})
        ASSERT_EQ(lchown(planted.c_str(), other->user, other->group), 0);
    fs::create_symlink(Home() / "private", shared / "mine");

    const struct {
        fs::path folder;
        std::string logged;
    } refusals[] = {
        {shared / "theirs", (shared / "theirs").string() +
                                " is a link that another user made in a folder others can change, so Setup does not "
                                "follow it. Pick another folder."},
        {shared / "theirs" / "Corvanta", (shared / "theirs").string() +
                                             " is a link that another user made in a folder others can change, so "
                                             "Setup does not follow it. Pick another folder."},
        {shared / "x" / "CorvI", (shared / "x").string() +
                                     " belongs to another user, so Setup does not install "
                                     "Corvanta in " +
                                     (shared / "x" / "CorvI").string() + ". Pick another folder."},
    };
    for (const auto& refusal : refusals) {
        EXPECT_EQ(Run({"--silent", "--portable", "--components", "host", "--dir", refusal.folder.string()}).exitCode,
                  1);
        EXPECT_NE(Log().find("Error: " + refusal.logged + "\r\n"), std::string::npos) << Log();
        EXPECT_TRUE(fs::is_empty(Home() / "private"));
    }
    ASSERT_EQ(Run({"--silent", "--portable", "--components", "host", "--dir", (shared / "mine").string()}).exitCode, 0)
        << Log();
    EXPECT_EQ(Run({"--version"}, (Home() / "private" / "Corvanta").string()).log, "0.7.1-beta.6\n");
}

// What Setup installs is read back by the program and by later runs of Setup: whatever the umask,
// nobody else may write to a file of it.
TEST_F(SetupProgramTest, InstalledFilesAreClosedToOthersWhateverTheUmask)
{
    const fs::path folder = Home() / "open" / "Corvanta";
    const mode_t previous = umask(0);
    const int code = Run({"--silent", "--components", "host", "--portable", "--dir", folder.string()}).exitCode;
    umask(previous);
    ASSERT_EQ(code, 0) << Log();
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        ++files;
        struct stat facts {};
        ASSERT_EQ(lstat(entry.path().c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 022, 0u) << entry.path();
    }
    EXPECT_GT(files, 1);
}

// With a private group per user and the umask 002, the user's own folders are 0775.
TEST_F(SetupProgramTest, AFolderOfTheUsersPrivateGroupIsTheirs)
{
    const std::optional<gid_t> own = testing_support::PrivateGroup();
    if (!own) GTEST_SKIP() << "This user's group has other members.";
    const fs::path folder = Home() / "Games" / "Corvanta";
    fs::create_directories(folder);
    ASSERT_EQ(chown(folder.c_str(), geteuid(), *own), 0);
    fs::permissions(folder, fs::perms(0775));
    ASSERT_EQ(Run({"--silent", "--components", "host", "--dir", folder.string()}).exitCode, 0) << Log();
    EXPECT_EQ(Run({"--version"}, (folder / "Corvanta").string()).log, "0.7.1-beta.6\n");
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0775));
}

// Another user who can rename a folder on the way to the installation could swap the new folder
// for one of theirs while Setup fills it, and Setup, run by the administrator, would then start
// their Corvanta in the effects step. Such a way is refused before anything is made there, while
// their racer swaps a folder of theirs at the name with one that holds a Corvanta that marks that
// it ran.
TEST_F(SetupProgramTest, AnInstallWhereAnotherUserCanRenameTheFolderIsRefusedWhileTheyRace)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can start processes of another user.";
    const fs::path marker = Home() / "ran-as-administrator";
    const struct {
        fs::path parent;
        bool theirs;  // the parent is the other user's; else the administrator's, open to all
        std::string why;
    } cases[] = {
        {Home() / "mallory-drop", true, "belongs to another user"},
        {Home() / "open", false, "can be changed by other users"},
    };
    const int tries = testing_support::RaceTries(10);
    for (const auto& c : cases) {
        const fs::path folder = c.parent / "Corvanta", theirs = c.parent / "theirs";
        fs::create_directories(folder);
        WriteMarkingProgram(theirs / "Corvanta", marker);
        ASSERT_TRUE(testing_support::GiveTo(c.theirs ? c.parent : folder, *other));
        ASSERT_TRUE(testing_support::GiveTo(theirs, *other));
        if (!c.theirs) fs::permissions(c.parent, fs::perms(0777));
        long swaps = 0;
        for (int attempt = 0; attempt < tries; ++attempt) {
            testing_support::Racer racer(*other, {"exchange", folder.string(), theirs.string()});
            ASSERT_TRUE(racer.Racing());
            const testing_support::ProgramRun install =
                InstallWithEffects("EffectPackages.ini", {"--portable", "--dir", folder.string()});
            const testing_support::RaceCount count = racer.Stop();
            EXPECT_GT(count.swaps, 0) << "the racer never swapped";
            swaps += count.swaps;
            EXPECT_EQ(install.exitCode, 1) << c.parent;
            EXPECT_NE(
                Log().find("Error: " + c.parent.string() + " " + c.why + ", so Setup does not install Corvanta in " +
                           folder.string() + ". Pick another folder.\r\n"),
                std::string::npos)
                << Log();
            EXPECT_FALSE(fs::exists(marker)) << ReadAll(marker);
            EXPECT_EQ(EntriesNotOwnedBy(c.parent, other->user), std::set<std::string>{})
                << "Setup made something there";
        }
        ReportRace("install in " + c.parent.filename().string(), tries, swaps);
    }
}

// An uninstall from a folder that another user can change is refused; from the user's own folder
// with folders of another user inside, it removes what is inside them only through the folders it
// opened. Their racers swap a folder the cache made and one of the effects with links to a folder
// of the user's outside, whose files are never deleted.
TEST_F(SetupProgramTest, AnUninstallNeverDeletesOutsideTheFolderWhileAnotherUserRaces)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can start processes of another user.";
    ASSERT_EQ(InstallWithEffects("EffectPackages.ini", {"--portable"}).exitCode, 0) << Log();
    // The files outside have the names of those in the folders that the links take the place of,
    // and there are many, so that the removal stays inside those folders long enough for the racers.
    const fs::path outside = Home() / "outside-files";
    constexpr int kFiles = 200;
    std::set<std::string> kept = {"Good.fx"};
    for (int file = 0; file < kFiles; ++file) kept.insert("file" + std::to_string(file));

    const struct {
        fs::path folder;
        std::function<void(const fs::path&)> open;  // lets the other user change the folder
        std::string refusal;                        // empty: the uninstall goes ahead
    } cases[] = {
        {Home() / "open" / "Corvanta", [](const fs::path& folder) { fs::permissions(folder, fs::perms(0777)); },
         (Home() / "open" / "Corvanta").string() +
             " can be changed by other users, so Setup did not delete anything in it."},
        {Home() / "mallory-drop" / "Corvanta",
         [&](const fs::path& folder) { ASSERT_EQ(lchown(folder.parent_path().c_str(), other->user, other->group), 0); },
         (Home() / "mallory-drop").string() + " belongs to another user, so Setup did not delete anything in " +
             (Home() / "mallory-drop" / "Corvanta").string() + "."},
        {Home() / "mine" / "Corvanta", [](const fs::path&) {}, ""},
    };
    const int tries = testing_support::RaceTries(20);
    for (const auto& c : cases) {
        long swaps = 0;
        for (int attempt = 0; attempt < tries; ++attempt) {
            for (const std::string& name : kept) WriteFile(outside / name, "kept");
            fs::remove_all(c.folder);
            fs::create_directories(c.folder.parent_path());
            fs::copy(Folder(), c.folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            const fs::path cache = c.folder / "cache", effects = c.folder / "lumivane-shaders" / "Shaders";
            for (int file = 0; file < kFiles; ++file)
                WriteFile(cache / "effects" / ("file" + std::to_string(file)), "cache");
            fs::create_directory_symlink(outside, cache / "out");
            fs::create_directory_symlink(outside, effects / "out");
            ASSERT_TRUE(testing_support::GiveTo(cache, *other));
            ASSERT_EQ(lchown(effects.c_str(), other->user, other->group), 0);
            c.open(c.folder);
            testing_support::Racer cacheRacer(*other,
                                              {"exchange", (cache / "effects").string(), (cache / "out").string()});
            testing_support::Racer effectsRacer(*other,
                                                {"exchange", (effects / "Good").string(), (effects / "out").string()});
            ASSERT_TRUE(cacheRacer.Racing() && effectsRacer.Racing());
            const testing_support::ProgramRun uninstall = Run({"--silent", "--uninstall", "--dir", c.folder.string()});
            const long cacheSwaps = cacheRacer.Stop().swaps, effectsSwaps = effectsRacer.Stop().swaps;
            EXPECT_GT(cacheSwaps, 0);
            EXPECT_GT(effectsSwaps, 0);
            swaps += cacheSwaps + effectsSwaps;
            EXPECT_EQ(Missing(outside, kept), std::set<std::string>{}) << c.folder;
            if (c.refusal.empty()) {
                EXPECT_FALSE(fs::exists(c.folder / "Corvanta")) << Log();
                continue;
            }
            EXPECT_EQ(uninstall.exitCode, 1);
            EXPECT_NE(Log().find("Error: " + c.refusal + "\r\n"), std::string::npos) << Log();
            EXPECT_TRUE(fs::exists(c.folder / "Corvanta"));
            const fs::path good = fs::is_symlink(effects / "Good") ? effects / "out" : effects / "Good";
            EXPECT_EQ(ReadAll(good / "Good.fx"), "// good");
        }
        ReportRace("uninstall from " + c.folder.parent_path().filename().string(), tries, swaps);
    }
}

// Run by the administrator with a user's TMPDIR, as plain su keeps it, Setup stages nothing in
// that user's folder: their racer, which swaps every new Corvanta-Setup-* there for a folder with
// a Corvanta of theirs, never sees one, and the program installed is the one Setup carries.
TEST_F(SetupProgramTest, AnotherUsersTemporaryFolderIsNeverUsedForStaging)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can start processes of another user.";
    const fs::path theirs = Home() / "their-tmp", marker = Home() / "ran-as-administrator";
    const fs::path folder = Home() / "Corvanta";
    WriteMarkingProgram(theirs / "payload" / "files" / "Corvanta", marker);
    ASSERT_TRUE(testing_support::GiveTo(theirs, *other));
    fs::permissions(theirs, fs::perms(0700));
    environment_ = {"TMPDIR=" + theirs.string()};
    const std::string carried = ReadAll(CORVANTA_BINARY_DIR "/generated/setup/Corvanta");
    ASSERT_FALSE(carried.empty());
    const int tries = testing_support::RaceTries(6);
    long rounds = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        fs::remove_all(folder);
        testing_support::Racer racer(
            *other, {"exchange-new", theirs.string(), "Corvanta-Setup-", (theirs / "payload").string()});
        ASSERT_TRUE(racer.Racing());
        const testing_support::ProgramRun install =
            InstallWithEffects("EffectPackages.ini", {"--portable", "--dir", folder.string()});
        const testing_support::RaceCount count = racer.Stop();
        EXPECT_EQ(install.exitCode, 0) << Log();
        EXPECT_GT(count.rounds, 0);
        rounds += count.rounds;
        EXPECT_EQ(count.seen, 0) << "Setup made a folder in the other user's temporary folder";
        EXPECT_EQ(count.swaps, 0);
        EXPECT_TRUE(ReadAll(folder / "Corvanta") == carried) << "the installed program is not the carried one";
        struct stat facts {};
        ASSERT_EQ(lstat((folder / "Corvanta").c_str(), &facts), 0);
        EXPECT_EQ(facts.st_uid, geteuid());
        EXPECT_FALSE(fs::exists(marker)) << ReadAll(marker);
        EXPECT_EQ(EntriesNotOwnedBy(theirs, other->user), std::set<std::string>{});
    }
    std::cout << "Race, staging in " << theirs.filename().string() << ": " << tries << " tries, " << rounds
              << " looks, no staging folder seen.\n";
}

// With XDG_STATE_HOME in another user's folder, their racer swaps the Corvanta folder there with a
// link to a folder of the user's. Setup keeps its log in ~/.local/state instead, says why, and
// neither narrows nor writes the folder the link leads to.
TEST_F(SetupProgramTest, AnotherUsersStateFolderIsNeverUsedForTheLog)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can start processes of another user.";
    const fs::path theirs = Home() / "their-state", third = Home() / "third";
    fs::create_directories(theirs / "Corvanta");
    fs::create_directories(third);
    fs::permissions(third, fs::perms(0755));
    fs::create_directory_symlink(third, theirs / "link");
    ASSERT_TRUE(testing_support::GiveTo(theirs, *other));
    environment_ = {"XDG_STATE_HOME=" + theirs.string()};
    const int tries = testing_support::RaceTries(30);
    long swaps = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        testing_support::Racer racer(*other, {"exchange", (theirs / "Corvanta").string(), (theirs / "link").string()});
        ASSERT_TRUE(racer.Racing());
        const testing_support::ProgramRun install =
            Run({"--silent", "--portable", "--components", "host", "--dir", (Home() / "Corvanta").string()});
        const testing_support::RaceCount count = racer.Stop();
        EXPECT_GT(count.swaps, 0);
        swaps += count.swaps;
        EXPECT_EQ(install.exitCode, 0) << Log();
        EXPECT_NE(Log().find("Setup did not keep its log where the environment says: " + theirs.string() +
                             " belongs to another user.\r\n"),
                  std::string::npos)
            << Log();
        EXPECT_NE(Log().find("Installation finished.\r\n"), std::string::npos) << Log();
        EXPECT_EQ(fs::status(third).permissions(), fs::perms(0755));
        EXPECT_TRUE(fs::is_empty(third));
        EXPECT_EQ(EntriesNotOwnedBy(theirs, other->user), std::set<std::string>{});
    }
    ReportRace("log in " + theirs.filename().string(), tries, swaps);
}

// A new folder straight in /tmp, as the administrator often picks: the new folder is the user's
// own, which nobody else can rename or fill there.
TEST_F(SetupProgramTest, InstallsIntoANewFolderInTheSharedTemporaryFolder)
{
    struct stat tmp {};
    ASSERT_EQ(stat("/tmp", &tmp), 0);
    if ((tmp.st_mode & 01777) != 01777) GTEST_SKIP() << "/tmp is not a sticky folder that anybody may write to.";
    const fs::path folder = "/tmp" / fs::path(setup::RandomName("corvanta-newinst-"));
    const std::unique_ptr<const fs::path, void (*)(const fs::path*)> removed(&folder, [](const fs::path* path) {
        std::error_code ignored;
        fs::remove_all(*path, ignored);
    });
    const testing_support::ProgramRun install =
        Run({"--silent", "--portable", "--components", "host", "--dir", folder.string()});
    ASSERT_EQ(install.exitCode, 0) << install.log << Log();
    EXPECT_EQ(Run({"--version"}, (folder / "Corvanta").string()).log, "0.7.1-beta.6\n");
    struct stat facts {};
    ASSERT_EQ(stat(folder.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_uid, geteuid());
    EXPECT_EQ(facts.st_mode & 07777, 0755u);
}

// The administrator's shell kept a user's HOME (as sudo -E does). The applications menu, the icon
// and the record would go into that user's home, which is not the administrator's to change:
// Setup says so before it touches the installation folder. Without them (a portable copy) it
// installs. The default log's folder is theirs too, so the run also says it keeps no log.
TEST_F(SetupProgramTest, TheAdministratorWithAUsersHomeInstallsOrSaysWhy)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can give a home folder to another user.";
    const fs::path theirs = Home() / "user", folder = Home() / "opt" / "Corvanta";
    fs::create_directories(theirs / ".local/share/applications");
    ASSERT_TRUE(testing_support::GiveTo(theirs, *other));
    fs::permissions(theirs, fs::perms(0755));
    environment_ = {"HOME=" + theirs.string()};

    const testing_support::ProgramRun refused = Run({"--silent", "--components", "host", "--dir", folder.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.log.find("Could not add Corvanta to the applications menu: " + theirs.string() +
                               " belongs to another user.\n"),
              std::string::npos)
        << refused.log;
    EXPECT_NE(refused.log.find("Setup could not make its log: " + theirs.string() + " belongs to another user."),
              std::string::npos)
        << refused.log;
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(EntriesNotOwnedBy(theirs, other->user), std::set<std::string>{});

    const testing_support::ProgramRun portable =
        Run({"--silent", "--portable", "--components", "host", "--dir", folder.string()});
    ASSERT_EQ(portable.exitCode, 0) << portable.log;
    EXPECT_EQ(Run({"--version"}, (folder / "Corvanta").string()).log, "0.7.1-beta.6\n");
}

// A folder the user made read-only, where the install would add its entries or its record, stops
// it before anything is changed, naming the folder and the command that mends it: an update
// leaves the installed program as it was.
TEST_F(SetupProgramTest, AReadOnlyFolderForTheRecordsStopsTheInstallBeforeAnyChange)
{
    const fs::path config = Record().parent_path();
    const struct {
        fs::path locked;
        bool update;
        std::string deed;
    } cases[] = {
        {config, false, "record the installation"},
        {config, true, "record the installation"},
        {Applications(), true, "add Corvanta to the applications menu"},
    };
    for (const auto& c : cases) {
        withoutOverride_ = false;
        if (c.update) {
            ASSERT_EQ(Run({"--silent", "--components", "host"}).exitCode, 0) << Log();
            WriteFile(Folder() / "Corvanta", "the installed program");
        }
        fs::create_directories(c.locked);
        fs::permissions(c.locked, fs::perms(0555));
        const std::set<std::string> before = FilesUnderHome();
        withoutOverride_ = true;
        const testing_support::ProgramRun install = Run({"--silent"});
        EXPECT_EQ(install.exitCode, 1);
        const std::string sentence = "Setup changed nothing, as it cannot " + c.deed + ": you cannot change files in " +
                                     c.locked.string() + ". Make it writable with chmod u+w " + c.locked.string() +
                                     ", then install again.";
        EXPECT_EQ(install.log, sentence + "\n");
        EXPECT_NE(Log().find("Error: " + sentence + "\r\n"), std::string::npos) << Log();
        EXPECT_EQ(FilesUnderHome(), before);
        if (c.update) {
            EXPECT_EQ(ReadAll(Folder() / "Corvanta"), "the installed program");
        }
        fs::permissions(c.locked, fs::perms(0755));
        fs::remove_all(Home() / ".local");
        fs::remove_all(Home() / ".config");
    }
}

// A step that fails once the program files are in place does not undo them: the sentence says
// what was installed and what was not, and that installing again once mended finishes the job.
TEST_F(SetupProgramTest, AFailureAfterTheProgramFilesSaysWhatWasInstalledAndWhatWasNot)
{
    fs::create_directories(Record());  // a folder where the record belongs
    const testing_support::ProgramRun install = Run({"--silent"});
    EXPECT_EQ(install.exitCode, 1);
    const std::string sentence = "Could not record the installation in " + Record().string() + ". Could not write " +
                                 Record().string() + ": a folder has its name. Corvanta's program files in " +
                                 Folder().string() +
                                 " are installed, but not its uninstall record or the downloaded effects: install "
                                 "again once that is mended.";
    EXPECT_EQ(install.log, sentence + "\n");
    EXPECT_NE(Log().find("Error: " + sentence + "\r\n"), std::string::npos) << Log();
    EXPECT_EQ(Run({"--version"}, (Folder() / "Corvanta").string()).log, "0.7.1-beta.6\n");
    EXPECT_TRUE(fs::exists(Applications() / "Corvanta.desktop"));
}

// A "cache" folder was there before Corvanta, with another program's files: the uninstall deletes
// what Corvanta's caches made there and keeps the rest, and says so.
TEST_F(SetupProgramTest, UninstallKeepsWhatIsNotCorvantasInTheCache)
{
    const fs::path folder = Home() / "Games", cache = folder / "cache";
    WriteFile(cache / "OtherGame" / "save.dat", "kept");
    WriteFile(cache / "notes.txt", "kept");
    ASSERT_EQ(Run({"--silent", "--components", "host", "--dir", folder.string()}).exitCode, 0) << Log();
    for (const char* made : {"effects/Warmth-0123456789abcdef.bin", "preset-effects/Warmth-0123456789abcdef.bin",
                             "addons/v1.0.0/addon.ini", "pipelines.bin", ".pipelines.bin.0a1b2c3d4e5f.tmp"})
        WriteFile(cache / made, "Corvanta's");

    ASSERT_EQ(Run({"--silent", "--uninstall", "--dir", folder.string()}).exitCode, 0) << Log();
    EXPECT_EQ(FilesUnderHome(), (std::set<std::string>{"Games/cache/OtherGame/save.dat", "Games/cache/notes.txt"}));
    EXPECT_EQ(Missing(cache, {"OtherGame/save.dat", "notes.txt"}), std::set<std::string>{});
    EXPECT_NE(Log().find("Kept " + cache.string() + ", which holds files that are not Corvanta's.\r\n"),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find("Uninstalled.\r\n"), std::string::npos) << Log();
}

// A "cache" that is not a folder is the user's file, whatever its name.
TEST_F(SetupProgramTest, UninstallKeepsAFileNamedCache)
{
    ASSERT_EQ(Run({"--silent", "--components", "host"}).exitCode, 0) << Log();
    WriteFile(Folder() / "cache", "the user's");
    ASSERT_EQ(Run({"--silent", "--uninstall"}).exitCode, 0) << Log();
    EXPECT_EQ(FilesUnderHome(), std::set<std::string>{".local/share/Programs/Corvanta/cache"});
    EXPECT_EQ(ReadAll(Folder() / "cache"), "the user's");
}

// The program's own download (the launcher's "Download effects and presets" runs the same
// installer) adds what it brings to the list, so an uninstall that keeps the user's files still
// removes every effect Corvanta downloaded, and the logs it kept in the state folder.
TEST_F(SetupProgramTest, UninstallRemovesEffectsTheProgramDownloadedLaterAndItsLogs)
{
    ASSERT_EQ(Run({"--silent", "--components", "host"}).exitCode, 0) << Log();
    WriteFile(Folder() / "lumivane-shaders/Shaders/Mine.fx", "// the user's own");
    const testing_support::ProgramRun download =
        Run({"--effects-url", "file://" + (packages_->Path() / "EffectPackages.ini").string(), "--presets-url",
             "file://" + (packages_->Path() / "presets").string(), "--install-effects"},
            (Folder() / "Corvanta").string());
    ASSERT_EQ(download.exitCode, 0) << download.log;
    ASSERT_EQ(ReadAll(Folder() / "lumivane-shaders/Shaders/Good/Good.fx"), "// good");
    for (const char* log : {"Corvanta.log", "Corvanta.old.log", "Corvanta.previous.log"})
        WriteFile(LogFile().parent_path() / log, "log");

    ASSERT_EQ(Run({"--silent", "--uninstall"}).exitCode, 0) << Log();
    EXPECT_EQ(FilesUnderHome(),
              (std::set<std::string>{".local/share/Programs/Corvanta/lumivane-shaders/Shaders/Mine.fx",
                                     ".local/share/Programs/Corvanta/presets/Good.ini"}));
}

// A file list read in part would leave the files it did not name for good, and the list with
// them. One that cannot be read in full stops the uninstall before anything is deleted.
TEST_F(SetupProgramTest, AFileListThatCannotBeReadInFullStopsTheUninstall)
{
    ASSERT_EQ(Run({"--silent", "--components", "host"}).exitCode, 0) << Log();
    const fs::path list = Folder() / "Halvorind-Setup.files";
    const std::string listed = ReadAll(list);
    const struct {
        std::function<void()> spoil;
        std::string why;
    } cases[] = {
        {[&] { fs::resize_file(list, (16 << 20) + 1); }, "it is larger than 16 MiB, more than any list Setup writes"},
        {[&] { fs::permissions(list, fs::perms::none); }, "Permission denied"},
    };
    for (const auto& c : cases) {
        if (c.why == "Permission denied" && testing_support::CanPlantForOthers()) {
            std::cout << "The administrator reads a list of mode 000: not checked.\n";
            continue;
        }
        WriteFile(list, listed);
        c.spoil();
        const std::set<std::string> before = FilesUnderHome();
        const testing_support::ProgramRun uninstall = Run({"--silent", "--uninstall"});
        EXPECT_EQ(uninstall.exitCode, 1);
        const std::string sentence = "Could not read " + list.string() + ": " + c.why +
                                     ", so Setup did not delete anything in " + Folder().string() + ".";
        EXPECT_NE(Log().find("Error: " + sentence + "\r\n"), std::string::npos) << Log();
        EXPECT_NE(uninstall.log.find(sentence), std::string::npos) << uninstall.log;
        EXPECT_EQ(FilesUnderHome(), before);
        fs::permissions(list, fs::perms(0644));
        EXPECT_EQ(ReadAll(list).substr(0, listed.size()), listed);
    }
}

// The user's own link to their own copy of the file list is read where it leads, and the
// uninstall goes ahead; one leading where others can change things stops it, named with where it
// leads, and nothing is deleted.
TEST_F(SetupProgramTest, AFileListThatIsALinkIsReadOnlyWhereItLeadsPasses)
{
    const fs::path list = Folder() / "Halvorind-Setup.files";
    int number = 0;
    for (const testing_support::LinkTarget& target : testing_support::LinkTargets()) {
        SCOPED_TRACE(target.name);
        fs::remove_all(Folder());
        ASSERT_EQ(Run({"--silent", "--components", "host"}).exitCode, 0) << Log();
        const fs::path copies = Home() / ("dotfiles" + std::to_string(++number));
        fs::create_directories(copies);
        fs::rename(list, copies / list.filename());
        fs::create_symlink(copies / list.filename(), list);
        target.judge(copies);
        const std::set<std::string> before = FilesUnderHome();
        const testing_support::ProgramRun uninstall = Run({"--silent", "--uninstall"});
        if (target.why.empty()) {
            EXPECT_EQ(uninstall.exitCode, 0) << Log();
            EXPECT_FALSE(fs::exists(Folder() / "Corvanta"));
            continue;
        }
        EXPECT_EQ(uninstall.exitCode, 1);
        EXPECT_NE(Log().find("Error: " + list.string() + " leads to " + copies.string() + ", which " + target.why +
                             ", so Setup did not delete anything in " + Folder().string() + ".\r\n"),
                  std::string::npos)
            << Log();
        EXPECT_EQ(FilesUnderHome(), before);
    }
}

// The entry that starts Corvanta at log-in goes with it; when it cannot, the log says why and
// never claims it went.
TEST_F(SetupProgramTest, TheLogInEntryIsRemovedOrTheLogSaysWhyNot)
{
    const fs::path autostart = Home() / ".config/autostart", entry = autostart / "Corvanta.desktop";
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    const bool administrator = testing_support::CanPlantForOthers() && other;
    const struct {
        std::function<void()> lock;
        std::string why;  // empty: removed
    } cases[] = {
        {[] {}, ""},
        {[&] {
             if (administrator)
                 ASSERT_TRUE(testing_support::GiveTo(autostart, *other));
             else
                 fs::permissions(autostart, fs::perms(0555));
         },
         administrator ? autostart.string() + " belongs to another user" : "Permission denied"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run({"--silent", "--components", "host"}).exitCode, 0) << Log();
        WriteFile(entry, "[Desktop Entry]\nType=Application\nExec=\"" + (Folder() / "Corvanta").string() + "\"\n");
        c.lock();
        const testing_support::ProgramRun uninstall = Run({"--silent", "--uninstall"});
        const bool removed =
            Log().find("Removed Corvanta from the apps that start when you log in.") != std::string::npos;
        EXPECT_EQ(removed, c.why.empty()) << Log();
        EXPECT_EQ(fs::exists(entry), !c.why.empty());
        if (!c.why.empty()) {
            EXPECT_NE(Log().find("Corvanta still starts when you log in: Setup could not delete " + entry.string() +
                                 ": " + c.why + ".\r\n"),
                      std::string::npos)
                << Log();
        }
        EXPECT_EQ(uninstall.exitCode, 0) << Log();
        if (administrator) {
            ASSERT_EQ(lchown(autostart.c_str(), geteuid(), getegid()), 0);
        }
        fs::permissions(autostart, fs::perms(0755));
        fs::remove_all(autostart);
    }
}

// A log Setup cannot make does not stop the run, but the run says so where someone sees it.
TEST_F(SetupProgramTest, ARunWithoutItsLogSaysSo)
{
    const fs::path log = Home() / "missing" / "setup.log";
    const testing_support::ProgramRun install = Run({"--silent", "--portable", "--components", "host", "--dir",
                                                     (Home() / "Corvanta").string(), "--log", log.string()});
    EXPECT_EQ(install.exitCode, 0) << install.log;
    EXPECT_NE(install.log.find("Setup could not make its log " + log.string() + ": " + log.parent_path().string() +
                               ": No such file or directory. It goes on without a log.\n"),
              std::string::npos)
        << install.log;
    EXPECT_FALSE(fs::exists(log.parent_path()));
    EXPECT_EQ(Run({"--version"}, (Home() / "Corvanta" / "Corvanta").string()).log, "0.7.1-beta.6\n");
}

// An access list can let another user write where the mode bits show only the user and the
// user's private group: on the folder or on a folder of the way, Setup refuses it.
TEST_F(SetupProgramTest, AnAccessListThatLetsAnotherUserWriteIsRefused)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    ASSERT_TRUE(other) << "This machine has no other account.";
    if (!testing_support::CanSetAccessLists()) GTEST_SKIP() << "setfacl is not installed (package acl).";
    const fs::path parent = Home() / "Games", folder = parent / "Corvanta";
    fs::create_directories(folder);
    // The mode bits show the list's mask, in the group's place: where the group has other members
    // the bits alone refuse the folder.
    const std::string why = testing_support::PrivateGroup() ? "can be changed by other users through its access list"
                                                            : "can be changed by other users";
    const struct {
        fs::path listed;
        std::string where;
    } cases[] = {
        {folder, "there"},
        {parent, "in " + folder.string()},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(testing_support::GrantWriting(c.listed, other->user)) << "the file system keeps no access lists";
        EXPECT_EQ(Run({"--silent", "--portable", "--components", "host", "--dir", folder.string()}).exitCode, 1);
        EXPECT_NE(Log().find("Error: " + c.listed.string() + " " + why + ", so Setup does not install Corvanta " +
                             c.where + ". Pick another folder.\r\n"),
                  std::string::npos)
            << Log();
        EXPECT_TRUE(fs::is_empty(folder));
        ASSERT_TRUE(testing_support::RemoveAccessList(c.listed));
    }
}

}  // namespace
