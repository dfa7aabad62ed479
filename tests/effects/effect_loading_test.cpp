#include "effects/effect_loading.hpp"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/log.hpp"
#include "core/temp_folder.hpp"
#include "effects/judged_folders.hpp"
#include "effects/runtime.hpp"
#include "effects/texture_files.hpp"
#include "platform/files/held_folder.hpp"
#include "platform/files/other_users.hpp"
#include "support/mount_namespace.hpp"
#include "support/other_users.hpp"
#include "support/test_files.hpp"
#include "runtime_steps.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;

using testing_support::WriteFile;

// A one-technique effect whose texture width tells which version of the file compiled.
std::string EffectSource(const std::string& width) {
    return "texture2D Marker { Width = " + width + "; Height = 1; };\n" + testing_support::FillEffect;
}

uint32_t MarkerOf(const Effect& effect) {
    for (const fxlang::fx_texture& texture : effect.module.textures)
        if (texture.name == "Marker") return texture.width;
    return 0;
}

TEST(FindEffectFilesTest, ListsFxFilesDirectlyInsideEachFolderInFolderOrder) {
    TempFolder root;
    const fs::path first = root.path() / "first";
    const fs::path second = root.path() / "second";
    for (const char* name : {"Bloom.fx", "LUT.FX", "effect.fx.txt", "shader.fxh", "fx", "sub/Deep.fx"})
        WriteFile(first / name, "");
    fs::create_directories(first / "Folder.fx");
    WriteFile(second / "bloom.fx", "");

    std::vector<fs::path> found = FindEffectFiles(JudgeFolders({first, root.path() / "missing", second}));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found.back(), second / "bloom.fx");
    found.pop_back();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<fs::path>{first / "Bloom.fx", first / "LUT.FX"}));
}

// The watcher compares only what the loads would read: the user's own link to an effect or a header
// in another user's folder, or in a folder anyone may write to, is no effect file and has no time
// of its own, so the other user's edits there never load the effects again; an edit of the user's
// own file through a link does.
TEST(WatchedFileTimesTest, AnEditWhereALinkLeadsCountsOnlyWhenItPasses) {
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    const bool plant = testing_support::CanPlantForOthers() && other;
    TempFolder root;
    const fs::path fx = root.path() / "fx";
    WriteFile(fx / "Own.fx", "");
    const struct {
        const char* name;
        bool needsOther;
        std::function<void(const fs::path&)> judge;
        bool counts;
    } cases[] = {
        {"the user's own folder", false, [](const fs::path&) {}, true},
        {"a folder anyone may write to", false,
         [](const fs::path& folder) { fs::permissions(folder, fs::perms(0777)); }, false},
        {"another user's folder", true,
         [&](const fs::path& folder) { ASSERT_TRUE(testing_support::GiveTo(folder, *other)); }, false},
    };
    for (const auto& c : cases) {
        if (c.needsOther && !plant) continue;
        const fs::path folder = root.path() / c.name;
        WriteFile(folder / "t.fx", "");
        WriteFile(folder / "h.fxh", "");
        c.judge(folder);
        for (const char* name : {"t.fx", "h.fxh"}) {
            fs::remove(fx / name);
            fs::create_symlink(folder / name, fx / name);
        }
        WatchSnapshot snapshot;
        snapshot.folders = JudgeFolders({fx});
        snapshot.included_files = {fx / "Own.fx", fx / "h.fxh"};
        const FileTimes before = WatchedFileTimes(snapshot);
        for (const char* name : {"t.fx", "h.fxh"})
            fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
        const FileTimes after = WatchedFileTimes(snapshot);

        EXPECT_EQ(before.count(fx / "t.fx"), c.counts ? 1u : 0u) << c.name;
        EXPECT_EQ(before.at(fx / "h.fxh") == fs::file_time_type::min(), !c.counts) << c.name;
        EXPECT_EQ(before != after, c.counts) << c.name;
    }
}

