/*
 * Checks buffers, images, barriers and one-shot commands on a real Vulkan device, after some
 * format lookups that need none. Tests create objects through the shared context gVulkan, inspect
 * the GpuBuffer or GpuImage record that was filled in, and destroy it explicitly, which must leave
 * the record empty. Because the context is shared, a test that edits it has to put it back.
 */
#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/gpu_buffer.hpp"
#include "core/gpu/gpu_image.hpp"
#include "support/vulkan_test_support.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using GpuResources = GpuTest;

// A format without a twin, or one that is sRGB already, comes back unchanged, so these callers
// still get a usable format.
TEST(SrgbTwin, OnlyTheEightBitUnormFormatsHaveOne)
{
    EXPECT_EQ(SrgbTwin(VK_FORMAT_R8G8B8A8_UNORM), VK_FORMAT_R8G8B8A8_SRGB);
    EXPECT_EQ(SrgbTwin(VK_FORMAT_B8G8R8A8_UNORM), VK_FORMAT_B8G8R8A8_SRGB);
    EXPECT_EQ(SrgbTwin(VK_FORMAT_R8G8B8A8_SRGB), VK_FORMAT_R8G8B8A8_SRGB);
    EXPECT_EQ(SrgbTwin(VK_FORMAT_R16G16B16A16_SFLOAT), VK_FORMAT_R16G16B16A16_SFLOAT);
    EXPECT_EQ(FormatAspect(VK_FORMAT_D32_SFLOAT), VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT));
    EXPECT_EQ(FormatAspect(VK_FORMAT_S8_UINT), VkImageAspectFlags(VK_IMAGE_ASPECT_STENCIL_BIT));
    EXPECT_EQ(FormatAspect(VK_FORMAT_D24_UNORM_S8_UINT),
              VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT));
    EXPECT_EQ(FormatAspect(VK_FORMAT_R32_SFLOAT), VkImageAspectFlags(VK_IMAGE_ASPECT_COLOR_BIT));
}

TEST_F(GpuResources, BuffersMapHostMemoryAndEmptyTheirRecordOnDestroy)
{
    GpuBuffer local;
    // The last two arguments ask for host-visible memory and, within that, for cached memory.
    // Without the first, nothing is mapped.
    ASSERT_TRUE(gVulkan.CreateBuffer(local, 256, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, false, false));
    EXPECT_NE(local.buffer, VK_NULL_HANDLE);
    EXPECT_EQ(local.mapped, nullptr);
    EXPECT_EQ(local.size, 256u);

    GpuBuffer host;
    ASSERT_TRUE(gVulkan.CreateBuffer(host, 64, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true, false));
    ASSERT_NE(host.mapped, nullptr);
    EXPECT_TRUE(host.coherent);
    std::memset(host.mapped, 0xAB, 64);

    gVulkan.DestroyBuffer(local);
    gVulkan.DestroyBuffer(host);
    EXPECT_EQ(host.buffer, VK_NULL_HANDLE);
    EXPECT_EQ(host.memory, VK_NULL_HANDLE);
    EXPECT_EQ(host.mapped, nullptr);
    EXPECT_EQ(host.size, 0u);
    // An empty record counts as coherent, so this field is not reset to false like a zeroed one.
    EXPECT_TRUE(host.coherent);
    gVulkan.DestroyBuffer(host);  // an empty record is fine
}

// A cached buffer is a wish, not a demand: with no cached type the buffer falls back to a coherent
// one, and with no coherent type it takes the cached one and records coherent as false. That flag
// follows the edited properties, not the memory itself.
TEST_F(GpuResources, CachedWishFollowsWhatTheMemoryTypesOffer)
{
    // Played by editing what the context believes of its memory types; the allocations
    // themselves stay valid on the real device.
    struct Case {
        const char* name;
        VkMemoryPropertyFlags removed;
        bool coherent;
    };
    const Case cases[] = {
        {"no cached type: falls back to coherent", VK_MEMORY_PROPERTY_HOST_CACHED_BIT, true},
        {"cached but not coherent", VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, false},
    };
    const VkPhysicalDeviceMemoryProperties real = gVulkan.memoryProperties;
    for (const Case& c : cases) {
        for (uint32_t i = 0; i < real.memoryTypeCount; ++i) {
            // Starts from the real flags each time, so the cases do not add up.
            gVulkan.memoryProperties.memoryTypes[i].propertyFlags = real.memoryTypes[i].propertyFlags & ~c.removed;
        }
        GpuBuffer buffer;
        const bool made = gVulkan.CreateBuffer(buffer, 128, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, true);
        // Restored before the assertion, which could otherwise end the test with the edited flags
        // still in the shared context.
        gVulkan.memoryProperties = real;
        // Without a coherent type a plain host-visible wish would fail; the cached one must not.
        ASSERT_TRUE(made) << c.name;
        EXPECT_EQ(buffer.coherent, c.coherent) << c.name;
        gVulkan.InvalidateBuffer(buffer);
        gVulkan.DestroyBuffer(buffer);
    }
}

