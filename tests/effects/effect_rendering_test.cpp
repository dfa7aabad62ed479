// Effects loaded from files and run over a picture on lavapipe with the validation layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <stb/stb_image_write.h>

#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/window_target.hpp"
#include "core/log.hpp"
#include "core/temp_folder.hpp"
#include "effects/effect_compile.hpp"
#include "effects/runtime.hpp"
#include "platform/capture/shared_memory.hpp"
#include "support/test_files.hpp"
#include "support/vulkan_test_support.hpp"
#include "runtime_steps.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;

using testing_support::WriteFile;

// The effect size that Load gives the runtime, and the default picture size too. The effects below
// repeat these numbers in their own text, for example as Width = 16 and Height = 8 of a render
// target, as 2 x 1 dispatched groups of 8 x 8, and as column limits such as position.x > 8.0, so a
// change here must be carried into them.
constexpr uint32_t kWidth = 16;
constexpr uint32_t kHeight = 8;

// One triangle covers the whole picture. Vertex ids 0, 1 and 2 get uv (0, 0), (0, 2) and (2, 0),
// which become positions (-1, 1), (-1, -3) and (3, 1). The part inside the screen has uv running
// from 0 to 1 with the origin at the top left, so a pass that samples at uv reads the pixel it
// draws.
const char* const kFullscreen = R"(
void FullscreenVS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float2 uv : TEXCOORD0)
{
    uv.x = (id == 2) ? 2.0 : 0.0;
    uv.y = (id == 1) ? 2.0 : 0.0;
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}
texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; };
)";

// The prelude adds lines ahead of the body, so the line numbers in compile messages count from the
// start of the joined text and not from the body's first line.
std::string WithFullscreen(const std::string& body) { return std::string(kFullscreen) + body; }

// Every pixel different in every channel, alpha included.
std::vector<uint32_t> TestPicture(uint32_t width, uint32_t height)
{
    // Each pixel is one 32-bit number with alpha in the top byte, then red, green and blue. On a
    // little-endian machine its bytes lie in memory as B, G, R, A, which is what the rows and
    // image uploads below rely on when they copy these numbers as bytes.
    std::vector<uint32_t> bgra;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The pixel at x = 1, y = 2 gets b = 16 + 6 = 22, g = 255 - 9 - 40 = 206 and r = 14 +
            // 5 = 19. The unsigned arithmetic may wrap and the mask keeps the low byte: at x = 15,
            // y = 7 green is 255 - 135 - 140 = -20, which becomes 236.
            const uint32_t b = (x * 16 + y * 3) & 0xFF, g = (255 - x * 9 - y * 20) & 0xFF, r = (x * y * 7 + 5) & 0xFF;
            bgra.push_back(((x * 11 + y) & 0xFF) << 24 | r << 16 | g << 8 | b);
        }
    }
    return bgra;
}