// A runtime whose effect images count as made, so that effects load without a graphics card.
class RuntimeLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime_.settings.EffectSearchPaths = {root_.path() / "first", root_.path() / "second"};
        runtime_.image_width = runtime_.effect_width = runtime_.picture_width = 64;
        runtime_.image_height = runtime_.effect_height = runtime_.picture_height = 32;
    }
    void TearDown() override { runtime_.Shutdown(); }

    fs::path InFirst(const std::string& name) { return root_.path() / "first" / name; }
    fs::path InSecond(const std::string& name) { return root_.path() / "second" / name; }

    // Updates until the current load has ended, as the render mode does.
    void FinishLoading() {
        UpdateWhile(runtime_, [this] { return runtime_.IsLoading(); }, std::chrono::seconds(60));
        ASSERT_FALSE(runtime_.IsLoading());
    }

    // The Messages page's texts.
    static std::vector<std::string> Shown() {
        std::vector<std::string> texts;
        for (const LogEntry& entry : RecentMessages()) texts.push_back(entry.text);
        return texts;
    }
    static int Count(const std::string& text, const std::string& part) {
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    const Effect* Find(const std::string& fileName) const {
        for (const Effect& effect : runtime_.effects)
            if (effect.file_name == fileName) return &effect;
        return nullptr;
    }

    TempFolder root_;
    Runtime runtime_;
};

TEST_F(RuntimeLoadingTest, FirstFolderWinsAndFailuresStillArrive) {
    WriteFile(InFirst("Bloom.fx"), EffectSource("11"));
    WriteFile(InSecond("bloom.FX"), EffectSource("22"));
    WriteFile(InSecond("Broken.fx"), "float4 Broken( {\n");
    runtime_.ReloadNow(false);
    FinishLoading();

    ASSERT_EQ(runtime_.effects.size(), 2u);
    const Effect* bloom = Find("Bloom.fx");
    ASSERT_NE(bloom, nullptr);
    EXPECT_EQ(bloom->path, InFirst("Bloom.fx"));
    EXPECT_EQ(MarkerOf(*bloom), 11u);
    const Effect* broken = Find("Broken.fx");
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->compiled);
    EXPECT_FALSE(broken->messages.empty());
    EXPECT_TRUE(runtime_.all_loaded);
    EXPECT_EQ(runtime_.progress_done, 2u);
    EXPECT_EQ(runtime_.progress_total, 2u);
}

TEST_F(RuntimeLoadingTest, ThePresetsEffectsLoadFirstWhateverTheirLetterCase) {
    for (const char* name : {"alpha.fx", "beta.fx", "Zeta.fx"}) WriteFile(InFirst(name), EffectSource("1"));
    runtime_.preset = PresetIni::Parse("Techniques=Fill@ZETA.fx\n");
    runtime_.ReloadNow(false);
    EXPECT_EQ(runtime_.preset_effect_count, 1u);
    FinishLoading();

    ASSERT_EQ(runtime_.effects.size(), 3u);
    EXPECT_EQ(runtime_.effects.front().file_name, "Zeta.fx");
}

// The load's line counts its effects with a noun that agrees, and says which go first.
TEST_F(RuntimeLoadingTest, TheLoadsLineCountsItsEffectsInWords) {
    struct Case {
        std::vector<const char*> files;
        const char* techniques;
        const char* line;
    };
    const Case cases[] = {
        {{"One.fx"}, "", "Compiling 1 effect for 64x32...\n"},
        {{"One.fx"}, "Fill@One.fx", "Compiling the preset's 1 effect for 64x32...\n"},
        {{"One.fx", "Two.fx"}, "Fill@One.fx,Fill@Two.fx", "Compiling the preset's 2 effects for 64x32...\n"},
        {{"One.fx", "Two.fx", "Three.fx"}, "Fill@Two.fx", "Compiling 3 effects for 64x32, 1 of them for the preset first...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove_all(root_.path() / "first");
        for (const char* file : c.files) WriteFile(InFirst(file), EffectSource("1"));
        runtime_.preset = PresetIni::Parse(std::string("Techniques=") + c.techniques + "\n");
        ::testing::internal::CaptureStderr();
        runtime_.ReloadNow(false);
        FinishLoading();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Count(log, "] " + std::string(c.line)), 1) << log;
    }
}

