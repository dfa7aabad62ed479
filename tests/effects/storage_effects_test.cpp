// Effects that read and write storages of every texture format, started and run on lavapipe
// with the validation layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/log.hpp"
#include "core/temp_folder.hpp"
#include "effects/runtime.hpp"
#include "support/test_files.hpp"
#include "support/vulkan_test_support.hpp"
#include "runtime_steps.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;

using testing_support::WriteFile;

// The frame has the size of the storage textures, and one 8x8 thread group covers it, so a single
// dispatch reaches each texel once.
constexpr uint32_t kWidth = 8;
constexpr uint32_t kHeight = 8;

// The keyword goes into the effect's Format property and also names the file and the technique, so
// it has to be unique within kFormats. The element is the type between the angle brackets of
// storage2D.
struct StorageFormat {
    const char* keyword;
    const char* element;
};

// Integer formats are declared with integer elements, so the shader's "+ 1" is an integer addition
// there and a float addition in the other rows.
const StorageFormat kFormats[] = {
    {"R8", "float4"},      {"R16", "float4"},    {"R16F", "float"},       {"R32I", "int"},
    {"R32U", "uint"},      {"R32F", "float"},    {"RG8", "float4"},       {"RG16", "float4"},
    {"RG16F", "float4"},   {"RG32F", "float4"},  {"RGBA8", "float4"},     {"RGBA16", "float4"},
    {"RGBA16F", "float4"}, {"RGBA32I", "int4"},  {"RGBA32U", "uint4"},    {"RGBA32F", "float4"},
    {"RGB10A2", "float4"}, {"RG11B10F", "float"}, {"R11G11B10F", "float4"},
};

// A compute pass that adds one to every texel of a storage over a texture of the given
// properties ("" for a texture without any).
std::string IncrementEffect(const std::string& technique, const std::string& properties, const std::string& element)
{
    // The pass fetches from the same storage it writes to, so the image has to support loads as
    // well as stores. That is what makes formats fail which could only be written.
    return "texture2D Tex" + properties + ";\n" +
           "storage2D<" + element + "> Store { Texture = Tex; };\n"
           "void IncrementCS(uint3 id : SV_DISPATCHTHREADID)\n"
           "{\n"
           "    tex2Dstore(Store, int2(id.xy), tex2Dfetch(Store, int2(id.xy)) + 1);\n"
           "}\n"
           "technique " + technique + "\n"
           "{ pass { ComputeShader = IncrementCS<8, 8, 1>; DispatchSizeX = 1; DispatchSizeY = 1; } }\n";
}

// The format is pasted in as it stands, so a number can be given in place of a keyword.
std::string Properties(const std::string& format)
{
    return " { Width = 8; Height = 8; Format = " + format + "; }";
}

class StorageEffectsTest : public GpuTest {
protected:
    // The runtime has to give up its GPU objects before the base class tears down, or they would
    // outlive the device they were made on. runtime_ is still null when a test ends before Start
    // has created it.
    void TearDown() override
    {
        if (runtime_) runtime_->Shutdown();
        runtime_.reset();
        GpuTest::TearDown();
    }

    // Has to come before Start, which points the runtime at this folder and loads from it.
    void WriteEffect(const std::string& fileName, const std::string& text)
    {
        WriteFile(temp_.path() / "Shaders" / fileName, text);
    }