// RGBA bytes as ReadOutput gives them, computed from BGRA pixels by a function of R, G, B.
template <typename Function>
std::vector<uint8_t> Expected(const std::vector<uint32_t>& bgra, Function rgb)
{
    // The function sees the channels in R, G, B order although the pixel holds blue in its low
    // byte. The alpha is written as 255 whatever the source alpha is, because the frames read back
    // are compared as opaque even when the test picture's alpha is lower.
    std::vector<uint8_t> rgba;
    for (uint32_t p : bgra) {
        const std::array<uint8_t, 3> c = rgb(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
        rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
    }
    return rgba;
}

// Start or Load writes the preset to a temporary folder and builds a fresh runtime from it; the
// Render methods then run one frame and hand back its RGBA bytes. Start is for effects that must
// all be able to run, Load for tests in which some are meant to fail.
class EffectRenderingTest : public GpuTest {
protected:
    void TearDown() override
    {
        // The pointer is empty when a test has not loaded anything or has already shut its runtime
        // down at the end of a loop. The runtime goes before the base class tears down, since its
        // images, buffers and passes belong to the shared Vulkan device.
        if (runtime_) runtime_->Shutdown();
        runtime_.reset();
        GpuTest::TearDown();
    }

    void WriteEffect(const std::string& fileName, const std::string& text) { WriteFile(Shaders() / fileName, text); }

    fs::path Shaders() const { return temp_.path() / "Shaders"; }
    fs::path Textures() const { return temp_.path() / "Textures"; }

    // Loads the preset's effects for the sizes and waits until they are ready to run.
    void Start(const std::string& preset, uint32_t pictureWidth = kWidth, uint32_t pictureHeight = kHeight,
               bool hdr = false, float sdrWhite = 1.0f)
    {
        // A failed ASSERT in Load leaves only Load, so the loop below still runs after it. That is
        // possible because Load makes the runtime before its first ASSERT, so the pointer is set
        // by then.
        Load(preset, pictureWidth, pictureHeight, hdr, sdrWhite);
        for (const fx::Effect& effect : runtime_->effects) {
            ASSERT_TRUE(effect.compiled) << effect.file_name << ":\n" << effect.messages;
            ASSERT_TRUE(effect.gpu) << effect.file_name << " has no GPU objects";
        }
    }

    // Loads the preset's effects and takes them in, whether they can run or not.
    void Load(const std::string& preset, uint32_t pictureWidth = kWidth, uint32_t pictureHeight = kHeight,
              bool hdr = false, float sdrWhite = 1.0f)
    {
        // The preset goes through a real file, since the runtime is given a path both in its
        // settings and in LoadPreset. It lies beside the Shaders folder and not in it, so the
        // effect search sees effect files alone.
        const fs::path presetPath = temp_.path() / "preset.ini";
        WriteFile(presetPath, preset);
        Settings settings;
        settings.EffectSearchPaths = {Shaders()};
        settings.TextureSearchPaths = {Textures()};
        settings.PresetPath = presetPath;
        // This replaces whatever runtime was there. A test that calls Start more than once
        // therefore shuts down and resets the old one itself first, as TearDown would.
        runtime_ = std::make_unique<Runtime>();
        ASSERT_TRUE(runtime_->Init(settings));
        runtime_->LoadPreset(presetPath);
        runtime_->SetPictureFormat(hdr, sdrWhite);
        // The first pair is the picture's size and the second the effects' size, which stays 16 x
        // 8. A picture of 32 x 16 thus gives Resize(32, 16, 16, 8) and has to be scaled down
        // before the effects see it.
        runtime_->Resize(pictureWidth, pictureHeight, kWidth, kHeight);
        UpdateWhile(*runtime_, [this] { return runtime_->IsLoading(); }, std::chrono::minutes(3));
        // One more frame takes in the effects that finished loading by the last check.
        runtime_->Update();
        // The wait above also ends when its three minutes are over, so this check tells a load
        // that finished from one that ran out of time.
        ASSERT_FALSE(runtime_->IsLoading());
    }

    std::vector<uint8_t> Render(const InputPicture& picture) { return RenderFrame(*runtime_, picture); }

    // For pictures given as tightly packed 32-bit pixels. The picture only points into the vector,
    // which therefore has to hold as many pixels as the picture size passed to Start or Load, 16 *
    // 8 = 128 by default.
    std::vector<uint8_t> RenderPixels(const std::vector<uint32_t>& bgra)
    {
        InputPicture picture;
        picture.pixels = bgra.data();
        return Render(picture);
    }

    TempFolder temp_;
    std::unique_ptr<Runtime> runtime_;
};

// One effect and one expected frame serve three ways of handing in the same picture: packed
// pixels, rows with padding and a region of an image on the card. Equal output shows that the ways
// differ only in how the picture arrives.
TEST_F(EffectRenderingTest, InvertGivesTheComplementOfEveryChannelFromEveryKindOfPicture)
{
    WriteEffect("invert.fx", WithFullscreen(R"(
float4 InvertPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return float4(1.0 - tex2D(BackBuffer, uv).rgb, 1.0);
}
technique Invert { pass { VertexShader = FullscreenVS; PixelShader = InvertPS; } }
)"));
    Start("Techniques=Invert@invert.fx\n");
    const std::vector<uint32_t> bgra = TestPicture(kWidth, kHeight);
    const std::vector<uint8_t> expected = Expected(bgra, [](uint8_t r, uint8_t g, uint8_t b) {
        return std::array<uint8_t, 3>{uint8_t(255 - r), uint8_t(255 - g), uint8_t(255 - b)};
    });
    EXPECT_EQ(RenderPixels(bgra), expected);

    // The same picture given as rows with a pitch.
    const uint64_t pitch = kWidth * 4 + 12;
    // The pitch is 64 + 12 = 76 bytes, so the block is 608 bytes long. The 0xEE bytes stay in the
    // 12 bytes of padding after each row: if the rows were read as tightly packed, the second one
    // would start inside that padding and the frame would differ.
    std::vector<uint8_t> rows(pitch * kHeight, 0xEE);
    for (uint32_t y = 0; y < kHeight; ++y) std::memcpy(&rows[y * pitch], &bgra[y * kWidth], kWidth * 4);
    InputPicture byRows;
    byRows.rows = rows.data();
    byRows.row_pitch = pitch;
    EXPECT_EQ(Render(byRows), expected);

    // And as an image on the graphics card, placed inside a larger one.
    GpuImage source;
    GpuBuffer upload;
    // The image is 19 x 10, so the 16 x 8 picture placed at (3, 2) ends exactly at its right and
    // bottom edges.
    ASSERT_TRUE(CreateImage(gVulkan, source, kWidth + 3, kHeight + 2, 1, VK_FORMAT_B8G8R8A8_UNORM,
                            VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT));
    ASSERT_TRUE(gVulkan.CreateBuffer(upload, bgra.size() * 4, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false));
    std::memcpy(upload.mapped, bgra.data(), bgra.size() * 4);
    const VkCommandBuffer commands = gVulkan.BeginOneShot();
    // A new image has no layout that a copy may write to. The copy below names the general layout,
    // so the change to a usable layout has to be recorded ahead of it in the same command buffer.
    InitImageLayout(commands, source);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {3, 2, 0};
    region.imageExtent = {kWidth, kHeight, 1};
    vkCmdCopyBufferToImage(commands, upload.buffer, source.image, VK_IMAGE_LAYOUT_GENERAL, 1, &region);
    ASSERT_TRUE(gVulkan.SubmitOneShot(commands));
    InputPicture onCard;
    onCard.image = source.image;
    // The same offset as in the upload region. Had the runtime ignored it, the frame would take in
    // the three columns and two rows that were not written, and would lose as much at the other
    // side.
    onCard.x = 3;
    onCard.y = 2;
    EXPECT_EQ(Render(onCard), expected);
    // The untouched picture reads back from the card; one from memory is gone once effects ran.
    EXPECT_EQ(runtime_->ReadInput(onCard), Expected(bgra, [](uint8_t r, uint8_t g, uint8_t b) {
                  return std::array<uint8_t, 3>{r, g, b};
              }));
    EXPECT_TRUE(runtime_->ReadInput(InputPicture{}).empty());
    // Both Render and ReadInput above take the picture from the source image, so it is destroyed
    // only after the last of them.
    gVulkan.DestroyBuffer(upload);
    DestroyImage(gVulkan, source);
}

// Gives the module's first float addition a bool result, as the compiler once did for
// arithmetic on bools; false when the module has no addition.
bool GiveAnAdditionABoolResult(std::vector<uint32_t>& words)
{
    // The id that the module's bool type declaration defines; 0 means that none was met yet, as 0
    // is no valid id in SPIR-V. Types are declared ahead of all function bodies, so one pass over
    // the words meets the type before any addition that could use it.
    uint32_t boolType = 0;
    // A SPIR-V module starts with five header words. After them the first word of each instruction
    // holds its length in words in the upper half and its opcode in the lower half, so adding the
    // length leads to the next instruction. A length of 0 would keep the loop in place forever and
    // ends it instead.
    for (size_t at = 5; at < words.size() && (words[at] >> 16) != 0; at += words[at] >> 16) {
        const uint32_t opcode = words[at] & 0xFFFF;
        if (opcode == 20) boolType = words[at + 1];  // OpTypeBool
        if (opcode == 129 && boolType != 0) {        // OpFAdd
            // The word after the opcode of an addition is the id of its result type. Swapping that
            // one id keeps the module's length and structure whole, so it can still be walked but
            // breaks the rule that a float addition gives a float.
            words[at + 1] = boolType;
            return true;
        }
    }
    return false;
}

TEST_F(EffectRenderingTest, AnInvalidModuleIsRefusedBeforeTheDriverAndTheOtherEffectsRender)
{
    WriteEffect("invert.fx", WithFullscreen(R"(
float4 InvertPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return float4(1.0 - tex2D(BackBuffer, uv).rgb, 1.0);
}
technique Invert { pass { VertexShader = FullscreenVS; PixelShader = InvertPS; } }
)"));
    // Outside the search folder: the runtime takes it in by hand below.
    const fs::path brokenPath = temp_.path() / "broken.fx";
    // The shader needs both a comparison, which brings a bool type into the module, and a float
    // addition, here c + 0.25. Without either of them there would be nothing for the helper to
    // swap and the ASSERT on corrupted would stop the test.
    WriteFile(brokenPath, WithFullscreen(R"(
float4 BrightPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float4 c = tex2D(BackBuffer, uv);
    return c.r > 0.5 ? c + 0.25 : c;
}
technique Bright { pass { VertexShader = FullscreenVS; PixelShader = BrightPS; } }
)"));
    // This loads invert.fx alone, the only file in the search folder. It has to come before the
    // broken effect is added, because Start demands that all effects are compiled and have GPU
    // objects.
    Start("Techniques=Invert@invert.fx\n");

    Effect broken;
    ASSERT_TRUE(CompileEffect(broken, brokenPath, {}, CompileOptions{}, [] { return false; }))
        << broken.messages;
    bool corrupted = false;
    // The call stands on the left of the ||, so it runs for each module even after one has been
    // changed. With the operands the other way round the loop would change only the first module
    // that has an addition.
    for (auto& [name, words] : broken.spirv) corrupted = GiveAnAdditionABoolResult(words) || corrupted;
    ASSERT_TRUE(corrupted);
    // Refusal shows in three places that have to agree: the return value, the compiled flag and
    // the reason in the effect's messages.
    EXPECT_FALSE(RefuseInvalidModules(broken));
    EXPECT_FALSE(broken.compiled);
    EXPECT_NE(broken.messages.find("the compiler made an invalid module: "), std::string::npos) << broken.messages;
    ::testing::internal::CaptureStderr();
    // Hands the effect over as a finished load would deliver it, without a file in the search
    // folder. The local object is moved from and is not used again; the checks below look at the
    // runtime's own entry, the last in its list.
    runtime_->AddLoadedEffect(std::move(broken));
    runtime_->Update();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("broken.fx did not compile: the compiler made an invalid "
                                                            "module: "),
              std::string::npos);
    EXPECT_FALSE(runtime_->effects.back().gpu);
    // False here means that no GPU objects were even tried for the effect. That sets it apart from
    // an effect that compiles but then fails to start, for which this flag is true.
    EXPECT_FALSE(runtime_->effects.back().gpu_failed);

    const std::vector<uint32_t> bgra = TestPicture(kWidth, kHeight);
    EXPECT_EQ(RenderPixels(bgra), Expected(bgra, [](uint8_t r, uint8_t g, uint8_t b) {
                  return std::array<uint8_t, 3>{uint8_t(255 - r), uint8_t(255 - g), uint8_t(255 - b)};
              }));
}

