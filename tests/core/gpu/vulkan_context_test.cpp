#include "core/gpu/vulkan_context.hpp"
#include "core/gpu/vulkan_validation.hpp"
#include "core/log.hpp"
#include "support/scoped_variable.hpp"
#include "support/scratch_folder.hpp"
#include "support/vulkan_test_support.hpp"

#include <GLFW/glfw3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <regex>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class VulkanContextTest : public GpuTest {
protected:
    void SetUp() override {}  // each test opens the context its own way
};

TEST_F(VulkanContextTest, HeadlessStartOnLavapipeLogsTheDeviceLines)
{
    testing::internal::CaptureStderr();
    std::string error;
    const bool opened = gVulkan.Init(true, error);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened) << error;

    EXPECT_TRUE(error.empty());
    EXPECT_EQ(gVulkan.apiVersion, 0x401000u);
    EXPECT_NE(gVulkan.device, VK_NULL_HANDLE);
    EXPECT_NE(gVulkan.queue, VK_NULL_HANDLE);
    EXPECT_NE(gVulkan.commandPool, VK_NULL_HANDLE);
    EXPECT_EQ(gVulkan.properties.deviceType, VK_PHYSICAL_DEVICE_TYPE_CPU);
    EXPECT_NE(std::strstr(gVulkan.properties.deviceName, "llvmpipe"), nullptr);
    // Nothing window-related in the headless mode.
    EXPECT_FALSE(gVulkan.externalMemory);
    EXPECT_FALSE(gVulkan.timelineSemaphores);
    EXPECT_FALSE(gVulkan.colorSpaceExtension);
    EXPECT_NE(gVulkan.validationMessenger, VK_NULL_HANDLE);

    EXPECT_THAT(log, HasSubstr(" INFO    [tid="));
    // Lavapipe reads host memory in place, so captured pictures need no copy on the processor.
    EXPECT_TRUE(gVulkan.hostMemoryImport);
    EXPECT_GT(gVulkan.hostImportAlignment, 0u);
    EXPECT_STREQ(FramePathText(gVulkan), "no, but the graphics card reads them in place from the capture's memory");
    // Only the program that captures says how frames travel; opening the device does not.
    EXPECT_THAT(log, Not(HasSubstr("Frames stay on the graphics card")));
    const std::regex graphics("ms\\] Graphics: llvmpipe[^\\n]* \\(Vulkan 1\\.[0-9]+\\.[0-9]+\\)\\n");
    EXPECT_TRUE(std::regex_search(log, graphics)) << log;
}

TEST_F(VulkanContextTest, MissingLoaderFailsBeforeAnyVulkanCall)
{
    const VulkanLoaderCheck previous = SetVulkanLoaderCheck([] { return false; });
    std::string error;
    const bool opened = gVulkan.Init(true, error);
    SetVulkanLoaderCheck(previous);

    EXPECT_FALSE(opened);
    EXPECT_EQ(error, "Vulkan is not installed. Update the graphics driver.");
    EXPECT_EQ(gVulkan.instance, VK_NULL_HANDLE);
    EXPECT_EQ(gVulkan.apiVersion, 0u);
    gVulkan.Shutdown();  // harmless on a context that never opened
}

TEST_F(VulkanContextTest, WindowModeNeedsGlfwSurfaceExtensions)
{
    // GLFW is not started here, so it names no surface extensions.
    glfwSetErrorCallback(nullptr);
    std::string error;
    EXPECT_FALSE(gVulkan.Init(false, error));
    EXPECT_EQ(error, "Vulkan cannot draw to windows on this system.");
    EXPECT_EQ(gVulkan.instance, VK_NULL_HANDLE);
}

