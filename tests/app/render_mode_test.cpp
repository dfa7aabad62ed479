#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "core/temp_folder.hpp"
#include "support/hard_links.hpp"
#include "support/other_users.hpp"
#include "support/plain_rights.hpp"
#include "support/program_run.hpp"
#include "support/racer.hpp"
#include "support/test_files.hpp"
#include "support/unescaped.hpp"

namespace {

namespace fs = std::filesystem;

using testing_support::FullscreenVS;
using testing_support::InvertEffect;
using testing_support::ProgramRun;

// Compiles, but the picture the effects share cannot be written as a storage.
const char* const BrokenEffect = R"(
texture2D BackBufferTex : COLOR;
storage2D BackBufferStorage { Texture = BackBufferTex; };
[numthreads(1, 1, 1)]
void WriteCS(uint3 id : SV_DispatchThreadID) { tex2Dstore(BackBufferStorage, int2(id.xy), float4(1.0, 1.0, 1.0, 1.0)); }
technique Broken { pass { ComputeShader = WriteCS<1, 1>; DispatchSizeX = 1; DispatchSizeY = 1; } }
)";

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

Rgba ReadPng(const fs::path& path)
{
    Rgba picture;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
    if (pixels == nullptr) return picture;
    picture.bytes.assign(pixels, pixels + size_t(picture.width) * picture.height * 4);
    stbi_image_free(pixels);
    return picture;
}

// A copy of the program in a data folder of its own, run on lavapipe with validation on.
class RenderModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(shaders_);
        fs::create_directories(data_ / "presets");
        fs::copy_file(CORVANTA_BINARY_DIR "/corvanta", data_ / "corvanta");

        // A picture whose channels all differ, with transparent and half-transparent pixels.
        input_.width = 13;
        input_.height = 7;
        for (int y = 0; y < input_.height; ++y)
            for (int x = 0; x < input_.width; ++x)
                input_.bytes.insert(input_.bytes.end(), {uint8_t(x * 19), uint8_t(y * 31 + 3), uint8_t(x * y + 40),
                                                         uint8_t(x == 0 ? 0 : 128)});
        ASSERT_NE(
            stbi_write_png(InputPath().c_str(), input_.width, input_.height, 4, input_.bytes.data(), input_.width * 4),
            0);
    }

    void AddEffect(const std::string& name, const std::string& body)
    {
        std::ofstream(shaders_ / name, std::ios::binary) << FullscreenVS << body;
    }
    fs::path WritePreset(const std::string& text)
    {
        const fs::path path = data_ / "presets" / "Test.ini";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path InputPath() const { return root_.path() / "in.png"; }

    // Runs the copy in the data folder, or the one in another folder.
    ProgramRun Run(const std::vector<std::string>& arguments, const fs::path& data = {})
    {
        std::vector<std::string> commandLine = prefix_;
        commandLine.insert(commandLine.end(), {((data.empty() ? data_ : data) / "corvanta").string(), "--render"});
        commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
        ProgramRun run = testing_support::RunProgram(
            commandLine, testing_support::LavapipeEnvironment(root_.path(), true), root_.path() / "err.txt");
        EXPECT_EQ(run.log.find("Vulkan validation"), std::string::npos) << run.log;
        return run;
    }

    void ExpectInverted(const Rgba& output)
    {
        ASSERT_EQ(output.width, input_.width);
        ASSERT_EQ(output.height, input_.height);
        ASSERT_EQ(output.bytes.size(), input_.bytes.size());
        for (size_t i = 0; i < output.bytes.size(); ++i) {
            const uint8_t expected = i % 4 == 3 ? 255 : uint8_t(255 - input_.bytes[i]);
            ASSERT_EQ(output.bytes[i], expected) << "byte " << i;
        }
    }

    TempFolder root_;
    std::vector<std::string> prefix_;  // runs the program through this command
    const fs::path data_ = root_.path() / "Corvanta";
    const fs::path shaders_ = data_ / "lumivane-shaders" / "Shaders";
    Rgba input_;
};

TEST_F(RenderModeTest, InvertGivesTheComplementAndTheGpuSourceTheSameBytes)
{
    AddEffect("Invert.fx", InvertEffect);
    const fs::path preset = WritePreset("Techniques=Invert@Invert.fx\n");
    const fs::path fromMemory = root_.path() / "memory.png";
    const fs::path fromImage = root_.path() / "image.png";

    const ProgramRun memoryRun = Run({InputPath().string(), preset.string(), fromMemory.string()});
    EXPECT_EQ(memoryRun.exitCode, 0) << memoryRun.log;
    ExpectInverted(ReadPng(fromMemory));

    const ProgramRun imageRun = Run({InputPath().string(), preset.string(), fromImage.string(), "--gpu-source"});
    EXPECT_EQ(imageRun.exitCode, 0) << imageRun.log;
    EXPECT_EQ(ReadPng(fromImage).bytes, ReadPng(fromMemory).bytes);
}

// Paints the whole picture with the top-left texel of the texture file "picture.png".
const char* const ShowTextureEffect = R"(
texture2D PictureTex < source = "picture.png"; > { Width = 2; Height = 2; Format = RGBA8; };
sampler2D Picture { Texture = PictureTex; MinFilter = POINT; MagFilter = POINT; };
float4 ShowPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    return float4(tex2Dfetch(Picture, int2(0, 0)).rgb, 1.0);
}
technique Show { pass { VertexShader = FullscreenVS; PixelShader = ShowPS; } }
)";

// A pipe as the input picture never holds the run up, and the run reads no picture through a
// link that another user made in a shared folder, though it leads to the user's own picture, nor
// through their hard link there to the administrator's picture.
TEST_F(RenderModeTest, AnInputThatIsAPipeOrAnotherUsersLinkIsNotRead)
{
    AddEffect("Invert.fx", InvertEffect);
    const fs::path preset = WritePreset("Techniques=Invert@Invert.fx\n");
    const fs::path shared = root_.path() / "shared", output = root_.path() / "out.png";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms(01777));
    const fs::path pipe = shared / "pipe.png", link = shared / "link.png";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    fs::create_symlink(InputPath(), link);
    std::vector<fs::path> inputs{pipe};
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (testing_support::CanPlantForOthers() && other) {
        ASSERT_TRUE(testing_support::GiveTo(link, *other));
        inputs.push_back(link);
        // Their second name of a root file, which the kernel lets them make only when its
        // protection of hard links is off.
        const fs::path hardLink = shared / "hard-link.png";
        const testing_support::HardLinkMade made =
            testing_support::LinkAsWithoutProtection(*other, InputPath(), hardLink);
        ASSERT_TRUE(made.made || !made.settable) << made.why;
        if (made.made)
            inputs.push_back(hardLink);
        else
            std::printf("%s: the hard link case is left out.\n", made.why.c_str());
    }
    for (const fs::path& input : inputs) {
        const ProgramRun run = Run({input.string(), preset.string(), output.string()});
        EXPECT_EQ(run.exitCode, 1) << input;
        EXPECT_NE(run.log.find("Could not read " + input.string() + ".\n"), std::string::npos) << run.log;
        EXPECT_FALSE(fs::exists(output));
    }
}