TEST_F(RuntimeLoadingTest, PerEffectDefinitionsWinOverPresetAndSettingsOnes) {
    WriteFile(InFirst("Probe.fx"), EffectSource("OPTION_WIDTH"));
    WriteFile(InFirst("Other.fx"), EffectSource("OPTION_WIDTH"));
    runtime_.settings.PreprocessorDefinitions = {{"OPTION_WIDTH", "3"}};
    runtime_.preset_definitions = {{"OPTION_WIDTH", "5"}};
    runtime_.effect_definitions["probe.FX"] = {{"OPTION_WIDTH", "7"}};
    runtime_.ReloadNow(false);
    FinishLoading();

    ASSERT_NE(Find("Probe.fx"), nullptr);
    ASSERT_NE(Find("Other.fx"), nullptr);
    EXPECT_EQ(MarkerOf(*Find("Probe.fx")), 7u);
    EXPECT_EQ(MarkerOf(*Find("Other.fx")), 5u);
}

TEST_F(RuntimeLoadingTest, CancelledLoadDeliversNothing) {
    for (int i = 0; i < 6; ++i) WriteFile(InFirst("E" + std::to_string(i) + ".fx"), EffectSource(std::to_string(i + 1)));
    runtime_.ReloadNow(false);
    runtime_.CancelLoading();
    EXPECT_FALSE(runtime_.IsLoading());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!runtime_.workers.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        runtime_.Update();
    }
    EXPECT_TRUE(runtime_.workers.empty());
    EXPECT_TRUE(runtime_.effects.empty());
    EXPECT_TRUE(runtime_.results.empty());
}

TEST_F(RuntimeLoadingTest, NoEffectFilesEndsTheLoadAtOnce) {
    runtime_.ReloadNow(false);
    EXPECT_FALSE(runtime_.IsLoading());
    EXPECT_TRUE(runtime_.all_loaded);
    EXPECT_TRUE(runtime_.workers.empty());
}

// A folder that another user could change from one load to the next is left out by that load
// and named once, with its reason, and not as "no effects were found"; once it passes again its
// warning leaves the Messages page. "No effects were found" too holds only while none are.
TEST_F(RuntimeLoadingTest, AFolderLeftOutAtALaterLoadIsNamedOnceAndLeavesTheMessagesWhenItPasses) {
    ClearRecentMessages();
    const fs::path folder = root_.path() / "first";
    WriteFile(InFirst("Mine.fx"), EffectSource("1"));
    runtime_.ReloadNow(false);
    FinishLoading();
    ASSERT_NE(Find("Mine.fx"), nullptr);
    ASSERT_TRUE(Shown().empty()) << Shown().front();

    // The folder is the user's own, so the sentence says how to make it count again.
    const std::string named = folder.string() + " can be changed by other users, so Corvanta leaves " +
                              folder.string() + " out. Take their write access away, for example with chmod go-w " +
                              folder.string() + ".";
    const std::string none = "No effects were found. Install them from the launcher.";
    fs::permissions(folder, fs::perms(0777));
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        runtime_.ReloadNow(false);
        FinishLoading();
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Find("Mine.fx"), nullptr);
    EXPECT_EQ(Count(log, named), 1) << log;
    EXPECT_EQ(Count(log, none), 0) << log;
    EXPECT_EQ(Shown(), std::vector<std::string>{named});

    fs::permissions(folder, fs::perms(0755));
    runtime_.ReloadNow(false);
    FinishLoading();
    EXPECT_NE(Find("Mine.fx"), nullptr);
    EXPECT_TRUE(Shown().empty());

    fs::remove(InFirst("Mine.fx"));
    runtime_.ReloadNow(false);
    EXPECT_EQ(Shown(), std::vector<std::string>{none});
    WriteFile(InFirst("Mine.fx"), EffectSource("1"));
    runtime_.ReloadNow(false);
    FinishLoading();
    EXPECT_TRUE(Shown().empty());
    ClearRecentMessages();
}