// Each image has a plain and an sRGB view for sampling and for attachment. Where the format has an
// sRGB twin the two differ; where it has none, both fields hold the same handle. Storage views
// exist only with storage usage, one for each mip level.
TEST_F(GpuResources, ImageViewsFollowUsageAndTwins)
{
    GpuImage rgba;
    ASSERT_TRUE(CreateImage(gVulkan, rgba, 64, 32, 3, VK_FORMAT_R8G8B8A8_UNORM,
                            VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_STORAGE_BIT |
                                VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT));
    EXPECT_NE(rgba.sampledView, rgba.srgbSampledView);
    EXPECT_NE(rgba.attachmentView, rgba.srgbAttachmentView);
    ASSERT_EQ(rgba.mipStorageViews.size(), 3u);
    // The set folds equal handles, so a size of 3 means no two levels share a view.
    const std::set<VkImageView> distinct(rgba.mipStorageViews.begin(), rgba.mipStorageViews.end());
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(rgba.mipLevels, 3u);

    GpuImage half;
    ASSERT_TRUE(CreateImage(gVulkan, half, 16, 16, 1, VK_FORMAT_R16G16B16A16_SFLOAT,
                            VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT));
    EXPECT_EQ(half.sampledView, half.srgbSampledView);
    EXPECT_EQ(half.attachmentView, half.srgbAttachmentView);
    EXPECT_TRUE(half.mipStorageViews.empty());

    GpuImage sampledOnly;
    ASSERT_TRUE(CreateImage(gVulkan, sampledOnly, 8, 8, 1, VK_FORMAT_B8G8R8A8_UNORM, VK_IMAGE_USAGE_SAMPLED_BIT));
    EXPECT_NE(sampledOnly.srgbSampledView, VK_NULL_HANDLE);
    EXPECT_EQ(sampledOnly.attachmentView, VK_NULL_HANDLE);

    GpuImage depth;
    ASSERT_TRUE(CreateImage(gVulkan, depth, 8, 8, 1, VK_FORMAT_D32_SFLOAT,
                            VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT));
    EXPECT_NE(depth.attachmentView, VK_NULL_HANDLE);

    // Shared views must be destroyed once: a second destruction would be reported.
    for (GpuImage* image : {&rgba, &half, &sampledOnly, &depth}) {
        DestroyImage(gVulkan, *image);
        EXPECT_EQ(image->image, VK_NULL_HANDLE);
        EXPECT_EQ(image->sampledView, VK_NULL_HANDLE);
        EXPECT_TRUE(image->mipStorageViews.empty());
        EXPECT_EQ(image->format, VK_FORMAT_UNDEFINED);
        EXPECT_EQ(image->depth, 1u);
    }
    // The record is empty by now, so a second call must do nothing.
    DestroyImage(gVulkan, rgba);
}

// Sizes that the image type does not have are set to 1 whatever the caller passes: 1D drops both
// the height of 16 and the depth of 4, 2D only the depth.
TEST_F(GpuResources, ImageSizesFollowTheImageType)
{
    struct Case {
        VkImageType type;
        uint32_t height, depth;
        uint32_t expectedHeight, expectedDepth;
    };
    const Case cases[] = {
        {VK_IMAGE_TYPE_1D, 16, 4, 1, 1},
        {VK_IMAGE_TYPE_2D, 16, 4, 16, 1},
        {VK_IMAGE_TYPE_3D, 16, 4, 16, 4},
    };
    for (const Case& c : cases) {
        GpuImage image;
        ASSERT_TRUE(CreateImage(gVulkan, image, 32, c.height, 2, VK_FORMAT_R8G8B8A8_UNORM,
                                VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_STORAGE_BIT, c.type, c.depth));
        EXPECT_EQ(image.height, c.expectedHeight);
        EXPECT_EQ(image.depth, c.expectedDepth);
        EXPECT_EQ(image.mipStorageViews.size(), 2u);
        DestroyImage(gVulkan, image);
    }
}

TEST_F(GpuResources, OneShotCommandsClearAndReadBackAnImage)
{
    GpuImage image;
    ASSERT_TRUE(CreateImage(gVulkan, image, 4, 4, 2, VK_FORMAT_R8G8B8A8_UNORM,
                            VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_STORAGE_BIT |
                                VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT));
    GpuBuffer readback;
    // 4 x 4 pixels of 4 bytes each, enough for mip level 0, the only level copied.
    ASSERT_TRUE(gVulkan.CreateBuffer(readback, 4 * 4 * 4, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, true));

    VkCommandBuffer commands = gVulkan.BeginOneShot();
    ASSERT_NE(commands, VK_NULL_HANDLE);
    // Must come first: the clear and the copy both name the general layout, and a new image is not
    // in it yet.
    InitImageLayout(commands, image);
    const VkClearColorValue colour = {{1.0f, 0.0f, 0.5f, 1.0f}};
    const VkImageSubresourceRange all = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 2, 0, 1};
    vkCmdClearColorImage(commands, image.image, VK_IMAGE_LAYOUT_GENERAL, &colour, 1, &all);
    // The copy reads what the clear wrote, and without a barrier Vulkan does not order the two.
    FullBarrier(commands);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {4, 4, 1};
    vkCmdCopyImageToBuffer(commands, image.image, VK_IMAGE_LAYOUT_GENERAL, readback.buffer, 1, &copy);
    // Waiting for the queue does not by itself make the copied bytes visible to the host; that
    // takes a barrier as well.
    FullBarrier(commands);
    // The pixels are read right after this, so the commands must have finished when it returns.
    ASSERT_TRUE(gVulkan.SubmitOneShot(commands));

    // The buffer asked for cached memory, which may not be coherent, so this has to precede the
    // first read.
    gVulkan.InvalidateBuffer(readback);
    const auto* pixels = static_cast<const uint8_t*>(readback.mapped);
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(pixels[i * 4 + 0], 255) << i;
        ASSERT_EQ(pixels[i * 4 + 1], 0) << i;
        // 0.5 * 255 is 127.5, which may be stored as 127 or 128, hence the tolerance of 1.
        ASSERT_NEAR(pixels[i * 4 + 2], 128, 1) << i;
        ASSERT_EQ(pixels[i * 4 + 3], 255) << i;
    }
    EXPECT_FALSE(gVulkan.SubmitOneShot(VK_NULL_HANDLE));

    gVulkan.DestroyBuffer(readback);
    DestroyImage(gVulkan, image);
}

}  // namespace