    // Loads the preset's effects and updates until each of them has its GPU objects or failed.
    void Start(const std::string& techniques)
    {
        const fs::path presetPath = temp_.path() / "preset.ini";
        WriteFile(presetPath, "Techniques=" + techniques + "\n");
        Settings settings;
        settings.EffectSearchPaths = {temp_.path() / "Shaders"};
        settings.PresetPath = presetPath;
        runtime_ = std::make_unique<Runtime>();
        ASSERT_TRUE(runtime_->Init(settings));
        runtime_->LoadPreset(presetPath);
        runtime_->Resize(kWidth, kHeight, kWidth, kHeight);
        // There are two phases to wait for: first the loading itself, then the GPU objects of the
        // effects that compiled. An effect that did not compile gets none and is not waited for;
        // the loop at the end of Start reports it with its messages.
        const auto waiting = [this] {
            if (runtime_->IsLoading()) return true;
            for (const Effect& effect : runtime_->effects)
                if (effect.compiled && !effect.gpu && !effect.gpu_failed) return true;
            return false;
        };
        UpdateWhile(*runtime_, waiting, std::chrono::minutes(3));
        // Asked again because the loop above may also have ended by running out of its three
        // minutes.
        ASSERT_FALSE(waiting());
        for (const Effect& effect : runtime_->effects)
            ASSERT_TRUE(effect.compiled) << effect.file_name << ":\n" << effect.messages;
    }

    // Returns a reference, so it cannot use the ASSERT macros, which leave the function without a
    // value. It records the failure and falls back to the first effect, which needs at least one
    // to be loaded.
    const Effect& EffectNamed(const std::string& fileName)
    {
        for (const Effect& effect : runtime_->effects)
            if (effect.file_name == fileName) return effect;
        ADD_FAILURE() << fileName << " was not loaded";
        return runtime_->effects.front();
    }

    std::vector<uint8_t> Render()
    {
        // Opaque black, whichever way round red and blue are stored. The picture only points at
        // these pixels, so they have to live until RenderFrame returns.
        const std::vector<uint32_t> black(kWidth * kHeight, 0xFF000000u);
        InputPicture picture;
        picture.pixels = black.data();
        return RenderFrame(*runtime_, picture);
    }

    TempFolder temp_;
    std::unique_ptr<Runtime> runtime_;
};

// Shader modules, pipelines and dispatches of every format pass the validation layer, which
// the test fixture checks when the device closes.
TEST_F(StorageEffectsTest, EveryFormatStartsAndRunsAComputePassThatReadsAndWrites)
{
    std::string techniques;
    for (const StorageFormat& format : kFormats) {
        const std::string technique = std::string("Increment") + format.keyword;
        // One file per format, so a failure names the format it belongs to.
        WriteEffect(std::string(format.keyword) + ".fx",
                    IncrementEffect(technique, Properties(format.keyword), format.element));
        techniques += (techniques.empty() ? "" : ",") + technique + "@" + format.keyword + ".fx";
    }
    Start(techniques);
    // Checked first, so that an effect that was silently dropped is not overlooked.
    ASSERT_EQ(runtime_->effects.size(), std::size(kFormats));
    for (const StorageFormat& format : kFormats) {
        const Effect& effect = EffectNamed(std::string(format.keyword) + ".fx");
        ASSERT_TRUE(effect.gpu) << effect.file_name << " could not start";
        ASSERT_EQ(effect.gpu->passes.size(), 1u);
        EXPECT_NE(effect.gpu->passes[0][0].pipeline, VK_NULL_HANDLE) << effect.file_name;
    }
    // The dispatches are recorded only when a frame is rendered, so this call is needed for the
    // validation layer to see them. The frame has 8 * 8 * 4 = 256 bytes.
    EXPECT_EQ(Render().size(), kWidth * kHeight * 4);
}