// A list of values past what one SPIR-V instruction holds stops its effect with the file, the
// line and why; an array left to its zero fill, one null constant, reads zeros. (Lavapipe takes
// minutes over a zero fill of tens of thousands of elements: the compiler's tests check the
// longest modules with the validator.)
TEST_F(EffectRenderingTest, AListPastOneInstructionSaysWhereAndWhyWhileZeroFilledArraysRun)
{
    // x runs from 0 to 15, so the indices go up to 240 and 241 and stay inside the 256 elements.
    // Red goes through the element just written, green reads its untouched neighbour and must be
    // 0, and blue comes straight from the picture.
    WriteEffect("zeros.fx", WithFullscreen(R"(
float4 ZerosPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float zeros[256];
    const int x = int(position.x);
    zeros[x * 16] = tex2D(BackBuffer, uv).r;
    return float4(zeros[x * 16], zeros[x * 16 + 1], tex2D(BackBuffer, uv).b, 1.0);
}
technique Zeros { pass { VertexShader = FullscreenVS; PixelShader = ZerosPS; } }
)"));
    std::string ones = "1.0";
    // The list already holds one value, so counting from 1 gives 65533 in all. The instruction
    // that builds the array needs three more words, for its opcode, result type and result id:
    // 65533 + 3 = 65536, one past the largest length that 16 bits can hold.
    for (int i = 1; i < 65533; ++i) ones += ", 1.0";
    const std::string table = WithFullscreen("\nstatic const float Table[65533] =\n{ " + ones + R"( };
float4 TablePS(float4 position : SV_POSITION) : SV_TARGET { return Table[int(position.x)]; }
technique Table { pass { VertexShader = FullscreenVS; PixelShader = TablePS; } }
)");
    WriteEffect("table.fx", table);
    // The expected line is counted in the generated text, prelude included, as the newlines ahead
    // of the list's brace plus one. The brace opens its line, hence column 1 in the message. An
    // edit of the prelude thus needs no new number here.
    const size_t listLine = std::count(table.begin(), table.begin() + table.find("{ 1.0"), '\n') + 1;

    ::testing::internal::CaptureStderr();
    // Load and not Start, since table.fx is meant to fail and Start would stop the test at it.
    Load("Techniques=Zeros@zeros.fx,Table@table.fx\n");
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Named beside the effect, its own file needs no folder.
    const std::string reason = "table.fx did not compile: table.fx(" + std::to_string(listLine) +
                               ", 1): error: the value of this array of 65533 elements "
                               "needs a SPIR-V instruction of 65536 words, more than the 65535 one can hold\n";
    EXPECT_NE(log.find(reason), std::string::npos) << log;

    const std::vector<uint32_t> bgra = TestPicture(kWidth, kHeight);
    // Only zeros.fx runs: the red and blue of the picture with green at 0. The failed table.fx
    // leaves the frame alone.
    EXPECT_EQ(RenderPixels(bgra), Expected(bgra, [](uint8_t r, uint8_t, uint8_t b) {
                  return std::array<uint8_t, 3>{r, 0, b};
              }));
}

TEST_F(EffectRenderingTest, PicturesByRowsArriveOpaqueWhilePackedPixelsKeepTheirAlpha)
{
    WriteEffect("alpha.fx", WithFullscreen(R"(
float4 AlphaPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return float4(tex2D(BackBuffer, uv).a, 0.0, 0.0, 1.0);
}
technique ShowAlpha { pass { VertexShader = FullscreenVS; PixelShader = AlphaPS; } }
)"));
    Start("Techniques=ShowAlpha@alpha.fx\n");
    // Alpha is 0x40, red 0x30, green 0x20 and blue 0x10. All four differ, so a channel mix-up
    // would show in the checks as well.
    const std::vector<uint32_t> bgra(kWidth * kHeight, 0x40302010u);
    InputPicture byRows;
    // The very same memory is now passed as rows without padding. The only difference between the
    // two frames is the kind of input, not the bytes.
    byRows.rows = reinterpret_cast<const uint8_t*>(bgra.data());
    byRows.row_pitch = kWidth * 4;
    // The shader writes the alpha it sees into red, the first byte of a pixel read back: 0x40 for
    // packed pixels, while rows count as fully opaque whatever their fourth byte holds.
    EXPECT_EQ(RenderPixels(bgra)[0], 0x40);
    EXPECT_EQ(Render(byRows)[0], 0xFF);
}

// A captured picture's rows (opaque, as the capture leaves them) that the graphics card reads in
// place give the same frame, to the bit, as their copy through the staging buffer, whatever the
// row pitch.
TEST_F(EffectRenderingTest, RowsReadInPlaceGiveTheFrameOfTheirCopyToTheBit)
{
    // Every channel and alpha reach the output, so that a wrong byte anywhere shows.
    WriteEffect("mix.fx", WithFullscreen(R"(
float4 MixPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    const float4 c = tex2D(BackBuffer, uv);
    return float4(c.b * c.a, c.g, 1.0 - c.r, c.a);
}
technique Mix { pass { VertexShader = FullscreenVS; PixelShader = MixPS; } }
)"));
    Start("Techniques=Mix@mix.fx\n");
    ASSERT_TRUE(gVulkan.hostMemoryImport) << "lavapipe offers VK_EXT_external_memory_host";
    std::vector<uint32_t> bgra = TestPicture(kWidth, kHeight);
    // Rows arrive opaque, so the picture is made opaque beforehand. The shader's c.b * c.a then is
    // plain blue, which gives the expected (b, g, 255 - r).
    for (uint32_t& pixel : bgra) pixel |= 0xFF000000u;
    const std::vector<uint8_t> expected = Expected(bgra, [](uint8_t r, uint8_t g, uint8_t b) {
        return std::array<uint8_t, 3>{b, g, uint8_t(255 - r)};
    });
    // Pitches of 64 and 80 bytes, thus rows without padding and rows with 16 bytes of it, spanning
    // 512 and 640 bytes. Each span is rounded up to whole import alignments; with an alignment of
    // 4096, for example, both become 4096.
    for (const uint64_t pitch : {uint64_t{kWidth} * 4, uint64_t{kWidth} * 4 + 16}) {
        SCOPED_TRACE(pitch);
        // Shared memory as the capture's slots have it: a whole number of import alignments.
        const VkDeviceSize size = (pitch * kHeight + gVulkan.hostImportAlignment - 1) /
                                  gVulkan.hostImportAlignment * gVulkan.hostImportAlignment;
        int error = 0;
        const std::shared_ptr<platform::SharedMemory> memory = platform::SharedMemory::Create(size, error);
        ASSERT_TRUE(memory) << error;
        // Fills the padding and the rest beyond the last row with a value that would show if the
        // card read with a wrong pitch.
        std::memset(memory->Data(), 0xEE, size);
        for (uint32_t y = 0; y < kHeight; ++y) std::memcpy(memory->Data() + y * pitch, &bgra[y * kWidth], kWidth * 4);
        GpuBuffer buffer;
        // The buffer is laid over the shared memory and holds no copy, so the memory must stay
        // alive and in place until the buffer is destroyed at the end of the round.
        ASSERT_TRUE(gVulkan.ImportHostBuffer(buffer, memory->Data(), size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT));

        InputPicture copied;
        copied.rows = memory->Data();
        copied.row_pitch = pitch;
        const std::vector<uint8_t> byCopy = Render(copied);
        // The rows pointer stays set and the buffer is added, so the runtime has both sources at
        // hand. That is what lets the check with zeroed rows tell which of the two it takes.
        InputPicture inPlace = copied;
        inPlace.buffer = buffer.buffer;
        EXPECT_EQ(Render(inPlace), byCopy);
        EXPECT_EQ(byCopy, expected);
        // Copied from the buffer indeed, not from the rows: rows of zeros change nothing.
        const std::vector<uint8_t> zeros(pitch * kHeight, 0);
        inPlace.rows = zeros.data();
        EXPECT_EQ(Render(inPlace), expected);
        gVulkan.DestroyBuffer(buffer);
    }
}

// A window's image as the overlay has it: drawn into in the transfer-destination layout.
struct WindowImage {
    // The constructor uses EXPECT because the ASSERT macros return from the function and cannot be
    // used in a constructor. The render pass is made for the image's own format, and the
    // framebuffer ties that pass to the image's view, so they are created in this order.
    WindowImage()
    {
        EXPECT_TRUE(CreateImage(gVulkan, image, kWidth, kHeight, 1, VK_FORMAT_B8G8R8A8_UNORM,
                                VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                                    VK_IMAGE_USAGE_TRANSFER_SRC_BIT));
        target.render_pass = CreateDrawRenderPass(image.format);
        VkFramebufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        info.renderPass = target.render_pass;
        info.attachmentCount = 1;
        info.pAttachments = &image.attachmentView;
        info.width = kWidth;
        info.height = kHeight;
        info.layers = 1;
        EXPECT_EQ(vkCreateFramebuffer(gVulkan.device, &info, nullptr, &target.framebuffer), VK_SUCCESS);
        // The runtime gets the size and format beside the Vulkan handles, so the target has to
        // describe the same image that the framebuffer was made with.
        target.format = image.format;
        target.width = kWidth;
        target.height = kHeight;
    }
    ~WindowImage()
    {
        // The framebuffer refers to both the render pass and the image's view, so it goes first
        // and the image last.
        vkDestroyFramebuffer(gVulkan.device, target.framebuffer, nullptr);
        vkDestroyRenderPass(gVulkan.device, target.render_pass, nullptr);
        DestroyImage(gVulkan, image);
    }