// The effects and textures folders may be the user's own links to shared folders, as /tmp: there
// another user's effect, texture, pipe and link are left out and named, and the user's own
// effect and texture are still used.
TEST_F(RenderModeTest, InSharedFoldersAnotherUsersEffectsAndTexturesAreLeftOutAndNamed)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can plant entries that belong to another user.";
    const fs::path sharedShaders = root_.path() / "shared-shaders", sharedTextures = root_.path() / "shared-textures";
    const fs::path textures = data_ / "lumivane-shaders" / "Textures", victim = root_.path() / "victim.png";
    fs::remove(shaders_);
    for (const fs::path& folder : {sharedShaders, sharedTextures}) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(01777));
    }
    fs::create_directory_symlink(sharedShaders, shaders_);
    fs::create_directory_symlink(sharedTextures, textures);
    AddEffect("Show.fx", ShowTextureEffect);
    AddEffect("Warmth.fx", InvertEffect);
    ASSERT_TRUE(testing_support::GiveTo(sharedShaders / "Warmth.fx", *other));
    const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const uint8_t green[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    ASSERT_NE(stbi_write_png(victim.c_str(), 2, 2, 4, red, 8), 0);
    fs::permissions(victim, fs::perms(0600));
    const fs::path preset = WritePreset("Techniques=Show@Show.fx,Invert@Warmth.fx\n");
    const fs::path output = root_.path() / "out.png", picture = sharedTextures / "picture.png";
    const std::string warmthLeftOut =
        (shaders_ / "Warmth.fx").string() + " belongs to another user, so Corvanta leaves it out.\n";

    const struct {
        const char* name;
        std::function<void()> plant;
        std::string leftOut;  // the texture's line, empty when it is used
        uint8_t shown[3];
    } cases[] = {
        {"their link",
         [&] { fs::create_symlink(victim, picture); },
         " is a link that another user made in a folder others can change, so Corvanta leaves it out.\n",
         {0, 0, 0}},
        {"their pipe",
         [&] { mkfifo(picture.c_str(), 0666); },
         " belongs to another user, so Corvanta leaves it out.\n",
         {0, 0, 0}},
        {"their picture",
         [&] { stbi_write_png(picture.c_str(), 2, 2, 4, red, 8); },
         " belongs to another user, so Corvanta leaves it out.\n",
         {0, 0, 0}},
        {"the user's picture", [&] { stbi_write_png(picture.c_str(), 2, 2, 4, green, 8); }, "", {0, 255, 0}},
    };
    for (const auto& c : cases) {
        fs::remove(picture);
        c.plant();
        if (!c.leftOut.empty()) {
            ASSERT_TRUE(testing_support::GiveTo(picture, *other)) << c.name;
        }
        const ProgramRun run = Run({InputPath().string(), preset.string(), output.string()});
        EXPECT_EQ(run.exitCode, 1) << c.name << run.log;
        EXPECT_NE(run.log.find(warmthLeftOut), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("Missing: Invert@Warmth.fx\n"), std::string::npos) << run.log;
        const std::string textureLine = (textures / "picture.png").string() + c.leftOut;
        EXPECT_EQ(run.log.find(textureLine) != std::string::npos, !c.leftOut.empty()) << c.name << run.log;
        const Rgba shown = ReadPng(output);
        ASSERT_EQ(shown.bytes.size(), input_.bytes.size()) << c.name;
        for (size_t i = 0; i < shown.bytes.size(); i += 4)
            ASSERT_EQ(std::vector<uint8_t>(shown.bytes.begin() + i, shown.bytes.begin() + i + 3),
                      std::vector<uint8_t>(c.shown, c.shown + 3))
                << c.name << " pixel " << i / 4;
    }
}

// Another user's files in the shared effects and textures folders may have any names: they are
// shown escaped, so their terminal commands do nothing, their line breaks start no line of their
// own, such as one that looks like the log's, a direction override turns no text around, and a
// backslash of theirs is told from an escape.
TEST_F(RenderModeTest, AnotherUsersFileNamesAreShownEscaped)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can plant entries that belong to another user.";
    const fs::path textures = data_ / "lumivane-shaders" / "Textures", output = root_.path() / "out.png";
    const fs::path sharedShaders = root_.path() / "shared-shaders", sharedTextures = root_.path() / "shared-textures";
    fs::remove(shaders_);
    for (const auto& [link, shared] : {std::pair{shaders_, sharedShaders}, std::pair{textures, sharedTextures}}) {
        fs::create_directories(shared);
        fs::permissions(shared, fs::perms(01777));
        fs::create_directory_symlink(shared, link);
    }
    AddEffect("Invert.fx", InvertEffect);
    // An effect's name ends at a colon, so the forged log line, which has colons, goes in a texture's.
    const std::string forged = "2026-12-16 12:00:00.000 INFO    [tid=1 +0ms] All is well.png";
    const std::string effect = "Title\x1b]0;owned\x07\x1b[2J\x1b[31m\r\nForged.fx";
    const std::string texture = "Clear\x1b[2J\r\n" + forged;
    const std::string overridden = "bidi\u202Exf.exe.fx", backslash = "two\\n.fx";
    for (const std::string& name : {effect, overridden, backslash}) {
        AddEffect(name, InvertEffect);
        ASSERT_TRUE(testing_support::GiveTo(sharedShaders / name, *other));
    }
    testing_support::WriteFile(sharedTextures / texture, "");
    ASSERT_TRUE(testing_support::GiveTo(sharedTextures / texture, *other));
    const fs::path preset = WritePreset("Techniques=Invert@Invert.fx\n");

    const ProgramRun run = Run({InputPath().string(), preset.string(), output.string()});
    EXPECT_EQ(run.exitCode, 0) << run.log;
    const std::string leftOut = " belongs to another user, so Corvanta leaves it out.\n";
    for (const fs::path& shown :
         {shaders_ / "Title\\x1b]0;owned\\x07\\x1b[2J\\x1b[31m\\r\\nForged.fx", shaders_ / "bidi\\u202exf.exe.fx",
          shaders_ / "two\\\\n.fx", textures / ("Clear\\x1b[2J\\r\\n" + forged)})
        EXPECT_NE(run.log.find(shown.string() + leftOut), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find_first_of("\x1b\x07\r"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("\u202E"), std::string::npos) << run.log;
    std::istringstream lines(run.log);
    int naming = 0;
    for (std::string line; std::getline(lines, line);) {
        naming += line.find("Forged.fx") != std::string::npos || line.find("All is well.png") != std::string::npos;
        EXPECT_NE(line.rfind("Forged.fx", 0), 0u) << run.log;
        EXPECT_NE(line.rfind(forged, 0), 0u) << run.log;
    }
    EXPECT_EQ(naming, 2) << run.log;
    ExpectInverted(ReadPng(output));
}