// An effect of the preset that is there but did not compile is named by its file, once however
// many of its techniques the preset lists, with its first error, and one whose file is not there
// as not installed; mended, it leaves the Messages page.
TEST_F(RuntimeLoadingTest, ThePresetsFailedCompileIsNamedWithItsErrorAndNotAsNotInstalled) {
    ClearRecentMessages();
    const std::string fill = testing_support::FillEffect;
    // A ';' missing at the end of a line.
    std::string broken = fill;
    broken.replace(broken.find("return 0.5;"), 11, "return 0.5\n");
    WriteFile(InFirst("Broken.fx"), broken);
    runtime_.preset = PresetIni::Parse("Techniques=Fill@Broken.fx,Gone@Missing.fx,Other@Broken.fx\n");
    runtime_.ReloadNow(false);
    FinishLoading();

    const std::vector<PresetEffectProblem> problems = runtime_.PresetEffectProblems();
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_TRUE(problems[0].failed);
    EXPECT_EQ(problems[0].file, "Broken.fx");
    // Named beside the effect, the file needs no folder.
    EXPECT_EQ(problems[0].error, "Broken.fx(9, 2): error X3000: syntax error: unexpected '}', expected ';'");
    EXPECT_FALSE(problems[1].failed);
    EXPECT_EQ(runtime_.PresetEffectFiles(), (std::vector<std::string>{"Fill@Broken.fx", "Gone@Missing.fx", "Other@Broken.fx"}));
    const std::string failed = "Broken.fx did not compile: " + problems[0].error;
    const std::string missing = "The preset uses Gone@Missing.fx, which is not installed.";
    EXPECT_EQ(Shown(), (std::vector<std::string>{failed, missing}));

    WriteFile(InFirst("Broken.fx"), fill);
    runtime_.ReloadNow(false);
    FinishLoading();
    EXPECT_EQ(Shown(), std::vector<std::string>{missing});
    ClearRecentMessages();
}