    // One frame as the overlay renders it, the last pass offered the window's image or not;
    // the image's pixels and whether that pass drew into it.
    std::pair<std::vector<uint8_t>, bool> Frame(Runtime& runtime, const InputPicture& picture, bool offered)
    {
        // Input, effects, the copy where needed and the layout changes are all recorded into one
        // command buffer. Nothing has run on the card before the submit near the end, so the
        // pixels can be read only after it.
        const VkCommandBuffer commands = gVulkan.BeginOneShot();
        // Naming the old layout as undefined lets the driver drop what the image held, so a frame
        // cannot count on the picture of the one before it.
        MoveImageLayout(commands, image.image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        runtime.SetInput(commands, picture, true);
        // A null target means that the window is not offered. The result tells whether the last
        // pass has drawn into the target, and so whether the window still needs its picture.
        const bool drawn = runtime.Render(commands, true, offered ? &target : nullptr);
        // Makes the writes of the passes finish and become visible before the copy reads the back
        // buffer, and before the window's image changes its layout.
        FullBarrier(commands);
        // When the last pass did not draw into the window, the finished picture is in the back
        // buffer and is copied over whole. This is also the reference path that the tests compare
        // with.
        if (!drawn) {
            VkImageCopy copy{};
            copy.srcSubresource = copy.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            copy.extent = {kWidth, kHeight, 1};
            vkCmdCopyImage(commands, runtime.back_buffer.image, VK_IMAGE_LAYOUT_GENERAL, image.image,
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
        }
        MoveImageLayout(commands, image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL);
        EXPECT_TRUE(gVulkan.SubmitOneShot(commands));
        return {runtime.ReadImage(image.image, 0, 0, false), drawn};
    }

    GpuImage image;
    FinalTarget target;
};

// A last pass that covers every pixel, and first passes that do not.
const char* const kMixEffect = R"(
float4 MixPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    const float4 c = tex2D(BackBuffer, uv);
    return float4(c.b * c.a, c.g, 1.0 - c.r, c.a);
}
technique Mix { pass { VertexShader = FullscreenVS; PixelShader = MixPS; } }
)";
// Each technique but the last has one reason not to qualify for drawing in place. Discards drops
// the columns from 9 on, whose centres lie past 9.0. HalfVS reaches uv 1 and not 2, so its
// triangle covers half the picture. Uniform covers everything at its default of 2.0, but that
// value may change. Blends mixes with what is already there. Whole has none of these and covers
// every pixel.
const char* const kDimEffect = R"(
float4 DimPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    if (position.x > 9.0)
        discard;
    return tex2D(BackBuffer, uv) * 0.5;
}
void HalfVS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float2 uv : TEXCOORD0)
{
    uv = float2(id == 2 ? 1.0 : 0.0, id == 1 ? 1.0 : 0.0);
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}
uniform float Reach = 2.0;
void ReachVS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float2 uv : TEXCOORD0)
{
    uv = float2(id == 2 ? Reach : 0.0, id == 1 ? Reach : 0.0);
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}
float4 PlainPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return tex2D(BackBuffer, uv) * 0.5; }
technique Discards { pass { VertexShader = FullscreenVS; PixelShader = DimPS; } }
technique HalfScreen { pass { VertexShader = HalfVS; PixelShader = PlainPS; } }
technique Uniform { pass { VertexShader = ReachVS; PixelShader = PlainPS; } }
technique Blends { pass { VertexShader = FullscreenVS; PixelShader = PlainPS; BlendEnable = true; DestBlend = ONE; } }
technique Whole { pass { VertexShader = FullscreenVS; PixelShader = PlainPS; } }
)";

// The last pass draws straight into the window's image only where it provably covers every
// pixel the same way; either way the window shows the picture of the copy path to the bit.
TEST_F(EffectRenderingTest, TheWindowGetsTheLastPassInPlaceOnlyWhereItCoversEveryPixel)
{
    WriteEffect("mix.fx", WithFullscreen(kMixEffect));
    WriteEffect("dim.fx", WithFullscreen(kDimEffect));
    std::vector<uint32_t> bgra = TestPicture(kWidth, kHeight);
    // The flag is the expected answer of Render when the window is offered. Uniform expects false
    // although its default value fills the screen, as coverage that hangs on a variable is not
    // proven.
    const struct {
        const char* technique;
        bool inPlace;
    } cases[] = {
        {"Whole", true}, {"Discards", false}, {"HalfScreen", false}, {"Uniform", false}, {"Blends", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.technique);
        // Mix first, so that the window's picture is the end of a chain.
        Start(std::string("Techniques=Mix@mix.fx,") + test.technique + "@dim.fx\nTechniqueSorting=Mix@mix.fx," +
              test.technique + "@dim.fx\n");
        InputPicture picture;
        picture.pixels = bgra.data();
        // Made anew in each round and destroyed at its end, after the runtime that drew into it
        // was shut down.
        WindowImage window;
        // The first frame withholds the window and so gives the copy path's picture, against which
        // the offered frames are compared bit by bit.
        const auto [byCopy, copyDrawn] = window.Frame(*runtime_, picture, false);
        EXPECT_FALSE(copyDrawn);
        EXPECT_EQ(byCopy, RenderFrame(*runtime_, picture)) << "the copy shows the back buffer";
        // Twice: once finding out whether the pass covers the picture, once knowing it.
        for (int frame = 0; frame < 2; ++frame) {
            const auto [inPlace, drawn] = window.Frame(*runtime_, picture, true);
            EXPECT_EQ(drawn, test.inPlace);
            EXPECT_EQ(inPlace, byCopy);
        }
        // The next round's Start puts a new runtime in the pointer, so this one has to release its
        // GPU objects now.
        runtime_->Shutdown();
        runtime_.reset();
    }
}

// Opaque captured rows in shared memory, as a capture slot holds them, with the buffer and the
// image the graphics card reads them through in place.
struct CapturedRows {
    // One block of shared memory is imported twice, as a buffer to copy from and as an image to
    // sample. Both see the same bytes, so the picture is written only once.
    explicit CapturedRows(const std::vector<uint32_t>& bgra)
    {
        // A whole number of import alignments, as a capture slot spans.
        const VkDeviceSize alignment = gVulkan.hostImportAlignment;
        const VkDeviceSize size = (uint64_t{kWidth} * 4 * kHeight + alignment - 1) / alignment * alignment;
        int error = 0;
        memory = platform::SharedMemory::Create(size, error);
        EXPECT_TRUE(memory) << error;
        if (!memory) return;
        uint32_t* pixels = reinterpret_cast<uint32_t*>(memory->Data());
        // The rows have no padding, 64 bytes each for 16 pixels, so one index runs through the
        // whole picture. The alpha is set to 255 as in captured rows.
        for (size_t i = 0; i < bgra.size(); ++i) pixels[i] = bgra[i] | 0xFF000000u;
        EXPECT_TRUE(gVulkan.ImportHostBuffer(buffer, memory->Data(), size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT));
        EXPECT_TRUE(ImportHostImage(gVulkan, image, memory->Data(), size, kWidth, kHeight, kWidth * 4,
                                    VK_FORMAT_B8G8R8A8_UNORM));
        // The image's change of layout is submitted here, ahead of any frame, so the runtime can
        // sample it at once.
        const VkCommandBuffer commands = gVulkan.BeginOneShot();
        InitImageLayout(commands, image);
        EXPECT_TRUE(gVulkan.SubmitOneShot(commands));
    }
    ~CapturedRows()
    {
        // The body of a destructor runs before the members are destroyed, so the image and the
        // buffer are gone by the time the shared memory under them is released.
        DestroyImage(gVulkan, image);
        gVulkan.DestroyBuffer(buffer);
    }

    // The rows to be copied from the buffer; with sampled, the image of those to sample instead.
    InputPicture Picture(const CapturedRows* sampled = nullptr) const
    {
        // The picture holds only handles and pointers into this object and into the sampled one,
        // so both must outlive each frame rendered from it.
        InputPicture picture;
        picture.rows = memory->Data();
        picture.row_pitch = kWidth * 4;
        picture.buffer = buffer.buffer;
        if (sampled) picture.rows_image = &sampled->image;
        return picture;
    }