TEST_F(StorageEffectsTest, AnRg11b10fStorageKeepsWhatAComputePassWrote)
{
    // The first pass adds a constant to the storage and the second shows the same texture through
    // a sampler, so the picture proves that the write arrived. The three vertices get the uv
    // values (0,0), (0,2) and (2,0), which become the corners (-1,1), (-1,-3) and (3,1): one
    // triangle that covers the whole screen. The added values are exact even in the small floats
    // of this format, so no rounding comes from the texture.
    WriteEffect("packed.fx", R"(
texture2D PackedTex { Width = 8; Height = 8; Format = RG11B10F; };
storage2D PackedStorage { Texture = PackedTex; };
sampler2D Packed { Texture = PackedTex; };
void AddCS(uint3 id : SV_DISPATCHTHREADID)
{
    float4 before = tex2Dfetch(PackedStorage, int2(id.xy));
    tex2Dstore(PackedStorage, int2(id.xy), before + float4(0.25, 1.0, 0.75, 0.0));
}
void FullscreenVS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float2 uv : TEXCOORD0)
{
    uv.x = (id == 2) ? 2.0 : 0.0;
    uv.y = (id == 1) ? 2.0 : 0.0;
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}
float4 ShowPS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    return tex2Dfetch(Packed, int2(position.xy));
}
technique Packed
{
    pass { ComputeShader = AddCS<8, 8, 1>; DispatchSizeX = 1; DispatchSizeY = 1; }
    pass { VertexShader = FullscreenVS; PixelShader = ShowPS; }
}
)");
    Start("Packed@packed.fx");
    ASSERT_TRUE(EffectNamed("packed.fx").gpu);
    // The texture starts cleared; the format has no alpha, which reads as one.
    const std::vector<uint8_t> output = Render();
    ASSERT_EQ(output.size(), kWidth * kHeight * 4);
    // Scaled to bytes, 0.25 * 255 = 63.75 becomes 64, 1.0 becomes 255 and 0.75 * 255 = 191.25
    // becomes 191. A second Render would add the constants again, so the frame is drawn once.
    for (uint32_t pixel = 0; pixel < kWidth * kHeight; ++pixel) {
        ASSERT_EQ(std::vector<uint8_t>(&output[pixel * 4], &output[pixel * 4 + 4]),
                  (std::vector<uint8_t>{64, 255, 191, 255}))
            << "pixel " << pixel;
    }
}

// A storage over a texture the runtime cannot make: the effect reports that it could not
// start, once, and the device sees no invalid use.
TEST_F(StorageEffectsTest, AStorageOfAFormatWithoutImagesCannotStart)
{
    // The first texture has neither size nor format, the second a format given as a number. Both
    // effects compile, which Start asserts, and fail only when their GPU objects are made.
    WriteEffect("unformatted.fx", IncrementEffect("Unformatted", "", "float4"));
    WriteEffect("bgra.fx", IncrementEffect("Bgra", Properties("87"), "float4"));
    // Only messages from this start may count, as the list is compared in full below.
    ClearRecentMessages();
    Start("Unformatted@unformatted.fx,Bgra@bgra.fx");

    VkPhysicalDeviceFeatures features{};
    vkGetPhysicalDeviceFeatures(gVulkan.physicalDevice, &features);
    // Both features matter because IncrementCS reads and writes its storage.
    const bool withoutFormat =
        features.shaderStorageImageReadWithoutFormat && features.shaderStorageImageWriteWithoutFormat;
    std::vector<std::string> expected;
    for (const std::string name : {"unformatted", "bgra"}) {
        const Effect& effect = EffectNamed(name + ".fx");
        EXPECT_EQ(effect.gpu, nullptr);
        EXPECT_TRUE(effect.gpu_failed);
        // Guards the element accesses below, which would be out of range in an empty module.
        ASSERT_EQ(effect.module.entry_points.size(), 1u);
        // Without the features the module itself is refused; with them the texture is.
        const std::string technique = effect.module.techniques[0].name;
        expected.push_back(name + ".fx could not start: " +
                           (withoutFormat ? "a storage texture is missing (" + technique + ")."
                                          : "the graphics card rejected a shader (" +
                                                effect.module.entry_points[0].name + ")."));
    }
    // Collects each matching entry, repeated ones included, so an effect that reported its failure
    // twice would make the lists differ in length.
    std::vector<std::string> reported;
    for (const LogEntry& entry : RecentMessages())
        if (entry.text.find("could not start") != std::string::npos) reported.push_back(entry.text);
    // Sorted on both sides because the order in which the two effects fail does not matter here.
    std::sort(reported.begin(), reported.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reported, expected);
    // Effects that could not start must not keep the frame from being drawn.
    EXPECT_EQ(Render().size(), kWidth * kHeight * 4);
}

}  // namespace
}  // namespace fx