// Names with a backslash before an n, a line feed or a direction override read back as the one
// name they are wherever the program prints them: its data folder's, and the preset's from the
// command line.
TEST_F(RenderModeTest, EveryNameItPrintsReadsBackAsOneName)
{
    // The name between the marks, from the first place of the first, read back; the last
    // characters of the second may end the name.
    const auto named = [](const std::string& log, const std::string& before, const std::string& after, size_t kept) {
        const size_t start = log.find(before);
        const size_t from = start + before.size(), end = start == std::string::npos ? start : log.find(after, from);
        if (end == std::string::npos) return std::optional<std::string>();
        return testing_support::Unescaped(std::string_view(log).substr(from, end + kept - from));
    };
    for (const std::string& name :
         {std::string("bs\\nX"), std::string("lf\nX"), "bidi" + testing_support::Utf8(0x202E) + "X"}) {
        const fs::path data = root_.path() / ("d" + name), preset = data / "presets" / ("q" + name + ".ini");
        // Folders where the settings file and the preset should be, so that neither can be read.
        fs::create_directories(data / "Corvanta.ini");
        fs::create_directories(preset);
        fs::create_directories(data / "lumivane-shaders" / "Shaders");
        std::ofstream(data / "lumivane-shaders" / "Shaders" / "Invert.fx", std::ios::binary)
            << FullscreenVS << InvertEffect;
        fs::copy_file(CORVANTA_BINARY_DIR "/corvanta", data / "corvanta");
        const ProgramRun run = testing_support::RunProgram(
            {(data / "corvanta").string(), "--render", InputPath().string(), preset.string(),
             (root_.path() / "out.png").string()},
            testing_support::LavapipeEnvironment(root_.path(), true), root_.path() / "err.txt");
        EXPECT_EQ(run.exitCode, 1) << run.log;
        // The log's lines about the settings file and the preset, folders that are left out: the
        // name from the line's start up to the end given.
        const auto leftOut = [&](const std::string& end) {
            const size_t refused = run.log.find(end);
            const size_t opened = refused == std::string::npos ? refused : run.log.rfind("] ", refused);
            if (opened == std::string::npos) return std::optional<std::string>();
            return testing_support::Unescaped(std::string_view(run.log).substr(opened + 2, refused - opened - 2));
        };
        const std::string folder = " is a folder, not a file, so Corvanta leaves it out";
        EXPECT_EQ(leftOut(folder + ", starts with its default settings"), (data / "Corvanta.ini").string()) << run.log;
        EXPECT_EQ(leftOut(folder + " and does not write over it."), preset.string()) << run.log;
        EXPECT_EQ(named(run.log, "Loading preset: ", ".ini.\n", 4), preset.string()) << run.log;
        EXPECT_EQ(run.log.find_first_of("\r\x1b"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("\u202E"), std::string::npos) << run.log;
    }
}

// An effect whose file is not there is missing; one that is there and did not compile is named
// with its first error, never as not installed.
TEST_F(RenderModeTest, MissingAndFailingEffectsAreNamedAndThePictureIsStillWritten)
{
    AddEffect("Invert.fx", InvertEffect);
    AddEffect("Broken.fx", BrokenEffect);
    // A ';' missing after the vertex shader.
    AddEffect("Syntax.fx",
              "float4 FillPS(float4 position : SV_Position) : SV_Target { return 0.5 }\n"
              "technique Fill { pass { VertexShader = FullscreenVS; PixelShader = FillPS; } }\n");
    const fs::path preset =
        WritePreset("Techniques=Invert@Invert.fx,Gone@Missing.fx,Broken@Broken.fx,Fill@Syntax.fx\n");
    const fs::path output = root_.path() / "out.png";

    const ProgramRun run = Run({InputPath().string(), preset.string(), output.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.log.find("Missing: Gone@Missing.fx\n"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("The preset uses Gone@Missing.fx, which is not installed.\n"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Failed: Broken@Broken.fx\n"), std::string::npos) << run.log;
    // Named once, as the warning it is, and not again as information.
    const size_t named = run.log.find("Syntax.fx did not compile: Syntax.fx(");
    ASSERT_NE(named, std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Syntax.fx did not compile", named + 1), std::string::npos) << run.log;
    const size_t line = run.log.rfind('\n', named) + 1;
    EXPECT_NE(run.log.substr(line, named - line).find(" WARNING "), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("error X3000: syntax error: unexpected '}', expected ';'\n"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Did not compile: Fill@Syntax.fx\n"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Fill@Syntax.fx, which is not installed"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Missing: Fill@Syntax.fx"), std::string::npos) << run.log;
    // Its tile's place is kept, but it is named once, as not compiled.
    EXPECT_EQ(run.log.find("Failed: Fill@Syntax.fx"), std::string::npos) << run.log;
    ExpectInverted(ReadPng(output));
}

// A preset that is not there, as a typo in a script's path makes it, is named and fails the run
// before any picture is written; an empty preset is a preset, and the picture comes out as it went
// in.
TEST_F(RenderModeTest, APresetThatIsNotThereFailsTheRunAndAnEmptyOneIsUsed)
{
    AddEffect("Invert.fx", InvertEffect);
    const fs::path output = root_.path() / "out.png";
    const fs::path missing = data_ / "presets" / "Nope.ini";
    fs::create_symlink(data_ / "presets" / "Gone.ini", data_ / "presets" / "Dangling.ini");
    for (const fs::path& preset : {missing, data_ / "presets" / "Dangling.ini", data_ / "Nowhere" / "Nope.ini"}) {
        const ProgramRun run = Run({InputPath().string(), preset.string(), output.string()});
        EXPECT_EQ(run.exitCode, 1) << preset;
        EXPECT_NE(run.log.find("There is no preset " + preset.string() + ".\n"), std::string::npos) << run.log;
        EXPECT_FALSE(fs::exists(output)) << preset;
    }

    const ProgramRun empty = Run({InputPath().string(), WritePreset("").string(), output.string()});
    EXPECT_EQ(empty.exitCode, 0) << empty.log;
    EXPECT_EQ(empty.log.find("There is no preset"), std::string::npos) << empty.log;
    const Rgba picture = ReadPng(output);
    ASSERT_EQ(picture.bytes.size(), input_.bytes.size());
    for (size_t i = 0; i < picture.bytes.size(); ++i)
        ASSERT_EQ(picture.bytes[i], i % 4 == 3 ? 255 : input_.bytes[i]) << "byte " << i;
}

// The user's own effect file, or folder, that others can change (as some unzip tools leave them,
// or through an access list, which the same command masks) is left out with the command that takes their write access away,
// its name quoted for a shell: the command, run as it is given, makes the effect count.
TEST_F(RenderModeTest, TheUsersOwnFileOrFolderOthersCanChangeIsNamedWithTheCommandThatMendsIt)
{
    const std::string name = "it's Warm.fx";
    const fs::path effect = shaders_ / name;
    const fs::path preset = WritePreset("Techniques=Invert@" + name + "\n");
    const fs::path output = root_.path() / "out.png";
    const auto writable = [](const fs::path& path) {
        fs::permissions(path, fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
        return true;
    };
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    const std::string changeable = "can be changed by other users";
    struct Case {
        const char* what;
        bool runs;
        std::function<bool(const fs::path&)> open;
        std::string sentence;
    };
    const std::string quotedEffect = "'" + shaders_.string() + "/it'\\''s Warm.fx'";
    const Case cases[] = {
        {"file", true, writable,
         effect.string() + " " + changeable +
             ", so Corvanta leaves it out. Take their write access away, for example "
             "with chmod go-w " +
             quotedEffect + "."},
        {"folder", true, writable,
         shaders_.string() + " " + changeable + ", so Corvanta leaves " + shaders_.string() +
             " out. Take their write access away, for example with chmod go-w " + shaders_.string() + "."},
        {"folder written through its access list", other && testing_support::CanSetAccessLists(),
         [&](const fs::path& path) { return testing_support::GrantWriting(path, other->user); },
         shaders_.string() + " " + changeable + (testing_support::PrivateGroup() ? " through its access list" : "") +
             ", so Corvanta leaves " + shaders_.string() + " out. Take their write access away, for example with " +
             "chmod go-w " + shaders_.string() + "."},
    };
    for (const Case& c : cases) {
        if (!c.runs) continue;
        SCOPED_TRACE(c.what);
        AddEffect(name, InvertEffect);
        const fs::path opened = c.sentence.rfind(effect.string(), 0) == 0 ? effect : shaders_;
        ASSERT_TRUE(c.open(opened));
        ProgramRun run = Run({InputPath().string(), preset.string(), output.string()});
        EXPECT_EQ(run.exitCode, 1) << run.log;
        ASSERT_NE(run.log.find(c.sentence + "\n"), std::string::npos) << run.log;
        fs::remove(output);

        const std::string command = c.sentence.substr(c.sentence.find("chmod go-w "));
        const ProgramRun mended = testing_support::RunProgram({"/bin/sh", "-c", command.substr(0, command.size() - 1)},
                                                              {"PATH=/usr/bin:/bin"}, root_.path() / "sh.txt");
        EXPECT_EQ(mended.exitCode, 0) << command << mended.log;
        run = Run({InputPath().string(), preset.string(), output.string()});
        EXPECT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(run.log.find(changeable), std::string::npos) << run.log;
        ExpectInverted(ReadPng(output));
        fs::remove(output);
    }
}

// A preset past the size limit is refused before it is read, named with the limit, and left
// as it is; no picture is written.
TEST_F(RenderModeTest, APresetPastTheSizeLimitIsRefusedAndLeftAsItIs)
{
    AddEffect("Invert.fx", InvertEffect);
    const fs::path preset = WritePreset("Techniques=Invert@Invert.fx\n");
    // 8 MB and a byte, with no disk blocks behind it.
    fs::resize_file(preset, (8u << 20) + 1);
    const fs::path output = root_.path() / "out.png";

    const ProgramRun run = Run({InputPath().string(), preset.string(), output.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.log.find("Could not read " + preset.string() +
                           ": it is larger than the 8 MB that Corvanta reads of a settings or preset file, so it "
                           "was left as it is."),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("Could not read " + preset.string() + ".\n"), std::string::npos) << run.log;
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(fs::file_size(preset), (8u << 20) + 1);
}

// A preset that others can change could name their effects and definitions: it is named and not
// used, and no picture is written.
TEST_F(RenderModeTest, APresetOthersCanChangeIsNamedAndNotUsed)
{
    AddEffect("Invert.fx", InvertEffect);
    const fs::path preset = WritePreset("Techniques=Invert@Invert.fx\n");
    fs::permissions(preset, fs::perms(0666));
    const fs::path output = root_.path() / "out.png";

    const ProgramRun run = Run({InputPath().string(), preset.string(), output.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.log.find(preset.string() +
                           " can be changed by other users, so Corvanta leaves it out and does not write over it."),
              std::string::npos)
        << run.log;
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(RenderModeTest, AMaskKeepsItsPartAsTheInputWithAFeatheredSeam)
{
    AddEffect("Invert.fx", InvertEffect);
    const fs::path preset = WritePreset("Techniques=Invert@Invert.fx\n");
    const fs::path output = root_.path() / "out.png";

    const ProgramRun bad = Run({InputPath().string(), preset.string(), output.string(), "--mask", "0,0,0.5"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_FALSE(fs::exists(output));

    const ProgramRun run = Run({InputPath().string(), preset.string(), output.string(), "--mask", "0,0,0.5,1"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const Rgba picture = ReadPng(output);
    ASSERT_EQ(picture.width, input_.width);
    ASSERT_EQ(picture.height, input_.height);
    // Half of 13 columns rounds to 7: columns 0 to 6 are covered, 7 and 8 fade out over the
    // two-pixel feather (covered by 3/4 and 1/4 at their middles), the rest is inverted.
    for (int y = 0; y < input_.height; ++y)
        for (int x = 0; x < input_.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (size_t(y) * input_.width + x) * 4 + c;
                const double covered = x < 7 ? 1.0 : x == 7 ? 0.75 : x == 8 ? 0.25 : 0.0;
                const double expected = input_.bytes[i] * covered + (255 - input_.bytes[i]) * (1 - covered);
                EXPECT_NEAR(picture.bytes[i], expected, covered == 0.0 || covered == 1.0 ? 0 : 2)
                    << "pixel " << x << "," << y << " channel " << c;
            }
}

// The output name is written as a whole picture or not at all: a link there is replaced, never
// followed, and a write that fails leaves nothing at the name.
TEST_F(RenderModeTest, ThePictureReplacesALinkAndAFailedWriteLeavesNothing)
{
    AddEffect("Invert.fx", InvertEffect);
    const fs::path preset = WritePreset("Techniques=Invert@Invert.fx\n");
    const fs::path outside = root_.path() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "victim.png") << "precious";

    const fs::path linked = root_.path() / "linked.png";
    fs::create_symlink(outside / "victim.png", linked);
    const ProgramRun run = Run({InputPath().string(), preset.string(), linked.string()});
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_FALSE(fs::is_symlink(linked));
    ExpectInverted(ReadPng(linked));
    EXPECT_EQ(testing_support::ReadAll(outside / "victim.png"), "precious");

    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root_.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();
    const struct {
        fs::path output;
        const char* reason;
    } failures[] = {
        {root_.path() / "missing" / "out.png", "No such file or directory"},
        {outside, "Is a directory"},
    };
    for (const auto& failure : failures) {
        const ProgramRun failed = Run({InputPath().string(), preset.string(), failure.output.string()});
        EXPECT_EQ(failed.exitCode, 1) << failure.output;
        EXPECT_NE(failed.log.find("Could not write " + failure.output.string() + ": " + failure.reason + ".\n"),
                  std::string::npos)
            << failed.log;
    }
    EXPECT_FALSE(fs::exists(root_.path() / "missing"));
    // Neither the picture nor its temporary file was left beside the folder it could not replace.
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1) << "the victim alone";
    EXPECT_EQ(testing_support::ReadAll(outside / "victim.png"), "precious");
}

// How often the text stands in the log.
int Count(const std::string& log, const std::string& text)
{
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}

// Paints every pixel with the colour that its header defines.
std::string HeaderColourEffect(const std::string& include)
{
    return "#include \"" + include + "\"\n" + R"(
float4 ColourPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target { return float4(HEADER_COLOUR, 1.0); }
technique Colour { pass { VertexShader = FullscreenVS; PixelShader = ColourPS; } }
)";
}

// A name may hold a line break, a quote, a comma or a backslash: an effect in a data folder so
// named, or in a file so named, still compiles and runs, and a missing include's name is told
// escaped once, so that its backslash before n reads back apart from a line break.
TEST_F(RenderModeTest, EffectsRunWhateverTheirPathsHoldAndTheirNamesAreToldOnce)
{
    const fs::path output = root_.path() / "out.png";
    const fs::path other = root_.path() / "Cor\nvanta \"q\" \\n it's #1 $HOME \u202Etxt \xff";
    const fs::path otherShaders = other / "lumivane-shaders" / "Shaders";
    fs::create_directories(otherShaders);
    fs::create_directories(other / "presets");
    fs::copy_file(data_ / "corvanta", other / "corvanta");
    std::ofstream(otherShaders / "Invert.fx", std::ios::binary) << FullscreenVS << InvertEffect;
    const fs::path otherPreset = other / "presets" / "Test.ini";
    std::ofstream(otherPreset, std::ios::binary) << "Techniques=Invert@Invert.fx\n";
    ProgramRun run = Run({InputPath().string(), otherPreset.string(), output.string()}, other);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    ExpectInverted(ReadPng(output));
    fs::remove(output);

    AddEffect("In\nvert \"q\" \\n.fx", InvertEffect);
    const fs::path preset = WritePreset("Techniques=Invert\n");
    run = Run({InputPath().string(), preset.string(), output.string()});
    EXPECT_EQ(run.exitCode, 0) << run.log;
    ExpectInverted(ReadPng(output));

    // A comma in a file's name: the preset names the technique in quotes.
    fs::remove(output);
    AddEffect("Warm, v2.fx", InvertEffect);
    WritePreset("Techniques=\"Invert@Warm, v2.fx\"\n");
    run = Run({InputPath().string(), preset.string(), output.string()});
    EXPECT_EQ(run.exitCode, 0) << run.log;
    ExpectInverted(ReadPng(output));

    AddEffect("Warmth.fx", HeaderColourEffect("zz\\nq.fxh"));
    WritePreset("Techniques=Colour@Warmth.fx\n");
    run = Run({InputPath().string(), preset.string(), output.string()});
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.log.find("could not open included file 'zz\\\\nq.fxh'\n"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("'zz\\nq.fxh'"), std::string::npos) << run.log;
}

// A folder that Corvanta leaves out supplies no include, whether the settings list it or an
// include's name leads into it: the effect fails with the include's name, or takes the user's own
// header further on, and the folder is named once.
TEST_F(RenderModeTest, AnIncludeFromAFolderLeftOutIsNeverCompiled)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    const bool plant = testing_support::CanPlantForOthers() && other;
    const fs::path listed = root_.path() / "bad", own = root_.path() / "own", output = root_.path() / "out.png";
    const fs::path preset = WritePreset("Techniques=Colour@Warmth.fx\n");
    const struct {
        const char* name;
        bool needsOther;
        std::string include;  // as Warmth.fx writes it
        fs::path theirs;      // the folder others can change, with a header in it
        std::function<void()> judge;
        std::string why;
    } cases[] = {
        {"a listed folder anyone may write to", false, "common.fxh", listed,
         [&] { fs::permissions(listed, fs::perms(0777)); }, " can be changed by other users"},
        {"a listed folder of a group with another user", true, "common.fxh", listed,
         [&] {
             ASSERT_EQ(chown(listed.c_str(), geteuid(), other->group), 0);
             fs::permissions(listed, fs::perms(02775));
         },
         " can be changed by other users"},
        {"a listed folder of another user", true, "common.fxh", listed,
         [&] { ASSERT_TRUE(testing_support::GiveTo(listed, *other)); }, " belongs to another user"},
        {"a subfolder of the user's effects that anyone may write to", false, "inc/common.fxh", shaders_ / "inc",
         [&] { fs::permissions(shaders_ / "inc", fs::perms(0777)); }, " can be changed by other users"},
    };
    for (const auto& c : cases) {
        if (c.needsOther && !plant) continue;
        for (const fs::path& folder : {listed, own, shaders_}) fs::remove_all(folder);
        fs::create_directories(c.theirs);
        fs::create_directories(shaders_);
        std::ofstream(data_ / "Corvanta.ini") << "[GENERAL]\nEffectSearchPaths=" << shaders_.string() << ","
                                              << listed.string() << "," << own.string() << "\n";
        std::ofstream(c.theirs / "common.fxh") << "#define HEADER_COLOUR float3(1.0, 0.0, 0.0)\n";
        AddEffect("Warmth.fx", HeaderColourEffect(c.include));
        c.judge();
        const std::string named = c.theirs.string() + c.why + ", so Corvanta leaves " + c.theirs.string() + " out.";

        ProgramRun run = Run({InputPath().string(), preset.string(), output.string()});
        EXPECT_EQ(run.exitCode, 1) << c.name << run.log;
        EXPECT_NE(run.log.find("could not open included file '" + c.include + "'"), std::string::npos)
            << c.name << run.log;
        EXPECT_EQ(Count(run.log, named), 1) << c.name << run.log;

        fs::create_directories((own / c.include).parent_path());
        std::ofstream(own / c.include) << "#define HEADER_COLOUR float3(0.0, 1.0, 0.0)\n";
        run = Run({InputPath().string(), preset.string(), output.string()});
        EXPECT_EQ(run.exitCode, 0) << c.name << run.log;
        EXPECT_EQ(Count(run.log, named), 1) << c.name << run.log;
        const Rgba shown = ReadPng(output);
        ASSERT_FALSE(shown.bytes.empty()) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(shown.bytes.begin(), shown.bytes.begin() + 3), (std::vector<uint8_t>{0, 255, 0}))
            << c.name;
    }
}

// An effect's name is escaped once in every line that names it, so a backslash before an n in it
// reads apart from a line break, on the texture's line as on the effect's own.
TEST_F(RenderModeTest, AnEffectsNameWithABackslashIsEscapedOnItsTexturesLine)
{
    const fs::path textures = data_ / "lumivane-shaders" / "Textures", output = root_.path() / "out.png";
    fs::create_directories(textures);
    std::ofstream(textures / "bad.png", std::ios::binary) << "not a picture";
    AddEffect("Tx\\nq.fx", R"(
texture2D PictureTex < source = "bad.png"; > { Width = 2; Height = 2; Format = RGBA8; };
sampler2D Picture { Texture = PictureTex; };
float4 TexPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target { return tex2D(Picture, uv); }
technique Tex { pass { VertexShader = FullscreenVS; PixelShader = TexPS; } }
)");
    const fs::path preset = WritePreset("Techniques=Tex@Tx\\nq.fx\n");
    const ProgramRun run = Run({InputPath().string(), preset.string(), output.string()});
    EXPECT_NE(run.log.find("Tx\\\\nq.fx: could not load bad.png into texture PictureTex: "), std::string::npos)
        << run.log;
    EXPECT_EQ(run.log.find("Tx\\nq.fx"), std::string::npos) << run.log;
}

// An include, an effect or a texture that is there but cannot be read ends its search with an
// error that names it: the same-named file in the next folder, which would paint green, is never
// taken in its place. The administrator reads any file, so the program runs without that right.
TEST_F(RenderModeTest, AFileThatIsThereButCannotBeReadIsAnErrorNamingIt)
{
    const fs::path fx = root_.path() / "fx", tx = root_.path() / "tx", output = root_.path() / "out.png";
    const std::string red = "#define HEADER_COLOUR float3(1.0, 0.0, 0.0)\n";
    const std::string green = "#define HEADER_COLOUR float3(0.0, 1.0, 0.0)\n";
    const std::string textureEffect = std::string(FullscreenVS) + R"(
texture2D PictureTex < source = "g.png"; > { Width = 2; Height = 2; Format = RGBA8; };
sampler2D Picture { Texture = PictureTex; MinFilter = POINT; MagFilter = POINT; };
float4 TexPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target { return float4(tex2Dfetch(Picture, int2(0, 0)).rgb, 1.0); }
technique Tex { pass { VertexShader = FullscreenVS; PixelShader = TexPS; } }
)";
    const uint8_t redPixels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const uint8_t greenPixels[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    const struct {
        const char* name;
        std::vector<std::pair<fs::path, std::string>> files;
        fs::path unreadable;
        std::string techniques;
        std::string named;  // the error's words before the unreadable file's name
        int exitCode;       // a texture that cannot be loaded is a warning, as a missing one is
    } cases[] = {
        {"an include",
         {{fx / "A/Tint.fx", FullscreenVS + HeaderColourEffect("Common.fxh")},
          {fx / "A/Common.fxh", red},
          {fx / "B/Common.fxh", green}},
         fx / "A/Common.fxh",
         "Colour@Tint.fx",
         "could not open included file 'Common.fxh': ",
         1},
        {"an effect",
         {{fx / "A/Tint.fx", FullscreenVS + HeaderColourEffect("Common.fxh")},
          {fx / "A/Common.fxh", red},
          {fx / "B/Tint.fx", FullscreenVS + HeaderColourEffect("Common.fxh")},
          {fx / "B/Common.fxh", green}},
         fx / "A/Tint.fx",
         "Colour@Tint.fx",
         "could not open file: ",
         1},
        {"a texture", {{fx / "A/Tex.fx", textureEffect}}, tx / "A/g.png", "Tex@Tex.fx", "into texture PictureTex: ", 0},
    };
    prefix_ = testing_support::WithoutOverridingRightsCommand();
    for (const auto& c : cases) {
        for (const fs::path& folder : {fx, tx}) fs::remove_all(folder);
        for (const fs::path& folder : {fx / "A", fx / "B", tx / "A", tx / "B"}) fs::create_directories(folder);
        std::ofstream(data_ / "Corvanta.ini")
            << "[GENERAL]\nEffectSearchPaths=" << (fx / "A").string() << "," << (fx / "B").string()
            << "\nTextureSearchPaths=" << (tx / "A").string() << "," << (tx / "B").string() << "\n";
        for (const auto& [path, text] : c.files) std::ofstream(path, std::ios::binary) << text;
        for (const auto& [folder, pixels] : {std::pair{tx / "A", redPixels}, std::pair{tx / "B", greenPixels}})
            ASSERT_NE(stbi_write_png((folder / "g.png").c_str(), 2, 2, 4, pixels, 8), 0);
        fs::permissions(c.unreadable, fs::perms::none);
        const fs::path preset = WritePreset("Techniques=" + c.techniques + "\n");

        const ProgramRun run = Run({InputPath().string(), preset.string(), output.string()});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << run.log;
        EXPECT_NE(run.log.find(c.named + c.unreadable.string() + " cannot be read (Permission denied)"),
                  std::string::npos)
            << c.name << run.log;
        const Rgba shown = ReadPng(output);
        ASSERT_FALSE(shown.bytes.empty()) << c.name << run.log;
        EXPECT_NE(std::vector<uint8_t>(shown.bytes.begin(), shown.bytes.begin() + 3), (std::vector<uint8_t>{0, 255, 0}))
            << c.name << run.log;
    }
}

// While another user swaps their file and their link under one name in a shared effects folder,
// so that the reason to leave the entry out keeps changing, each run names the entry once, with one
// reason, at start and in its load alike.
TEST_F(RenderModeTest, AnEntrySwappedUnderTheRunIsNamedOnceWithOneReason)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can plant entries that belong to another user.";
    const fs::path shared = root_.path() / "shared", output = root_.path() / "out.png";
    fs::remove(shaders_);
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms(01777));
    fs::create_directory_symlink(shared, shaders_);
    AddEffect("Invert.fx", InvertEffect);
    AddEffect("Swapped.fx", InvertEffect);
    fs::create_symlink("Invert.fx", shared / "link");
    for (const char* name : {"Swapped.fx", "link"}) ASSERT_TRUE(testing_support::GiveTo(shared / name, *other));
    const fs::path preset = WritePreset("Techniques=Invert@Invert.fx\n");

    testing_support::Racer racer(*other, {"exchange", (shared / "Swapped.fx").string(), (shared / "link").string()});
    ASSERT_TRUE(racer.Racing());
    const int runs = testing_support::RaceTries(40);
    int named = 0, twice = 0;
    for (int run = 0; run < runs; ++run) {
        const ProgramRun rendered = Run({InputPath().string(), preset.string(), output.string()});
        const int times = Count(rendered.log, (shaders_ / "Swapped.fx").string() + " ");
        named += times > 0;
        twice += times > 1;
        EXPECT_LE(times, 1) << rendered.log;
    }
    const testing_support::RaceCount count = racer.Stop();
    std::printf("%d runs named the swapped entry, %d of them twice, while %ld swaps were made.\n", named, twice,
                count.swaps);
    EXPECT_GT(named, 0);
}

// Paints red when its header is found, green from its texture, and no blue.
const char* const LinkedPartsEffect = R"(
#if exists "h.fxh"
#include "h.fxh"
#endif
#ifndef HEADER_RED
#define HEADER_RED 0.0
#endif
texture2D PictureTex < source = "g.png"; > { Width = 2; Height = 2; Format = RGBA8; };
sampler2D Picture { Texture = PictureTex; MinFilter = POINT; MagFilter = POINT; };
float4 PartsPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    return float4(HEADER_RED, tex2Dfetch(Picture, int2(0, 0)).g, 0.0, 1.0);
}
technique Parts { pass { VertexShader = FullscreenVS; PixelShader = PartsPS; } }
)";

// Adds blue to the picture.
const char* const BlueEffect = R"(
texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; MinFilter = POINT; MagFilter = POINT; };
float4 BluePS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    return float4(tex2Dfetch(BackBuffer, int2(position.xy)).rg, 1.0, 1.0);
}
technique Blue { pass { VertexShader = FullscreenVS; PixelShader = BluePS; } }
)";

// The user's own links in the effects and textures folders, to an effect, a header and a picture
// that lie in another folder, are judged where they lead: into another user's folder, a folder
// anyone may write to, or one of a group with another member, none of them is used as the effect,
// the include (nor found by exists) or the texture, whatever was compiled and cached before, and
// each is named once; a link to the user's own folder is used.
TEST_F(RenderModeTest, AUsersOwnLinkIsUsedOnlyWhereItLeadsPasses)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    const bool plant = testing_support::CanPlantForOthers() && other;
    const fs::path textures = data_ / "lumivane-shaders" / "Textures", output = root_.path() / "out.png";
    const fs::path preset = WritePreset("Techniques=Parts@Parts.fx,Blue@t.fx\n");
    AddEffect("Parts.fx", LinkedPartsEffect);
    const struct {
        const char* name;
        bool needsOther;
        fs::path folder;  // where the links lead
        std::function<void()> judge;
        std::string why;  // empty when the links are used
    } cases[] = {
        // First, so that what follows finds its compiled effect in the cache.
        {"the user's own folder", false, root_.path() / "mine", [] {}, ""},
        {"another user's folder", true, root_.path() / "theirs",
         [&] { ASSERT_TRUE(testing_support::GiveTo(root_.path() / "theirs", *other)); }, "belongs to another user"},
        {"a folder of the user's that anyone may write to", false, root_.path() / "open",
         [&] {
             fs::permissions(root_.path() / "open", fs::perms(0777));
             if (!plant) return;
             for (const char* name : {"t.fx", "h.fxh", "g.png"})
                 ASSERT_TRUE(testing_support::GiveTo(root_.path() / "open" / name, *other));
         },
         "can be changed by other users"},
        {"a folder of a group with another user", true, root_.path() / "group",
         [&] {
             ASSERT_EQ(chown((root_.path() / "group").c_str(), geteuid(), other->group), 0);
             fs::permissions(root_.path() / "group", fs::perms(0775));
             for (const char* name : {"t.fx", "h.fxh", "g.png"})
                 ASSERT_TRUE(testing_support::GiveTo(root_.path() / "group" / name, *other));
         },
         "can be changed by other users"},
    };
    const uint8_t green[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    for (const auto& c : cases) {
        if (c.needsOther && !plant) continue;
        fs::create_directories(c.folder);
        std::ofstream(c.folder / "t.fx") << FullscreenVS << BlueEffect;
        std::ofstream(c.folder / "h.fxh") << "#define HEADER_RED 1.0\n";
        ASSERT_NE(stbi_write_png((c.folder / "g.png").c_str(), 2, 2, 4, green, 8), 0);
        c.judge();
        for (const auto& [link, target] :
             {std::pair{shaders_ / "t.fx", c.folder / "t.fx"}, std::pair{shaders_ / "h.fxh", c.folder / "h.fxh"},
              std::pair{textures / "g.png", c.folder / "g.png"}}) {
            fs::create_directories(link.parent_path());
            fs::remove(link);
            fs::create_symlink(target, link);
        }

        const ProgramRun run = Run({InputPath().string(), preset.string(), output.string()});
        const Rgba shown = ReadPng(output);
        ASSERT_FALSE(shown.bytes.empty()) << c.name << run.log;
        const std::vector<uint8_t> colour(shown.bytes.begin(), shown.bytes.begin() + 3);
        if (c.why.empty()) {
            EXPECT_EQ(run.exitCode, 0) << c.name << run.log;
            EXPECT_EQ(colour, (std::vector<uint8_t>{255, 255, 255})) << c.name << run.log;
            EXPECT_EQ(run.log.find("so Corvanta leaves"), std::string::npos) << c.name << run.log;
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << c.name << run.log;
        EXPECT_EQ(colour, (std::vector<uint8_t>{0, 0, 0})) << c.name << run.log;
        EXPECT_NE(run.log.find("Missing: Blue@t.fx\n"), std::string::npos) << c.name << run.log;
        const std::string leads = " leads to " + c.folder.string() + ", which " + c.why;
        for (const fs::path& listed : {shaders_ / "t.fx", textures / "g.png"})
            EXPECT_EQ(Count(run.log, listed.string() + leads + ", so Corvanta leaves it out.\n"), 1)
                << c.name << run.log;
        const std::string header = (shaders_ / "h.fxh").string();
        EXPECT_EQ(Count(run.log, header + leads + ", so Corvanta leaves " + header + " out."), 1) << c.name << run.log;
    }
}

// A preset may be the user's own link (as dotfile managers make) to a sibling preset, to their
// own file in a folder of theirs or in a sticky one such as /tmp, or lie in a preset folder that
// is their link: it is read where it leads. A link into another user's folder, or one that anyone
// may write to, is named once with where it leads, and the preset is not loaded.
TEST_F(RenderModeTest, APresetThatIsALinkIsReadOnlyWhereItLeadsPasses)
{
    AddEffect("Invert.fx", InvertEffect);
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    const bool plant = testing_support::CanPlantForOthers() && other;
    const fs::path presets = data_ / "presets", output = root_.path() / "out.png";
    std::ofstream(presets / "P0.ini") << "Techniques=Invert@Invert.fx\n";
    const struct {
        const char* name;
        bool needsOther;
        fs::path link;    // what the run is given
        fs::path target;  // where the link leads: a preset, or a preset folder
        std::function<void(const fs::path&)> judge;
        std::string why;  // empty when the preset is used
    } cases[] = {
        {"a sibling preset", false, presets / "P1.ini", "P0.ini", [](const fs::path&) {}, ""},
        {"the user's own folder", false, presets / "P2.ini", root_.path() / "conf" / "P0.ini", [](const fs::path&) {},
         ""},
        {"the user's own file in a sticky folder", false, presets / "P3.ini", root_.path() / "sticky" / "P0.ini",
         [](const fs::path& folder) { fs::permissions(folder, fs::perms(01777)); }, ""},
        {"a preset folder that is the user's link", false, presets / "Linked" / "P0.ini", root_.path() / "mine",
         [](const fs::path&) {}, ""},
        {"another user's folder", true, presets / "P5.ini", root_.path() / "theirs" / "P0.ini",
         [&](const fs::path& folder) { ASSERT_TRUE(testing_support::GiveTo(folder, *other)); },
         "belongs to another user"},
        {"a folder anyone may write to", false, presets / "P6.ini", root_.path() / "open" / "P0.ini",
         [](const fs::path& folder) { fs::permissions(folder, fs::perms(0777)); }, "can be changed by other users"},
    };
    for (const auto& c : cases) {
        if (c.needsOther && !plant) continue;
        const bool folderLink = c.link.parent_path() != presets;
        const fs::path folder = folderLink ? c.target : c.target.parent_path();
        if (c.target.is_absolute()) {
            fs::create_directories(folder);
            std::ofstream(folder / "P0.ini") << "Techniques=Invert@Invert.fx\n";
        }
        if (folderLink)
            fs::create_directory_symlink(c.target, c.link.parent_path());
        else
            fs::create_symlink(c.target, c.link);
        if (c.target.is_absolute()) c.judge(folder);

        const ProgramRun run = Run({InputPath().string(), c.link.string(), output.string()});
        if (c.why.empty()) {
            EXPECT_EQ(run.exitCode, 0) << c.name << run.log;
            EXPECT_EQ(run.log.find("so Corvanta leaves"), std::string::npos) << c.name << run.log;
            ExpectInverted(ReadPng(output));
            fs::remove(output);
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << c.name << run.log;
        EXPECT_EQ(Count(run.log, c.link.string() + " leads to " + folder.string() + ", which " + c.why +
                                     ", so Corvanta leaves it out"),
                  1)
            << c.name << run.log;
        EXPECT_EQ(run.log.find("Could not read"), std::string::npos) << c.name << run.log;
        EXPECT_FALSE(fs::exists(output)) << c.name;
    }
}

// The preset is read only from a folder that nobody else can change, or from a sticky one such
// as /tmp where it is the user's own; one that others can change is named once, also when it is
// the presets folder that the start names, and the preset is not loaded.
TEST_F(RenderModeTest, APresetInAFolderOthersCanChangeIsNotLoadedAndIsNamed)
{
    AddEffect("Invert.fx", InvertEffect);
    const fs::path output = root_.path() / "out.png";
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    for (const fs::path& folder : {root_.path() / "shared", data_ / "presets"}) {
        const fs::path preset = folder / "Theirs.ini";
        fs::create_directories(folder);
        std::ofstream(preset) << "Techniques=Invert@Invert.fx\n";
        if (testing_support::CanPlantForOthers() && other) {
            ASSERT_TRUE(testing_support::GiveTo(preset, *other));
        }
        fs::permissions(folder, fs::perms(0777));
        ProgramRun run = Run({InputPath().string(), preset.string(), output.string()});
        EXPECT_EQ(run.exitCode, 1) << run.log;
        const std::string named =
            folder.string() + " can be changed by other users, so Corvanta leaves " + folder.string() + " out.";
        EXPECT_EQ(Count(run.log, named), 1) << run.log;
        // Named with its one reason, never as a file that could not be read.
        EXPECT_EQ(run.log.find("Could not read " + preset.string()), std::string::npos) << run.log;
        EXPECT_FALSE(fs::exists(output));

        fs::permissions(folder, fs::perms(01777));
        fs::remove(preset);
        std::ofstream(preset) << "Techniques=Invert@Invert.fx\n";
        run = Run({InputPath().string(), preset.string(), output.string()});
        EXPECT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(run.log.find("so Corvanta leaves"), std::string::npos) << run.log;
        ExpectInverted(ReadPng(output));
        fs::remove(output);
        fs::permissions(folder, fs::perms(0755));
    }
}

}  // namespace