    std::shared_ptr<platform::SharedMemory> memory;
    GpuBuffer buffer;
    GpuImage image;
};

// The frame's first pass samples the captured rows where they lie, with no copy of them, only
// where it draws every pixel of the back buffer; elsewhere, and when a toggle key changes the
// first pass, the rows are copied as before. Rows of two pictures tell which were read: the
// buffer holds one and the image the other.
TEST_F(EffectRenderingTest, TheFirstPassSamplesTheCapturedRowsInPlaceOnlyWhereItDrawsEveryPixel)
{
    WriteEffect("both.fx", WithFullscreen(std::string(kMixEffect) + kDimEffect));
    ASSERT_TRUE(gVulkan.hostMemoryImport) << "lavapipe offers VK_EXT_external_memory_host";
    const std::vector<uint32_t> bgra = TestPicture(kWidth, kHeight);
    std::vector<uint32_t> other = bgra;
    // The order of all 128 pixels is turned round, so the pixel at the top left trades places with
    // the one at the bottom right. Size and colours stay the same while the frames differ.
    std::reverse(other.begin(), other.end());
    const CapturedRows copied(bgra);
    const CapturedRows sampled(other);
    ASSERT_TRUE(sampled.image.image) << "lavapipe lays a linear image over imported memory";
    // Mix as the first technique writes every pixel from what it samples, so the back buffer need
    // not hold the picture beforehand. HalfScreen leaves pixels as they are and Blends adds to
    // them, so for these the picture has to be copied in first, even though Mix follows.
    const struct {
        const char* techniques;
        bool inPlace;
    } cases[] = {
        {"Mix@both.fx", true},
        {"Mix@both.fx,Whole@both.fx", true},
        {"HalfScreen@both.fx,Mix@both.fx", false},
        {"Blends@both.fx,Mix@both.fx", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.techniques);
        // The sorting line repeats the list so that the techniques run in just this order; which
        // one comes first decides the result here.
        Start(std::string("Techniques=") + test.techniques + "\nTechniqueSorting=" + test.techniques + "\n");
        const std::vector<uint8_t> ofCopied = Render(copied.Picture());
        const std::vector<uint8_t> ofSampled = Render(sampled.Picture());
        // The two reference frames must differ, or the next check could not tell which of the two
        // sources was read.
        ASSERT_NE(ofCopied, ofSampled);
        EXPECT_EQ(Render(copied.Picture(&sampled)), test.inPlace ? ofSampled : ofCopied);
        if (test.inPlace) {
            // The frame as the overlay draws it: neither copied in nor copied out.
            WindowImage window;
            // With both ends in place, the passes read the captured rows directly and the last one
            // writes the window directly. The sampled picture must still come out, now read from
            // the window's image and not from the back buffer.
            const auto [shown, drawn] = window.Frame(*runtime_, copied.Picture(&sampled), true);
            EXPECT_TRUE(drawn);
            EXPECT_EQ(shown, ofSampled);
        }
        runtime_->Shutdown();
        runtime_.reset();
    }

    // A toggle key turns the first technique off between the input and the passes.
    Start("Techniques=Mix@both.fx,Whole@both.fx\nTechniqueSorting=Mix@both.fx,Whole@both.fx\n");
    const VkCommandBuffer commands = gVulkan.BeginOneShot();
    runtime_->SetInput(commands, copied.Picture(&sampled), true);
    // SetInput has settled on sampling in place and left the copy out. The test depends on this,
    // as only then does the change below meet a frame whose back buffer is still without its
    // picture.
    ASSERT_NE(runtime_->in_place_pass, nullptr);
    // Changed after SetInput and before Render, the narrow gap in which the choice made for the
    // input no longer fits the passes that will run.
    runtime_->techniques[0].enabled = false;
    runtime_->Render(commands, true);
    ASSERT_TRUE(gVulkan.SubmitOneShot(commands));
    const std::vector<uint8_t> toggled = runtime_->ReadOutput();
    // The technique is still off for this comparison frame, so both frames run Whole alone, and
    // the toggled one must show the copied rows and not the sampled ones.
    EXPECT_EQ(toggled, Render(copied.Picture()));
}

TEST_F(EffectRenderingTest, TwoPassesMeetInARenderTarget)
{
    WriteEffect("twopass.fx", WithFullscreen(R"(
texture2D MiddleTex { Width = 16; Height = 8; Format = RGBA8; };
sampler2D Middle { Texture = MiddleTex; };
float4 FirstPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return float4(1.0 - tex2D(BackBuffer, uv).rgb, 1.0);
}
float4 SecondPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return float4(tex2D(Middle, uv).bgr, 1.0);
}
technique TwoPass
{
    pass { VertexShader = FullscreenVS; PixelShader = FirstPS; RenderTarget = MiddleTex; }
    pass { VertexShader = FullscreenVS; PixelShader = SecondPS; }
}
)"));
    Start("Techniques=TwoPass@twopass.fx\n");
    // The outer index is the technique and the inner one the pass. The first pass draws into
    // MiddleTex alone, so that is the one image it modifies and the back buffer keeps the picture.
    const PassGpu& first = runtime_->effects[0].gpu->passes[0][0];
    EXPECT_FALSE(first.writes_back_buffer);
    EXPECT_EQ(first.modified_images.size(), 1u);
    EXPECT_TRUE(runtime_->effects[0].gpu->passes[0][1].writes_back_buffer);
    // Both samplers sample alike, so they share one.
    EXPECT_EQ(runtime_->samplers.size(), 1u);

    const std::vector<uint32_t> bgra = TestPicture(kWidth, kHeight);
    // The first pass inverts and the second swaps red and blue. The pixel r = 19, g = 206, b = 22
    // becomes (236, 49, 233) in the middle and (233, 49, 236) at the end. Reading the back buffer
    // in place of the target would miss the inversion.
    EXPECT_EQ(RenderPixels(bgra), Expected(bgra, [](uint8_t r, uint8_t g, uint8_t b) {
                  return std::array<uint8_t, 3>{uint8_t(255 - b), uint8_t(255 - g), uint8_t(255 - r)};
              }));
}

TEST_F(EffectRenderingTest, AComputePassFillsAStorageThatALaterPassReads)
{
    // Groups of 8 x 8 threads, dispatched 2 x 1, give 16 x 8 threads, one for each pixel of the
    // texture. Each thread stores its own position, so a missing group or a swapped axis shows up
    // in the output.
    WriteEffect("compute.fx", WithFullscreen(R"(
texture2D FilledTex { Width = 16; Height = 8; Format = RGBA8; };
storage2D FilledStorage { Texture = FilledTex; };
sampler2D Filled { Texture = FilledTex; };
void FillCS(uint3 id : SV_DISPATCHTHREADID)
{
    tex2Dstore(FilledStorage, int2(id.xy), float4(id.x / 255.0, id.y / 255.0, 0.2, 1.0));
}
float4 ShowPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return tex2Dfetch(Filled, int2(position.xy));
}
technique Compute
{
    pass { ComputeShader = FillCS<8, 8, 1>; DispatchSizeX = 2; DispatchSizeY = 1; }
    pass { VertexShader = FullscreenVS; PixelShader = ShowPS; }
}
)"));
    Start("Techniques=Compute@compute.fx\n");
    const std::vector<uint8_t> output = RenderPixels(TestPicture(kWidth, kHeight));
    // Stops here if the frame has another size, since the loops below index straight into its
    // bytes.
    ASSERT_EQ(output.size(), kWidth * kHeight * 4);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            // The pixel at (9, 3) must read (9, 3, 51, 255): the positions were stored as
            // fractions of 255 and 0.2 * 255 is 51. The texture is read with a fetch, so no filter
            // blends neighbours. The picture passed in plays no part.
            const uint8_t* pixel = &output[(y * kWidth + x) * 4];
            ASSERT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{uint8_t(x), uint8_t(y), 51, 255}))
                << x << "," << y;
        }
    }
}