TEST_F(RuntimeLoadingTest, ChangedFileReloadsOnceTheInstallerIsDone) {
    WriteFile(InFirst("Bloom.fx"), EffectSource("1"));
    runtime_.ReloadNow(false);
    FinishLoading();
    ASSERT_NE(Find("Bloom.fx"), nullptr);

    runtime_.installing = true;
    WriteFile(InFirst("Bloom.fx"), EffectSource("2"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!runtime_.files_changed && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        runtime_.Update();
    }
    ASSERT_TRUE(runtime_.files_changed);
    ASSERT_NE(Find("Bloom.fx"), nullptr);
    EXPECT_EQ(MarkerOf(*Find("Bloom.fx")), 1u);

    runtime_.installing = false;
    FinishLoading();
    EXPECT_FALSE(runtime_.files_changed);
    ASSERT_NE(Find("Bloom.fx"), nullptr);
    EXPECT_EQ(MarkerOf(*Find("Bloom.fx")), 2u);
}

TEST_F(RuntimeLoadingTest, DeletingAnIncludedFileReloads) {
    WriteFile(InFirst("Common.fxh"), "#define MARKER_WIDTH 4\n");
    WriteFile(InFirst("Uses.fx"), "#include \"Common.fxh\"\n" + EffectSource("MARKER_WIDTH"));
    runtime_.ReloadNow(false);
    FinishLoading();
    ASSERT_NE(Find("Uses.fx"), nullptr);
    ASSERT_TRUE(Find("Uses.fx")->compiled);
    const uint64_t generation = runtime_.load_generation;

    fs::remove(InFirst("Common.fxh"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (runtime_.load_generation == generation && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        runtime_.Update();
    }
    FinishLoading();
    ASSERT_NE(Find("Uses.fx"), nullptr);
    EXPECT_FALSE(Find("Uses.fx")->compiled);
}

TEST_F(RuntimeLoadingTest, ADefinitionThatBreaksItsEffectGoesBackToTheOneBefore) {
    WriteFile(InFirst("Opt.fx"), "#ifndef OPTION_VALUE\n#define OPTION_VALUE 1\n#endif\n"
                                 "#if OPTION_VALUE == 2\n#error \"this value does not work\"\n#endif\n" +
                                     EffectSource("OPTION_VALUE"));
    runtime_.ReloadNow(false);
    FinishLoading();
    ASSERT_NE(Find("Opt.fx"), nullptr);
    ASSERT_TRUE(Find("Opt.fx")->compiled);

    runtime_.SetDefinition("Opt.fx", "OPTION_VALUE", "2");
    FinishLoading();
    ASSERT_NE(Find("Opt.fx"), nullptr);
    EXPECT_TRUE(Find("Opt.fx")->compiled) << Find("Opt.fx")->messages;
    EXPECT_EQ(MarkerOf(*Find("Opt.fx")), 1u);
    EXPECT_TRUE(runtime_.effect_definitions.empty());
    EXPECT_FALSE(runtime_.pending_revert);
    EXPECT_TRUE(runtime_.preset_changed);

    // A working value stays.
    runtime_.SetDefinition("Opt.fx", "OPTION_VALUE", "3");
    FinishLoading();
    ASSERT_NE(Find("Opt.fx"), nullptr);
    EXPECT_EQ(MarkerOf(*Find("Opt.fx")), 3u);
    EXPECT_EQ(runtime_.DefinitionValue("Opt.fx", "OPTION_VALUE"), "3");
}

TEST_F(RuntimeLoadingTest, KeysAreWantedWhileAnEnabledEffectReadsThem) {
    WriteFile(InFirst("Keys.fx"),
              "uniform bool Space < source = \"key\"; keycode = 32; >;\n" + EffectSource("1"));
    runtime_.preset = PresetIni::Parse("Techniques=Fill@Keys.fx\n");
    runtime_.ReloadNow(false);
    FinishLoading();
    ASSERT_EQ(runtime_.techniques.size(), 1u);
    EXPECT_TRUE(runtime_.WantsKeys());
    runtime_.SetTechniqueEnabled(0, false);
    EXPECT_FALSE(runtime_.WantsKeys());
}

// A preset load and the reload it asks for are one round: however many group-writable folders
// they judge, the account databases are read once, and once more for the next round.
TEST_F(RuntimeLoadingTest, APresetLoadAndItsReloadReadTheAccountsOnce) {
    const std::optional<gid_t> own = testing_support::PrivateGroup();
    if (!own) GTEST_SKIP() << "This user's group has other members.";
    for (const fs::path& folder : {root_.path(), root_.path() / "first"}) {
        fs::create_directories(folder);
        ASSERT_EQ(chown(folder.c_str(), geteuid(), *own), 0);
        ASSERT_EQ(chmod(folder.c_str(), 02775), 0);
    }
    WriteFile(InFirst("Mine.fx"), EffectSource("1"));
    WriteFile(root_.path() / "Round.ini", "Techniques=Fill@Mine.fx\n");
    const int before = platform::AccountSnapshotsMade();
    ASSERT_TRUE(runtime_.LoadPreset(root_.path() / "Round.ini"));
    FinishLoading();
    ASSERT_NE(Find("Mine.fx"), nullptr);
    EXPECT_EQ(platform::AccountSnapshotsMade() - before, 1);
    runtime_.ReloadNow(false);
    FinishLoading();
    EXPECT_EQ(platform::AccountSnapshotsMade() - before, 2);
}

// Set in the run of the test inside a mount namespace of its own.
constexpr const char* kInNamespace = "CORVANTA_TEST_ACCOUNTS_LAYER";

// Lays a writable layer over /etc, on a file system of its own: what is written there stays in
// this namespace.
bool LayOverEtc(const fs::path& scratch) {
    fs::create_directories(scratch);
    if (mount("none", scratch.c_str(), "tmpfs", 0, nullptr) != 0) return false;
    fs::create_directories(scratch / "upper");
    fs::create_directories(scratch / "work");
    const std::string options =
        "lowerdir=/etc,upperdir=" + (scratch / "upper").string() + ",workdir=" + (scratch / "work").string();
    return mount("overlay", "/etc", "overlay", 0, options.c_str()) == 0;
}

// Whether the name service gives the account the group at log-in, asked apart from the code
// under test.
bool GivenAtLogIn(const std::string& name, gid_t primary, gid_t group) {
    std::vector<gid_t> groups(4096);
    int count = static_cast<int>(groups.size());
    if (getgrouplist(name.c_str(), primary, groups.data(), &count) < 0) return false;
    return std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
}

// A running program loads effects from a folder that its group may change while nobody else is
// in that group. Then another user joins the group through systemd's user database, which has
// no files among the account files, and plants an effect there: the load that the new file
// starts leaves the whole folder out.
TEST_F(RuntimeLoadingTest, AGroupJoinedThroughTheUserDatabaseCountsFromTheNextLoad) {
    if (std::getenv(kInNamespace) == nullptr) {
        if (!testing_support::CanMakeMountNamespaces())
            GTEST_SKIP() << "Only the administrator can make a mount namespace with unshare.";
        const testing_support::ProgramRun run = testing_support::RunTestInMountNamespace(
            "RuntimeLoadingTest.AGroupJoinedThroughTheUserDatabaseCountsFromTheNextLoad",
            {std::string(kInNamespace) + "=1"}, root_.path());
        if (!testing_support::RanWhole(run)) GTEST_SKIP() << run.log;
        EXPECT_EQ(run.exitCode, 0) << run.log;
        return;
    }
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    const passwd* account = other ? getpwuid(other->user) : nullptr;
    if (account == nullptr || !LayOverEtc(root_.path() / "etc-layer"))
        GTEST_SKIP() << "No other account, or no layer can be laid over /etc here.";
    const std::string member = account->pw_name;
    constexpr gid_t joined = 47110;
    std::ofstream("/etc/group", std::ios::app) << "cvjoined:x:" << joined << ":\n";
    std::ofstream("/etc/gshadow", std::ios::app) << "cvjoined:!::\n";
    const fs::path folder = root_.path() / "first";
    fs::create_directories(folder);
    ASSERT_EQ(chown(folder.c_str(), 0, joined), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0775), 0);
    WriteFile(InFirst("Mine.fx"), EffectSource("1"));
    runtime_.ReloadNow(false);
    FinishLoading();
    ASSERT_NE(Find("Mine.fx"), nullptr);

    // Debian's nss-systemd reads a membership that is not empty: an empty file masks it.
    fs::create_directories("/etc/userdb");
    std::ofstream("/etc/userdb/" + member + ":cvjoined.membership") << "{}\n";
    if (!GivenAtLogIn(member, account->pw_gid, joined))
        GTEST_SKIP() << "The name service here does not read systemd's user database drop-ins.";
    const uint64_t generation = runtime_.load_generation;
    ClearRecentMessages();
    ::testing::internal::CaptureStderr();
    WriteFile(InFirst("Planted.fx"), EffectSource("2"));
    UpdateWhile(runtime_, [&] { return runtime_.load_generation == generation; }, std::chrono::seconds(60));
    const bool reloaded = runtime_.load_generation != generation;
    if (reloaded) FinishLoading();
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(reloaded) << "the new file started no load";
    EXPECT_EQ(Find("Planted.fx"), nullptr);
    EXPECT_EQ(Find("Mine.fx"), nullptr);
    std::vector<fxlang::folder_left_out> leftOut;
    JudgeFolders({folder}, &leftOut);
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0].problem.Text(), folder.string() + " can be changed by other users");
    // The load names the folder and why, once, and does not send the user to install effects.
    const std::string named = folder.string() + " can be changed by other users, so Corvanta leaves " +
                              folder.string() + " out. Take their write access away, for example with chmod go-w " +
                              folder.string() + ".";
    EXPECT_EQ(Count(log, named), 1) << log;
    EXPECT_EQ(Count(log, "No effects were found"), 0) << log;
    EXPECT_EQ(Shown(), std::vector<std::string>{named});
}

}  // namespace
}  // namespace fx
