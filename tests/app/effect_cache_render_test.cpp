#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <stb/stb_image_write.h>

#include "core/temp_folder.hpp"
#include "support/other_users.hpp"
#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;

using testing_support::ReadAll;

const char* const CommonHeader = R"(
#ifndef INVERT_AMOUNT
#define INVERT_AMOUNT 1.0
#endif
void FullscreenVS(uint id : SV_VertexID, out float4 position : SV_Position, out float2 uv : TEXCOORD)
{
    uv = float2(id == 2 ? 2.0 : 0.0, id == 1 ? 2.0 : 0.0);
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}
)";

const char* const InvertEffect = R"(#include "Common.fxh"
texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; };
float4 InvertPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    return float4(INVERT_AMOUNT - tex2D(BackBuffer, uv).rgb, 1.0);
}
technique Invert { pass { VertexShader = FullscreenVS; PixelShader = InvertPS; } }
)";

// A copy of the program in a data folder of its own, rendering one effect that includes a
// header, on lavapipe.
class EffectCacheRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(shaders_);
        fs::create_directories(data_ / "presets");
        fs::copy_file(CORVANTA_BINARY_DIR "/corvanta", data_ / "corvanta");
        std::ofstream(shaders_ / "Common.fxh", std::ios::binary) << CommonHeader;
        std::ofstream(shaders_ / "Invert.fx", std::ios::binary) << InvertEffect;
        WritePreset("");
        const std::vector<uint8_t> pixels(8 * 4 * 4, 0x80);
        ASSERT_NE(stbi_write_png(Input().c_str(), 8, 4, 4, pixels.data(), 8 * 4), 0);
    }

    void WritePreset(const std::string& extra) {
        std::ofstream(Preset(), std::ios::binary) << "Techniques=Invert@Invert.fx\n" << extra;
    }
    fs::path Preset() const { return data_ / "presets" / "Test.ini"; }
    fs::path Input() const { return root_.path() / "in.png"; }

    static void Append(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::app) << text;
    }

    // Renders once; the load summary of the preset's effects, as the program logged it.
    std::string Render() {
        std::vector<std::string> command = launcher_;
        for (const fs::path& argument :
             {data_ / "corvanta", fs::path("--render"), Input(), Preset(), root_.path() / "out.png"})
            command.push_back(argument.string());
        const testing_support::ProgramRun run = testing_support::RunProgram(
            command, testing_support::LavapipeEnvironment(root_.path(), false), root_.path() / "out.txt");
        EXPECT_EQ(run.exitCode, 0) << run.log;
        log_ = run.log;
        const std::string label = "Effects the preset uses loaded: ";
        const size_t start = run.log.find(label);
        if (start == std::string::npos) return run.log;
        return run.log.substr(start + label.size(), run.log.find('\n', start) - start - label.size());
    }

    std::vector<std::string> launcher_;  // what the program is started through
    std::string log_;                    // of the last run
    TempFolder root_;
    const fs::path data_ = root_.path() / "Corvanta";
    const fs::path shaders_ = data_ / "lumivane-shaders" / "Shaders";
};

constexpr const char* Compiled = "1 compiled (0 from the cache), 0 failed.";
constexpr const char* Cached = "1 compiled (1 from the cache), 0 failed.";

TEST_F(EffectCacheRenderTest, SecondRunLoadsFromTheCacheUntilAnInputChanges) {
    EXPECT_EQ(Render(), Compiled);
    EXPECT_EQ(Render(), Cached);

    Append(shaders_ / "Invert.fx", "// edited\n");
    EXPECT_EQ(Render(), Compiled) << "the effect changed";
    EXPECT_EQ(Render(), Cached);

    Append(shaders_ / "Common.fxh", "// edited\n");
    EXPECT_EQ(Render(), Compiled) << "an include changed";
    EXPECT_EQ(Render(), Cached);

    WritePreset("PreprocessorDefinitions=INVERT_AMOUNT=0.5\n");
    EXPECT_EQ(Render(), Compiled) << "a definition changed";
    EXPECT_EQ(Render(), Cached);
}