TEST_F(EffectRenderingTest, MipLevelsBeyondTheFullChainAreCut)
{
    // 64 x 64 has seven levels; the smallest is filled from the largest by the mipmaps made
    // after the pass that draws into it.
    WriteEffect("levels.fx", WithFullscreen(R"(
texture2D TwentyTex { Width = 64; Height = 64; MipLevels = 20; Format = RGBA8; };
texture2D ThirtyThreeTex { Width = 64; Height = 64; MipLevels = 33; Format = RGBA8; };
texture2D MostTex { Width = 64; Height = 64; MipLevels = 65535; Format = RGBA8; };
sampler2D Twenty { Texture = TwentyTex; };
sampler2D ThirtyThree { Texture = ThirtyThreeTex; };
sampler2D Most { Texture = MostTex; };
void FillPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0, out float4 a : SV_TARGET0,
            out float4 b : SV_TARGET1, out float4 c : SV_TARGET2)
{
    a = float4(1.0, 0.0, 0.0, 1.0);
    b = float4(0.0, 1.0, 0.0, 1.0);
    c = float4(0.0, 0.0, 1.0, 1.0);
}
float4 ShowPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return tex2Dlod(Twenty, float4(uv, 0.0, 6.0)) + tex2Dlod(ThirtyThree, float4(uv, 0.0, 6.0)) +
           tex2Dlod(Most, float4(uv, 0.0, 6.0));
}
technique Levels
{
    pass { VertexShader = FullscreenVS; PixelShader = FillPS;
           RenderTarget0 = TwentyTex; RenderTarget1 = ThirtyThreeTex; RenderTarget2 = MostTex; }
    pass { VertexShader = FullscreenVS; PixelShader = ShowPS; }
}
)"));
    Start("Techniques=Levels@levels.fx\n");
    // Halving 64 down to 1 gives 64, 32, 16, 8, 4, 2 and 1, seven levels. The requests for 20, 33
    // and 65535 levels must all end there.
    for (const auto& [key, texture] : runtime_->texture_pool) EXPECT_EQ(texture.image.mipLevels, 7u) << key;
    const std::vector<uint8_t> output = RenderPixels(TestPicture(kWidth, kHeight));
    // Level 6 is the 1 x 1 level. Each texture adds one colour channel, so a pixel is white only
    // if the smallest level of all three was filled. The alphas add up to 3 and are clamped to
    // 255.
    std::vector<uint8_t> white;
    for (uint32_t i = 0; i < kWidth * kHeight; ++i) white.insert(white.end(), {255, 255, 255, 255});
    EXPECT_EQ(output, white);
}

TEST_F(EffectRenderingTest, EffectsBeyondTheCardsLimitsStopWithAMessageAndTheFrameStillRenders)
{
    // Adds the technique that most cases share; their bodies therefore have to define a pixel
    // shader named ShowPS.
    const auto shown = [](const std::string& body) {
        return WithFullscreen(body + R"(
technique Shown { pass { VertexShader = FullscreenVS; PixelShader = ShowPS; } }
)");
    };
    std::string samplers;
    // The shader adds up a sample from each of the 33 textures, so every one of them is really
    // used by the pass and counts as bound.
    std::string sum = "float4 ShowPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET\n{\n"
                      "    float4 sum = 0.0;\n";
    for (int i = 0; i < 33; ++i) {
        const std::string n = std::to_string(i);
        samplers += "texture2D T" + n + "Tex { Width = 4; Height = 4; };\nsampler2D S" + n + " { Texture = T" + n +
                    "Tex; };\n";
        sum += "    sum += tex2D(S" + n + ", uv);\n";
    }
    // Each source is valid for the compiler but asks for too much of one thing. In variables.fx,
    // for example, 5000 float4 values of 16 bytes take 80000 bytes. The message names the texture,
    // the technique or the file at fault in its brackets.
    const struct {
        const char* file;
        const char* technique;
        std::string source;
        const char* message;
    } cases[] = {
        {"wide.fx", "Shown", shown(R"(
texture2D WideTex { Width = 20000; Height = 4; };
sampler2D Wide { Texture = WideTex; };
float4 ShowPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return tex2D(Wide, uv); }
)"),
         "wide.fx could not start: a texture is larger than the graphics card allows (WideTex)."},
        {"volume.fx", "Shown", shown(R"(
texture3D VolumeTex { Width = 4096; Height = 4096; Depth = 4096; };
sampler3D Volume { Texture = VolumeTex; };
float4 ShowPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return tex3D(Volume, uv.xyy); }
)"),
         "volume.fx could not start: a texture is larger than the graphics card allows (VolumeTex)."},
        {"variables.fx", "Shown", shown(R"(
uniform float4 Many[5000];
float4 ShowPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return Many[int(uv.x)]; }
)"),
         "variables.fx could not start: its variables take more room than the graphics card allows (variables.fx)."},
        {"samplers.fx", "Shown", shown(samplers + sum + "    return sum;\n}\n"),
         "samplers.fx could not start: a pass binds more textures than the graphics card allows (Shown)."},
        {"vertices.fx", "Vertices", WithFullscreen(R"(
float4 ShowPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return 1.0; }
technique Vertices { pass { VertexShader = FullscreenVS; PixelShader = ShowPS; VertexCount = 4294967295; } }
)"),
         "vertices.fx could not start: a pass draws too many vertices (Vertices)."},
        {"groups.fx", "Groups", WithFullscreen(R"(
texture2D GroupsTex { Width = 16; Height = 8; };
storage2D Groups { Texture = GroupsTex; };
void FillCS(uint3 id : SV_DISPATCHTHREADID) { tex2Dstore(Groups, int2(id.xy), 1.0); }
technique Groups { pass { ComputeShader = FillCS<1, 1, 1>; DispatchSizeX = 100000; DispatchSizeY = 1; } }
)"),
         "groups.fx could not start: a pass dispatches more groups than the graphics card allows (Groups)."},
    };
    std::string techniques;
    for (const auto& c : cases) {
        WriteEffect(c.file, c.source);
        techniques += std::string(techniques.empty() ? "" : ",") + c.technique + "@" + c.file;
    }
    // Messages of earlier tests would otherwise still be in the list that is searched below.
    ClearRecentMessages();
    Load("Techniques=" + techniques + "\n");
    std::vector<std::string> messages;
    for (const LogEntry& entry : RecentMessages()) messages.push_back(entry.text);
    for (const auto& c : cases) {
        EXPECT_NE(std::find(messages.begin(), messages.end(), c.message), messages.end()) << c.message;
        const auto effect = std::find_if(runtime_->effects.begin(), runtime_->effects.end(),
                                         [&](const Effect& e) { return e.file_name == c.file; });
        ASSERT_NE(effect, runtime_->effects.end()) << c.file;
        // Compiled and yet failed: the limits are met only when the GPU objects are made, so the
        // effect keeps its successful compile and is marked by gpu_failed.
        EXPECT_TRUE(effect->compiled) << c.file << ":\n" << effect->messages;
        EXPECT_TRUE(effect->gpu_failed) << c.file;
    }
    const std::vector<uint32_t> bgra = TestPicture(kWidth, kHeight);
    // None of the effects can run, so the frame must be the input picture unchanged.
    EXPECT_EQ(RenderPixels(bgra), Expected(bgra, [](uint8_t r, uint8_t g, uint8_t b) {
                  return std::array<uint8_t, 3>{r, g, b};
              }));
}

TEST_F(EffectRenderingTest, ATextureIsFilledFromThePngItsSourceNames)
{
    // A 4x2 picture, repeated over the output by the effect.
    const std::vector<uint8_t> png = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255,
                                      130, 140, 150, 255, 160, 170, 180, 255, 190, 200, 210, 255, 220, 230, 240, 255};
    // The folder has to exist first, as the PNG writer only opens the file. Folder and file are
    // spelled Pics/Tile.png here and pics/tile.PNG in the effect, so the texture is found only if
    // letter case does not matter.
    fs::create_directories(Textures() / "Pics");
    ASSERT_NE(stbi_write_png((Textures() / "Pics" / "Tile.png").string().c_str(), 4, 2, 4, png.data(), 16), 0);
    WriteEffect("tile.fx", WithFullscreen(R"(
texture2D TileTex < source = "pics/tile.PNG"; > { Width = 4; Height = 2; MipLevels = 3; Format = RGBA8; };
sampler2D Tile { Texture = TileTex; };
float4 TilePS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return tex2Dfetch(Tile, int2(position.xy) % int2(4, 2));
}
technique Tile { pass { VertexShader = FullscreenVS; PixelShader = TilePS; } }
)"));
    Start("Techniques=Tile@tile.fx\n");
    const std::vector<uint8_t> output = RenderPixels(TestPicture(kWidth, kHeight));
    ASSERT_EQ(output.size(), kWidth * kHeight * 4);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint8_t* pixel = &output[(y * kWidth + x) * 4];
            // The same wrap as in the shader, in bytes of the source picture. The output pixel (5,
            // 3) shows texel (1, 1), which starts at byte (1 * 4 + 1) * 4 = 20 and holds 160, 170,
            // 180.
            const uint8_t* expected = &png[((y % 2) * 4 + x % 4) * 4];
            ASSERT_EQ(std::vector<uint8_t>(pixel, pixel + 4), std::vector<uint8_t>(expected, expected + 4))
                << x << "," << y;
        }
    }
}

