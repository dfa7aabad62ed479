/*
 * Drives one runtime on a real Vulkan context through sizing, picture format changes, device loss
 * and unloading, and checks the state it exposes after each step. The fixture points the runtime
 * at a temporary folder, so a test that needs an effect writes it there before Resize, which
 * starts the load. FinishLoading then pumps Update until the load ends. Reloads are detected by
 * comparing load_generation before and after a call.
 */
#include "effects/runtime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/temp_folder.hpp"
#include "support/test_files.hpp"
#include "support/vulkan_test_support.hpp"
#include "runtime_steps.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;

using testing_support::FillEffect;

class RuntimeTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        settings_.EffectSearchPaths = {folder_.path()};
        ASSERT_TRUE(runtime_.Init(settings_));
    }
    // Undoes SetUp in reverse, so the runtime shuts down before the base fixture tears down what
    // it set up.
    void TearDown() override {
        runtime_.Shutdown();
        GpuTest::TearDown();
    }

    // Update runs at least once, even if nothing is loading. A failed ASSERT here leaves only this
    // helper, not the calling test, so callers check the list size before they index into it.
    void FinishLoading() {
        UpdateWhile(runtime_, [this] { return runtime_.IsLoading(); }, std::chrono::seconds(60));
        ASSERT_FALSE(runtime_.IsLoading());
    }

    // Declared before the runtime so that it is destroyed after it.
    TempFolder folder_;
    Settings settings_;
    Runtime runtime_;
};

TEST_F(RuntimeTest, InitPreparesTheSharedImagesWithoutASize) {
    EXPECT_NE(runtime_.empty_image.image, VK_NULL_HANDLE);
    EXPECT_NE(runtime_.depth_image.image, VK_NULL_HANDLE);
    EXPECT_EQ(runtime_.depth_image.width, 1u);
    EXPECT_NE(runtime_.pipeline_cache, VK_NULL_HANDLE);
    EXPECT_EQ(runtime_.image_width, 0u);
    runtime_.Update();
    EXPECT_FALSE(runtime_.IsLoading());
    EXPECT_TRUE(runtime_.effects.empty());
}

TEST_F(RuntimeTest, SizeChangesScaleThePictureAndReloadOnceTheSizesSettle) {
    // The first size applies at once, without an Update: the width goes from 0 to 64. Picture and
    // image sizes match, so no scale image is needed.
    runtime_.Resize(64, 32, 64, 32);
    EXPECT_EQ(runtime_.image_width, 64u);
    EXPECT_EQ(runtime_.scale_image.image, VK_NULL_HANDLE);
    EXPECT_TRUE(runtime_.all_loaded);
    const uint64_t generation = runtime_.load_generation;

    // Only the picture changes: it is scaled from an image of its own and nothing reloads.
    runtime_.Resize(128, 64, 64, 32);
    EXPECT_NE(runtime_.scale_image.image, VK_NULL_HANDLE);
    EXPECT_FALSE(runtime_.resize_pending);
    EXPECT_EQ(runtime_.load_generation, generation);

    // Now the image size changes too, from 64x32 to 96x48. The old images stay in use until an
    // Update finds that the size has settled.
    runtime_.Resize(128, 64, 96, 48);
    EXPECT_TRUE(runtime_.resize_pending);
    EXPECT_TRUE(runtime_.IsPreparing());
    EXPECT_EQ(runtime_.image_width, 64u);
    // Moves the start of the wait 300 ms into the past, so the next Update sees it as over and the
    // test need not sleep.
    runtime_.resize_time -= std::chrono::milliseconds(300);
    runtime_.Update();
    EXPECT_FALSE(runtime_.resize_pending);
    EXPECT_EQ(runtime_.image_width, 96u);
    EXPECT_EQ(runtime_.image_height, 48u);

    // There and back before the reload: the images already fit.
    runtime_.Resize(128, 64, 80, 40);
    EXPECT_TRUE(runtime_.resize_pending);
    runtime_.Resize(128, 64, 96, 48);
    EXPECT_FALSE(runtime_.resize_pending);
}

TEST_F(RuntimeTest, PictureFormatChangesRecompileOnlyWhenTheFormatChanges) {
    // Without a size the format is only remembered; the Resize below creates the back buffer with
    // it.
    runtime_.SetPictureFormat(true, 2.5f);
    EXPECT_TRUE(runtime_.hdr);
    EXPECT_EQ(runtime_.image_width, 0u);

    runtime_.Resize(32, 16, 32, 16);
    EXPECT_EQ(runtime_.back_buffer.format, VK_FORMAT_R16G16B16A16_SFLOAT);
    const uint64_t generation = runtime_.load_generation;

    // Only the white level differs, 2.5 to 3.0, so the generation must stay the same.
    runtime_.SetPictureFormat(true, 3.0f);
    EXPECT_EQ(runtime_.sdr_white, 3.0f);
    EXPECT_EQ(runtime_.load_generation, generation);

    runtime_.SetPictureFormat(false, 3.0f);
    EXPECT_EQ(runtime_.back_buffer.format, VK_FORMAT_B8G8R8A8_UNORM);
    EXPECT_GT(runtime_.load_generation, generation);
}

TEST_F(RuntimeTest, ALostDeviceGetsNoGpuObjectsAndHoldsNothingUp) {
    std::ofstream(folder_.path() / "Fill.fx") << FillEffect;
    runtime_.preset = PresetIni::Parse("Techniques=Fill@Fill.fx\n");
    // Only the flag is set, so the device still works once it is cleared. Compiling goes on
    // meanwhile, but gpu_pending must stay false or FinishLoading would wait out its guard.
    gVulkan.deviceLost = true;
    runtime_.Resize(16, 16, 16, 16);
    FinishLoading();
    ASSERT_EQ(runtime_.effects.size(), 1u);
    EXPECT_TRUE(runtime_.effects[0].compiled);
    EXPECT_FALSE(runtime_.effects[0].gpu);
    EXPECT_FALSE(runtime_.gpu_pending);

    gVulkan.deviceLost = false;
    runtime_.Update();
    EXPECT_TRUE(runtime_.effects[0].gpu);
    EXPECT_FALSE(runtime_.IsLoading());
}

TEST_F(RuntimeTest, UnloadingEmptiesTheListsAndRaisesTheTechniqueVersion) {
    std::ofstream(folder_.path() / "Fill.fx") << FillEffect;
    runtime_.Resize(16, 16, 16, 16);
    FinishLoading();
    ASSERT_EQ(runtime_.techniques.size(), 1u);
    // Read after the load, so that only the unload can account for the rise.
    const uint64_t version = runtime_.technique_version;

    runtime_.UnloadEffects();
    EXPECT_TRUE(runtime_.effects.empty());
    EXPECT_TRUE(runtime_.techniques.empty());
    EXPECT_TRUE(runtime_.texture_pool.empty());
    EXPECT_GT(runtime_.technique_version, version);
    EXPECT_EQ(runtime_.pending_snapshot.serial, 0u);
}

}  // namespace
}  // namespace fx