// What an include or exists finds is part of what the effect was compiled from, though no file
// that was read changes: a header put earlier in the search, or one that turns an exists true,
// compiles the effect again and changes the picture.
TEST_F(EffectCacheRenderTest, AChangedIncludeResolutionCompilesAgain) {
    const fs::path later = root_.path() / "later";
    fs::create_directories(later);
    fs::rename(shaders_ / "Common.fxh", later / "Common.fxh");
    std::ofstream(data_ / "Corvanta.ini") << "[GENERAL]\nEffectSearchPaths=" << shaders_.string() << ","
                                          << later.string() << "\n";
    std::ofstream(shaders_ / "Invert.fx", std::ios::binary)
        << "#if exists \"Half.fxh\"\n#define INVERT_AMOUNT 0.5\n#endif\n" << InvertEffect;
    const auto shown = [&] { return ReadAll(root_.path() / "out.png"); };

    EXPECT_EQ(Render(), Compiled);
    EXPECT_EQ(Render(), Cached);
    std::string picture = shown();
    const struct {
        const char* name;
        fs::path added;
        std::string text;
    } cases[] = {
        {"a same-named header earlier in the search", shaders_ / "Common.fxh",
         std::string("#ifndef INVERT_AMOUNT\n#define INVERT_AMOUNT 0.75\n#endif\n") + CommonHeader},
        {"a header that turns an exists true", later / "Half.fxh", ""},
    };
    for (const auto& c : cases) {
        std::ofstream(c.added, std::ios::binary) << c.text;
        EXPECT_EQ(Render(), Compiled) << c.name;
        EXPECT_NE(shown(), picture) << c.name;
        picture = shown();
        EXPECT_EQ(Render(), Cached) << c.name;
    }
}

TEST_F(EffectCacheRenderTest, PipelineCacheFileOfAnotherDeviceIsReplaced) {
    Render();
    const fs::path pipelines = data_ / "cache" / "pipelines.bin";
    ASSERT_TRUE(fs::exists(pipelines));
    const std::string saved = ReadAll(pipelines);
    ASSERT_GE(saved.size(), 32u);

    std::string foreign = saved;
    foreign[8] = static_cast<char>(foreign[8] ^ 0xFF);  // another vendor
    for (const std::string& bytes : {saved.substr(0, 31), foreign}) {
        std::ofstream(pipelines, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(Render(), Cached);
        EXPECT_EQ(ReadAll(pipelines).substr(0, 32), saved.substr(0, 32));
    }
}

// A folder, or a link to an endless device, in the place of a cache file is a miss: the
// program starts, compiles and renders.
TEST_F(EffectCacheRenderTest, CacheFilesReplacedByFoldersOrDevicesAreMisses) {
    EXPECT_EQ(Render(), Compiled);
    const fs::path pipelines = data_ / "cache" / "pipelines.bin";
    fs::path effectFile;
    for (const auto& entry : fs::directory_iterator(data_ / "cache" / "preset-effects")) effectFile = entry.path();
    ASSERT_FALSE(effectFile.empty());
    const struct {
        const char* name;
        fs::path file;
        bool device;
        const char* loaded;
    } cases[] = {
        {"pipeline cache as a folder", pipelines, false, Cached},
        {"pipeline cache as endless zeros", pipelines, true, Cached},
        {"effect cache as a folder", effectFile, false, Compiled},
        {"effect cache as endless zeros", effectFile, true, Compiled},
    };
    for (const auto& c : cases) {
        fs::remove(c.file);
        if (c.device) fs::create_symlink("/dev/zero", c.file);
        else fs::create_directory(c.file);
        EXPECT_EQ(Render(), c.loaded) << c.name;
        fs::remove(c.file);
        Render();
    }
}

}  // namespace