TEST_F(EffectRenderingTest, APresetValueReachesItsUniform)
{
    WriteEffect("tint.fx", WithFullscreen(R"(
uniform float3 Tint < ui_type = "drag"; > = float3(1.0, 1.0, 1.0);
uniform int Steps = 1;
float4 TintPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return float4(Tint / Steps, 1.0);
}
technique Tint { pass { VertexShader = FullscreenVS; PixelShader = TintPS; } }
)"));
    // The section named after the file carries the values. Tint divided by Steps gives 0.2, 0.4
    // and 0.6, which are 51, 102 and 153 in bytes. With the defaults left in place the picture
    // would be white, and with only Steps missing red would be 102.
    Start("Techniques=Tint@tint.fx\n\n[tint.fx]\nTint=0.4,0.8,1.2\nSteps=2\n");
    const std::vector<uint8_t> output = RenderPixels(TestPicture(kWidth, kHeight));
    ASSERT_EQ(output.size(), kWidth * kHeight * 4);
    for (size_t i = 0; i < output.size(); i += 4)
        ASSERT_EQ(std::vector<uint8_t>(output.begin() + i, output.begin() + i + 4),
                  (std::vector<uint8_t>{51, 102, 153, 255}));
}

// Integer matrices are no SPIR-V matrices: their uniform rows and every form of mul must
// still give the language's row-by-column results.
TEST_F(EffectRenderingTest, IntegerMatricesMultiplyRowByColumn)
{
    WriteEffect("imatrix.fx", WithFullscreen(R"(
uniform int2x3 A = int2x3(1, 2, 3, 4, 5, 6);
uniform int3x2 B = int3x2(7, 8, 9, 10, 11, 12);
float4 MatrixPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    int2x2 p = mul(A, B);
    int3 v = mul(int2(1, 2), A);
    int3 w = mul(B, int2(1, 2));
    int2x3 s = mul(2, A) + mul(A, -1);
    return float4(p._m10, v.z * 10 + w.x, w.z * 4 + s._m12, 255) / 255.0;
}
technique Matrix { pass { VertexShader = FullscreenVS; PixelShader = MatrixPS; } }
)"));
    // The four outputs are p._m10 = 139, v.z * 10 + w.x = 150 + 23 = 173, w.z * 4 + s._m12 = 140 +
    // 6 = 146, and 255. They mix all four products, so one wrong row or column order changes a
    // byte. No preset value is given, so the uniforms keep their initial matrices.
    Start("Techniques=Matrix@imatrix.fx\n");
    const std::vector<uint8_t> output = RenderPixels(TestPicture(kWidth, kHeight));
    ASSERT_EQ(output.size(), kWidth * kHeight * 4);
    // p = [58 64; 139 154], v = (9, 12, 15), w = (23, 29, 35), s = A.
    EXPECT_EQ(std::vector<uint8_t>(output.begin(), output.begin() + 4), (std::vector<uint8_t>{139, 173, 146, 255}));
}

TEST_F(EffectRenderingTest, AnHdrPictureFromMemoryComesBackUnchanged)
{
    WriteEffect("copy.fx", WithFullscreen(R"(
float4 CopyPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return tex2D(BackBuffer, uv);
}
technique Copy { pass { VertexShader = FullscreenVS; PixelShader = CopyPS; } }
)"));
    // A white level of 0 must neither divide by zero nor lose the picture.
    for (float white : {2.5f, 0.0f}) {
        SCOPED_TRACE(white);
        Start("Techniques=Copy@copy.fx\n", kWidth, kHeight, true, white);
        // An HDR picture needs a half-float back buffer, and the upload buffer then holds four
        // channels of two bytes for each pixel: 16 * 8 * 8 = 1024 bytes.
        EXPECT_EQ(runtime_->back_buffer.format, VK_FORMAT_R16G16B16A16_SFLOAT);
        EXPECT_EQ(runtime_->direct_staging.size, uint64_t{kWidth} * kHeight * 8);
        const std::vector<uint32_t> bgra = TestPicture(kWidth, kHeight);
        // The effect copies the picture, so whatever the white level does to the values on the way
        // in must be undone on the way out, at 2.5 as well as at 0.
        EXPECT_EQ(RenderPixels(bgra), Expected(bgra, [](uint8_t r, uint8_t g, uint8_t b) {
                      return std::array<uint8_t, 3>{r, g, b};
                  }));
        runtime_->Shutdown();
        runtime_.reset();
    }
}

TEST_F(EffectRenderingTest, APictureOfAnotherSizeIsScaledToTheEffectSize)
{
    WriteEffect("invert.fx", WithFullscreen(R"(
float4 InvertPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return float4(1.0 - tex2D(BackBuffer, uv).rgb, 1.0);
}
technique Invert { pass { VertexShader = FullscreenVS; PixelShader = InvertPS; } }
)"));
    // The picture is 32 x 16 while the effects stay at 16 x 8, which is what makes the runtime
    // create its scaling image.
    Start("Techniques=Invert@invert.fx\n", kWidth * 2, kHeight * 2);
    ASSERT_NE(runtime_->scale_image.image, VK_NULL_HANDLE);
    // 128 * 4 = 512 pixels, just the 32 x 16 of the picture. One flat colour makes the result
    // independent of the filter: any average of equal pixels is that same pixel, and inverted it
    // is (239, 223, 207).
    const std::vector<uint32_t> flat(kWidth * kHeight * 4, 0xFF102030u);
    InputPicture picture;
    picture.pixels = flat.data();
    const std::vector<uint8_t> output = Render(picture);
    ASSERT_EQ(output.size(), kWidth * kHeight * 4);
    for (size_t i = 0; i < output.size(); i += 4)
        ASSERT_EQ(std::vector<uint8_t>(output.begin() + i, output.begin() + i + 4),
                  (std::vector<uint8_t>{255 - 0x10, 255 - 0x20, 255 - 0x30, 255}));
    // The untouched input comes back in the effects' size and not in the picture's own, hence the
    // same byte count as the output.
    const std::vector<uint8_t> input = runtime_->ReadInput(picture);
    ASSERT_EQ(input.size(), output.size());
    EXPECT_EQ(std::vector<uint8_t>(input.begin(), input.begin() + 4), (std::vector<uint8_t>{0x10, 0x20, 0x30, 255}));
}

const char* const kInvert = R"(
float4 InvertPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return float4(1.0 - tex2D(BackBuffer, uv).rgb, 1.0);
}
technique Invert { pass { VertexShader = FullscreenVS; PixelShader = InvertPS; } }
)";

TEST_F(EffectRenderingTest, ATimeOutCountsOnlyFramesInWhichItsTechniqueRan)
{
    WriteEffect("invert.fx", WithFullscreen(kInvert));
    Start("Techniques=Invert@invert.fx\n");
    Technique& technique = runtime_->techniques[0];
    technique.timeout = 100;
    // The countdown is set by hand beside the timeout, as the technique was already enabled when
    // the preset was loaded.
    technique.time_left = 100.0f;
    const std::vector<uint32_t> bgra(kWidth * kHeight, 0xFF000000u);
    InputPicture picture;
    picture.pixels = bgra.data();
    // Frames of 40 ms each: the third one still runs and then ends the technique.
    const auto frame = [&](bool shown) {
        // Moving the last frame's time back makes the next frame seem 40 ms long without waiting
        // for it.
        runtime_->last_frame_time = Runtime::Clock::now() - std::chrono::milliseconds(40);
        const VkCommandBuffer commands = gVulkan.BeginOneShot();
        runtime_->SetInput(commands, picture, shown);
        runtime_->Render(commands, shown);
        EXPECT_TRUE(gVulkan.SubmitOneShot(commands));
        // The picture is black, so the first red byte is 255 if the inversion ran and 0 if it did
        // not.
        return runtime_->ReadOutput()[0];
    };
    const uint32_t framesBefore = runtime_->frame_count;
    // A frame that is not shown runs no technique, so the countdown must stay at its full 100.
    EXPECT_EQ(frame(false), 0);
    EXPECT_EQ(technique.time_left, 100.0f);
    // The countdown goes from 100 to 60, to 20 and then below 0. The third frame still shows the
    // effect; after it the technique is turned off and the rest is held at 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(true), 255) << i;
    EXPECT_FALSE(technique.enabled);
    EXPECT_EQ(technique.time_left, 0.0f);
    EXPECT_EQ(frame(true), 0);
    // One hidden frame, three with the effect and one after it ended: the frame counter goes on in
    // each of them, whether techniques ran or not.
    EXPECT_EQ(runtime_->frame_count, framesBefore + 5);
}

