#include "platform/vulkan_loader.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>

TEST(VulkanLoader, FoundAndKeptLoaded)
{
    ASSERT_TRUE(platform::IsVulkanInstalled());
    // RTLD_NOLOAD only succeeds for a library that is loaded already.
    void* handle = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    if (handle)
        dlclose(handle);
}
