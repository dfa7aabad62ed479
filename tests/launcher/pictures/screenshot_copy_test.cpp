// The screenshot sheet's copy of the last shot, made on lavapipe: taking a new screenshot puts
// the old copy out of sight until the new one is made.

#include "effects/gpu_pictures.hpp"
#include "launcher/pictures/backdrops.hpp"
#include "launcher/launcher_fixture.hpp"
#include "support/vulkan_test_support.hpp"

#include <gtest/gtest.h>

namespace {

class ScreenshotCopyTest : public LauncherTest {
protected:
    static void SetUpTestSuite() { UseLavapipeWithValidation(); }
    void SetUp() override
    {
        LauncherTest::SetUp();
        std::string error;
        ASSERT_TRUE(gVulkan.Init(true, error)) << error;
    }
    void TearDown() override
    {
        launcher::ReleaseBackdrops();
        DestroyImage(gVulkan, picture_);
        gVulkan.Shutdown();
        gVulkan = VulkanContext{};
        EXPECT_TRUE(ValidationRecorder::Messages().empty()) << JoinReports(ValidationRecorder::Messages());
        LauncherTest::TearDown();
    }

    // The copy made of a frame as the overlay makes it when a screenshot is taken of it.
    void CopyFrame(uint64_t serial)
    {
        launcher::NoteBackdropFrame({1.0, true, serial, true});
        launcher::BackdropWish wish;
        wish.screenshot = true;
        VkCommandBuffer commands = gVulkan.BeginOneShot();
        launcher::UpdateBackdrops(commands, picture_, 1.0f, wish);
        ASSERT_TRUE(gVulkan.SubmitOneShot(commands));
    }

    ValidationRecorder recorder_;
    GpuImage picture_;
};

TEST_F(ScreenshotCopyTest, ANewScreenshotHidesTheLastShotsCopyUntilItsOwnIsMade)
{
    const std::vector<uint8_t> grey(64 * 48 * 4, 128);
    picture_ = UploadPicture(64, 48, VK_FORMAT_B8G8R8A8_UNORM, grey.data());
    CopyFrame(1);
    ASSERT_TRUE(launcher::BackdropReady(launcher::ScreenshotCopy));

    host.TakeScreenshot(false);
    EXPECT_TRUE(app.screenshotRequested);
    EXPECT_FALSE(launcher::BackdropReady(launcher::ScreenshotCopy));

    CopyFrame(2);
    EXPECT_TRUE(launcher::BackdropReady(launcher::ScreenshotCopy));
}

}  // namespace