// Without any driver the loader still answers, but finds no device: the user is told what to
// do, headless or for windows, rather than that windows cannot be drawn to. Where the loader was
// pointed at drivers that are not there, installing one would not help: the sentence names the
// variables and where they point. Both cases run against the real loader.
TEST_F(VulkanContextTest, WithoutADriverTheSentenceFitsTheCause)
{
    glfwSetErrorCallback(nullptr);
    const testing_support::ScratchFolder nowhere;  // no driver manifests anywhere the loader looks
    const struct {
        std::optional<std::string> driverFiles, icdFilenames;
        std::string sentence;
    } cases[] = {
        {std::nullopt, std::nullopt,
         "No Vulkan driver was found. Install one, such as the package mesa-vulkan-drivers, and start Corvanta "
         "again."},
        {std::nullopt, "/nonexistent",
         "No Vulkan driver was found where VK_ICD_FILENAMES points (/nonexistent). Unset VK_ICD_FILENAMES, or point "
         "it to an installed driver's file in /usr/share/vulkan/icd.d, and start Corvanta again."},
        {"/no/such.json", std::nullopt,
         "No Vulkan driver was found where VK_DRIVER_FILES points (/no/such.json). Unset VK_DRIVER_FILES, or point "
         "it to an installed driver's file in /usr/share/vulkan/icd.d, and start Corvanta again."},
        // A name is shown escaped: it may hold anything.
        {"/a.json", "/b\x1b[2J.json",
         "No Vulkan driver was found where VK_DRIVER_FILES and VK_ICD_FILENAMES point (/a.json and /b\\x1b[2J.json). "
         "Unset VK_DRIVER_FILES and VK_ICD_FILENAMES, or point them to an installed driver's file in "
         "/usr/share/vulkan/icd.d, and start Corvanta again."},
    };
    for (const auto& c : cases) {
        const testing_support::ScopedVariable drivers("VK_DRIVER_FILES", c.driverFiles);
        const testing_support::ScopedVariable icd("VK_ICD_FILENAMES", c.icdFilenames);
        const testing_support::ScopedVariable data("XDG_DATA_DIRS", nowhere.Path().string());
        const testing_support::ScopedVariable config("XDG_CONFIG_DIRS", nowhere.Path().string());
        const testing_support::ScopedVariable home("HOME", nowhere.Path().string());
        // The validation layer is not where the loader looks either.
        const testing_support::ScopedVariable validation("CORVANTA_VALIDATION", std::nullopt);
        for (const bool headless : {true, false}) {
            std::string error;
            EXPECT_FALSE(gVulkan.Init(headless, error));
            EXPECT_EQ(error, c.sentence) << headless;
            gVulkan.Shutdown();
        }
    }
    // The loader's own report that it found no driver is what this test made happen.
    ValidationRecorder::Clear();
}

TEST_F(VulkanContextTest, ShutdownClosesAndAllowsAFreshStart)
{
    std::string error;
    ASSERT_TRUE(gVulkan.Init(true, error)) << error;
    gVulkan.Shutdown();
    EXPECT_EQ(gVulkan.device, VK_NULL_HANDLE);
    EXPECT_EQ(gVulkan.instance, VK_NULL_HANDLE);
    EXPECT_EQ(gVulkan.commandPool, VK_NULL_HANDLE);
    gVulkan.Shutdown();
    ASSERT_TRUE(gVulkan.Init(true, error)) << error;
}

TEST_F(VulkanContextTest, DeviceLossIsReportedOnce)
{
    OpenContext(true);
    ClearRecentMessages();
    testing::internal::CaptureStderr();
    gVulkan.ReportDeviceLost();
    gVulkan.ReportDeviceLost();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(gVulkan.deviceLost);
    const std::vector<LogEntry> recent = RecentMessages();
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].level, LogError);
    EXPECT_EQ(recent[0].text,
              "The graphics card stopped responding (Vulkan device lost), so Corvanta stopped drawing. "
              "Restart Corvanta.");
    // One line in the log too, not just one entry in the deduplicated list.
    EXPECT_EQ(log.find("stopped responding"), log.rfind("stopped responding"));
    ClearRecentMessages();
}

TEST_F(VulkanContextTest, FormatSupportsReadsTheChosenDevice)
{
    OpenContext(true);
    EXPECT_TRUE(gVulkan.FormatSupports(VK_FORMAT_R8G8B8A8_UNORM,
                                       VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT));
    EXPECT_FALSE(gVulkan.FormatSupports(VK_FORMAT_R8G8B8A8_SRGB, VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT));
    EXPECT_TRUE(gVulkan.FormatSupports(VK_FORMAT_R8G8B8A8_SRGB, 0));
}

TEST(VulkanContextMemory, MemoryTypeIndexTakesTheLowestAllowedMatch)
{
    VulkanContext context;
    context.memoryProperties.memoryTypeCount = 4;
    context.memoryProperties.memoryTypes[0].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    context.memoryProperties.memoryTypes[1].propertyFlags =
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    context.memoryProperties.memoryTypes[2].propertyFlags =
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
    context.memoryProperties.memoryTypes[3].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    // Bits past the type count name no type.
    context.memoryProperties.memoryTypes[4].propertyFlags = VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT;

    struct Case {
        uint32_t allowed;
        VkMemoryPropertyFlags required;
        int expected;
    };
    const Case cases[] = {
        {0x0, 0, -1},
        {0xF, 0, 0},
        {0xC, 0, 2},
        {0xF, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT, 1},
        {0xF, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_CACHED_BIT, 2},
        {0xE, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 3},
        {0x3, VK_MEMORY_PROPERTY_HOST_CACHED_BIT, -1},
        {0xFFFFFFFF, VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(context.MemoryTypeIndex(c.allowed, c.required), c.expected) << std::hex << c.allowed << " " << c.required;
    }
}

TEST(VulkanValidation, OnlyAValueStartingWithOneTurnsItOn)
{
    EXPECT_TRUE(ValidationRequested("1"));
    EXPECT_TRUE(ValidationRequested("1yes"));
    EXPECT_FALSE(ValidationRequested(nullptr));
    EXPECT_FALSE(ValidationRequested(""));
    EXPECT_FALSE(ValidationRequested("0"));
    EXPECT_FALSE(ValidationRequested(" 1"));
    EXPECT_FALSE(ValidationRequested("true"));
}

}  // namespace