TEST_F(EffectRenderingTest, GpuTimesArriveThreeFramesLate)
{
    WriteEffect("invert.fx", WithFullscreen(kInvert));
    Start("Techniques=Invert@invert.fx\n");
    if (!runtime_->query_pool) GTEST_SKIP() << "the driver has no timestamps";
    runtime_->timings_on = true;
    const std::vector<uint32_t> bgra = TestPicture(kWidth, kHeight);
    // The time of a frame is collected when its turn comes round again, so after three frames the
    // value is still 0 and the fourth frame brings the first one's time.
    for (int i = 0; i < 3; ++i) RenderPixels(bgra);
    EXPECT_EQ(runtime_->techniques[0].gpu_ms, 0.0f);
    RenderPixels(bgra);
    EXPECT_GT(runtime_->techniques[0].gpu_ms, 0.0f);
    // With timings off the times of the last timed frames still arrive, then the time reads 0.
    runtime_->timings_on = false;
    for (int i = 0; i < 3; ++i) RenderPixels(bgra);
    EXPECT_GT(runtime_->techniques[0].gpu_ms, 0.0f);
    // The third frame without timings still held the time of the last timed frame; this fourth one
    // finds nothing measured and sets the value to 0.
    RenderPixels(bgra);
    EXPECT_EQ(runtime_->techniques[0].gpu_ms, 0.0f);
}

TEST_F(EffectRenderingTest, SrgbReadsDecodeAndSrgbWritesEncode)
{
    // A second sampler over the same back buffer reads it decoded to linear values, and the pass
    // encodes what it writes. The constant red of 0.5 passes only through the encoding, while
    // green passes through both.
    WriteEffect("srgb.fx", WithFullscreen(R"(
sampler2D LinearBackBuffer { Texture = BackBufferTex; SRGBTexture = true; };
float4 HalfPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return float4(0.5, tex2D(LinearBackBuffer, uv).g, 0.0, 1.0);
}
technique Srgb { pass { VertexShader = FullscreenVS; PixelShader = HalfPS; SRGBWriteEnable = true; } }
)"));
    Start("Techniques=Srgb@srgb.fx\n");
    // Green goes through decoding and encoding unchanged; linear red 0.5 is sRGB 188.
    const std::vector<uint32_t> bgra(kWidth * kHeight, 0xFF005A00u);
    const std::vector<uint8_t> output = RenderPixels(bgra);
    ASSERT_EQ(output.size(), kWidth * kHeight * 4);
    // The exact value is about 187.5, so the tolerance of 1 lets a driver round either way. Blue
    // is exactly 0, which encoding leaves at 0.
    EXPECT_NEAR(output[0], 188, 1);
    EXPECT_NEAR(output[1], 0x5A, 1);
    EXPECT_EQ(output[2], 0);
}

TEST_F(EffectRenderingTest, AStencilIsClearedByTheFirstStencilPassAndKeptForTheNext)
{
    // The centres of columns 8 to 15 lie past 8.0, so Mark discards them and a discarded pixel
    // leaves its stencil at 0. Columns 0 to 7 get the value 1, and Fill draws red only where it
    // finds that 1.
    WriteEffect("stencil.fx", WithFullscreen(R"(
float4 MarkPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    if (position.x > 8.0)
        discard;
    return tex2D(BackBuffer, uv);
}
float4 RedPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return float4(1.0, 0.0, 0.0, 1.0);
}
technique Stencil
{
    pass Mark { VertexShader = FullscreenVS; PixelShader = MarkPS; StencilEnable = true; StencilPass = REPLACE; StencilRef = 1; }
    pass Fill { VertexShader = FullscreenVS; PixelShader = RedPS; StencilEnable = true; StencilFunc = EQUAL; StencilRef = 1; }
}
)"));
    Start("Techniques=Stencil@stencil.fx\n");
    if (!runtime_->stencil_image.image) GTEST_SKIP() << "the driver offers no stencil format";
    const std::vector<PassGpu>& passes = runtime_->effects[0].gpu->passes[0];
    // Only the first pass that uses the stencil may clear it. A clear before the second pass would
    // wipe out the marks, and no pixel would turn red.
    EXPECT_TRUE(passes[0].uses_stencil && passes[0].clear_stencil);
    EXPECT_TRUE(passes[1].uses_stencil && !passes[1].clear_stencil);

    const std::vector<uint32_t> bgra = TestPicture(kWidth, kHeight);
    std::vector<uint8_t> expected = Expected(bgra, [](uint8_t r, uint8_t g, uint8_t b) {
        return std::array<uint8_t, 3>{r, g, b};
    });
    // The left half is red, written as R, G, B, A bytes; the right half keeps the picture.
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < 8; ++x) std::memcpy(&expected[(y * kWidth + x) * 4], "\xFF\x00\x00\xFF", 4);
    // The second frame starts from a cleared stencil again.
    EXPECT_EQ(RenderPixels(bgra), expected);
    EXPECT_EQ(RenderPixels(bgra), expected);
}

TEST_F(EffectRenderingTest, AnEffectThatCannotStartLeavesNothingBehindAndIsSkipped)
{
    // The two techniques use different vertex shaders, so taking OtherVS away breaks only the
    // second. By then the first technique and its render target have been built, which gives the
    // failure something to clean up.
    WriteEffect("broken.fx", WithFullscreen(R"(
void OtherVS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float2 uv : TEXCOORD0)
{
    FullscreenVS(id, position, uv);
}
texture2D MiddleTex { Width = 16; Height = 8; Format = RGBA8; };
sampler2D Middle { Texture = MiddleTex; };
float4 InvertPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return float4(1.0 - tex2D(BackBuffer, uv).rgb, 1.0);
}
technique First { pass { VertexShader = FullscreenVS; PixelShader = InvertPS; RenderTarget = MiddleTex; } }
technique Second { pass Only { VertexShader = OtherVS; PixelShader = InvertPS; } }
)"));
    Start("Techniques=First@broken.fx,Second@broken.fx\n");
    fx::Effect& effect = runtime_->effects[0];
    // Start has already made the GPU objects. They are released so that the effect can be built
    // again by hand with one shader missing.
    runtime_->FreeEffectGpu(effect);
    const std::string vertexShader = effect.module.techniques[1].passes[0].vertex_shader;
    // The shader is looked up by the name the compiled module gives it. The count of 1 confirms
    // that it was there, so the failure below comes from its removal.
    ASSERT_EQ(effect.spirv.erase(vertexShader), 1u);
    ClearRecentMessages();

    // Everything the first technique and the uniform buffer got is destroyed again; the
    // validation layer reports any object left over when the device closes.
    EXPECT_FALSE(runtime_->CreateEffectGpu(effect));
    EXPECT_EQ(effect.gpu, nullptr);
    EXPECT_TRUE(effect.gpu_failed);
    const std::vector<LogEntry> messages = RecentMessages();
    // Exactly one message: the failure is reported once for the whole effect, and it names the
    // technique and the pass as Second/Only.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "broken.fx could not start: its vertex shader is missing (Second/Only).");

    const std::vector<uint32_t> bgra = TestPicture(kWidth, kHeight);
    // The whole effect is skipped, its intact first technique included, and the picture comes
    // through unchanged.
    EXPECT_EQ(RenderPixels(bgra), Expected(bgra, [](uint8_t r, uint8_t g, uint8_t b) {
                  return std::array<uint8_t, 3>{r, g, b};
              }));
}

}  // namespace
}  // namespace fx