namespace {

// The folders that the program makes for itself pass its own judgement: a cache made under
// umask 002 while the user's primary group has other members is used on the next start.
TEST_F(EffectCacheRenderTest, ACacheMadeUnderAGroupUmaskIsUsedOnTheNextStart) {
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "Only the administrator can run the program in another account's group, with setpriv.";
    launcher_ = {"/usr/bin/setpriv", "--regid=" + std::to_string(other->group), "--clear-groups", "--"};
    const mode_t previous = umask(002);
    EXPECT_EQ(Render(), Compiled);
    EXPECT_EQ(Render(), Cached);
    umask(previous);
    for (const fs::path& folder : {data_ / "cache", data_ / "cache" / "preset-effects"}) {
        struct stat facts {};
        ASSERT_EQ(stat(folder.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_gid, other->group);
        EXPECT_EQ(facts.st_mode & 07777, 0755u) << folder;
    }
}

// The cache is read only from a folder that nobody else can change, so the user's own link to a
// shared, sticky folder there is named, though effect folders may be such links.
TEST_F(EffectCacheRenderTest, ACacheLinkedToASharedFolderIsNamed) {
    const fs::path shared = root_.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    fs::create_symlink(shared, data_ / "cache");
    const std::string named = shared.string() + " can be changed by other users, so Corvanta leaves " +
                              (data_ / "cache").string() + " out.";
    EXPECT_EQ(Render(), Compiled);
    EXPECT_NE(log_.find(named), std::string::npos) << log_;
}

}  // namespace

namespace {

mode_t ModeOf(const fs::path& path)
{
    struct stat facts {};
    EXPECT_EQ(lstat(path.c_str(), &facts), 0) << path;
    return facts.st_mode & 07777;
}

// Runs the program in another account's primary group, as a user whose group others share.
std::vector<std::string> InGroup(gid_t group)
{
    return {"/usr/bin/setpriv", "--regid=" + std::to_string(group), "--clear-groups", "--"};
}

bool CanRunInAnotherGroup(const std::optional<testing_support::Account>& other)
{
    return testing_support::CanPlantForOthers() && other && access("/usr/bin/setpriv", X_OK) == 0;
}

// The files that the program made for itself in the data folder: the settings and the caches.
std::vector<fs::path> OwnFilesIn(const fs::path& data)
{
    std::vector<fs::path> files = {data / "Corvanta.ini", data / "cache" / "pipelines.bin"};
    for (const auto& folder : fs::directory_iterator(data / "cache"))
        if (folder.is_directory())
            for (const auto& entry : fs::directory_iterator(folder.path()))
                if (entry.path().extension() == ".bin") files.push_back(entry.path());
    return files;
}

// Nobody else may change what the program reads back, whatever the umask; the picture it was asked
// for is the user's and follows the umask.
TEST_F(EffectCacheRenderTest, ItsOwnFilesAreClosedToOthersAndThePictureFollowsTheUmask)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    const struct {
        mode_t umask;
        bool inAnotherGroup;
    } cases[] = {{000, false}, {002, true}};
    for (const auto& c : cases) {
        if (c.inAnotherGroup && !CanRunInAnotherGroup(other)) continue;
        launcher_ = c.inAnotherGroup ? InGroup(other->group) : std::vector<std::string>{};
        fs::remove_all(data_ / "cache");
        fs::remove(data_ / "Corvanta.ini");
        fs::remove(root_.path() / "out.png");
        const mode_t previous = umask(c.umask);
        EXPECT_EQ(Render(), Compiled);
        EXPECT_EQ(Render(), Cached);
        umask(previous);
        const std::vector<fs::path> files = OwnFilesIn(data_);
        EXPECT_EQ(files.size(), 3u);
        for (const fs::path& file : files) EXPECT_EQ(ModeOf(file), 0644u) << file << " under umask " << c.umask;
        EXPECT_EQ(ModeOf(root_.path() / "out.png"), 0666u & ~c.umask);
    }
}

int TimesIn(const std::string& log, const std::string& sentence)
{
    int count = 0;
    for (size_t at = log.find(sentence); at != std::string::npos; at = log.find(sentence, at + 1)) ++count;
    return count;
}

uint64_t U64At(const std::string& bytes, size_t offset)
{
    uint64_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::string FloatBytes(float value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// What another user who knows the layout of a compiled effect could do: change a constant of its
// code, and make the payload's hash fit again. False when the constant is not there.
bool ChangeConstant(const fs::path& file, float from, float to)
{
    std::string bytes = ReadAll(file);
    // The magic, the version and the key, then the dependencies' paths and the lookups (two
    // strings each).
    size_t offset = 8 + 4 + 8;
    const auto skipStrings = [&](uint64_t stringsEach) {
        const uint64_t count = U64At(bytes, offset);
        offset += 8;
        for (uint64_t i = 0; i < count * stringsEach; ++i) offset += 8 + U64At(bytes, offset);
    };
    skipStrings(1);
    skipStrings(2);
    const size_t payload = offset + 8;
    size_t found = 0;
    for (size_t at = bytes.find(FloatBytes(from), payload); at != std::string::npos;
         at = bytes.find(FloatBytes(from), at + 4), ++found)
        bytes.replace(at, 4, FloatBytes(to));
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = payload; i < bytes.size(); ++i)
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ull;
    std::memcpy(bytes.data() + offset, &hash, sizeof hash);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return found > 0;
}

// Who may change one of the program's files: the user alone, everyone, a group with another
// member, or the user's private group, which is the user alone too; used tells whether the
// program may then use the file.
struct ChangeableBy {
    const char* name;
    mode_t mode;
    gid_t group;
    bool used;
};

std::vector<ChangeableBy> WhoMayChange()
{
    std::vector<ChangeableBy> cases = {{"written by the user alone", 0644, getegid(), true},
                                       {"written by everyone", 0666, getegid(), false}};
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (testing_support::CanPlantForOthers() && other)
        cases.push_back({"written by a group with another member", 0664, other->group, false});
    if (const std::optional<gid_t> own = testing_support::PrivateGroup())
        cases.push_back({"written by the user's private group", 0664, *own, true});
    return cases;
}

bool OpenTo(const fs::path& file, const ChangeableBy& changeable)
{
    std::error_code error;
    fs::permissions(file, fs::perms(changeable.mode), error);
    return !error && chown(file.c_str(), -1, changeable.group) == 0;
}

// A compiled effect or pipeline cache that somebody else can change is named and compiled anew:
// the picture stays the user's own, and the files are written again closed to others.
TEST_F(EffectCacheRenderTest, ACacheFileOthersCanChangeIsNotUsed)
{
    WritePreset("PreprocessorDefinitions=INVERT_AMOUNT=0.75\n");
    EXPECT_EQ(Render(), Compiled);
    const std::string own = ReadAll(root_.path() / "out.png");
    const fs::path pipelines = data_ / "cache" / "pipelines.bin";
    fs::path effectFile;
    for (const auto& entry : fs::directory_iterator(data_ / "cache" / "preset-effects")) effectFile = entry.path();
    ASSERT_FALSE(effectFile.empty());

    for (const ChangeableBy& c : WhoMayChange()) {
        fs::remove(effectFile);
        EXPECT_EQ(Render(), Compiled) << c.name;
        ASSERT_TRUE(ChangeConstant(effectFile, 0.75f, 0.25f)) << c.name;
        for (const fs::path& file : {effectFile, pipelines}) ASSERT_TRUE(OpenTo(file, c)) << c.name;
        EXPECT_EQ(Render(), c.used ? Cached : Compiled) << c.name;
        // Where the file is used, the changed constant reaches the picture.
        EXPECT_EQ(ReadAll(root_.path() / "out.png") == own, !c.used) << c.name;
        if (c.used) continue;
        for (const fs::path& file : {effectFile, pipelines}) {
            const std::string named = file.string() + " can be changed by other users, so Corvanta leaves it out and " +
                                      (file == effectFile ? "compiles the effect again." : "builds the pipelines afresh.");
            EXPECT_EQ(TimesIn(log_, named), 1) << c.name << log_;
            EXPECT_EQ(ModeOf(file), 0644u) << c.name;
        }
        EXPECT_EQ(Render(), Cached) << c.name;
    }
}

// Settings that somebody else can change are not used, nor written over: their effect folder is
// not searched, the start says so, and the picture is the one of the user's own effects.
TEST_F(EffectCacheRenderTest, SettingsOthersCanChangeAreNotUsed)
{
    const fs::path theirs = root_.path() / "theirs";
    fs::create_directory(theirs);
    std::ofstream(theirs / "Invert.fx", std::ios::binary)
        << std::string(CommonHeader) +
               "float4 RedPS(float4 position : SV_Position) : SV_Target { return float4(1.0, 0.0, 0.0, 1.0); }\n"
               "technique Invert { pass { VertexShader = FullscreenVS; PixelShader = RedPS; } }\n";
    EXPECT_EQ(Render(), Compiled);
    const std::string own = ReadAll(root_.path() / "out.png");

    const fs::path settings = data_ / "Corvanta.ini";
    const std::string planted = "[GENERAL]\r\nEffectSearchPaths=" + theirs.string() + "\r\n";
    const std::string named = settings.string() +
                              " can be changed by other users, so Corvanta leaves it out, starts with its default "
                              "settings and does not write over it.";
    for (const ChangeableBy& c : WhoMayChange()) {
        fs::remove(settings);
        std::ofstream(settings, std::ios::binary) << planted;
        ASSERT_TRUE(OpenTo(settings, c)) << c.name;
        Render();
        EXPECT_EQ(ReadAll(root_.path() / "out.png") == own, !c.used) << c.name;
        EXPECT_EQ(TimesIn(log_, named), c.used ? 0 : 1) << c.name << log_;
        if (!c.used) {
            EXPECT_EQ(ReadAll(settings), planted) << c.name;
        }
    }
}

}  // namespace
