#include "platform/vulkan_loader.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <vulkan/vulkan_core.h>

#include <filesystem>

TEST(VulkanLoader, FoundAndKeptLoaded)
{
    ASSERT_TRUE(platform::IsVulkanInstalled());
    // RTLD_NOLOAD only succeeds for a library that is loaded already.
    void* handle = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    if (handle)
        dlclose(handle);
}

// The Vulkan functions that the program calls are its own, bound to the loader on first use, so
// that the program starts where no loader is installed.
TEST(VulkanLoader, TheProgramsVulkanFunctionsReachTheLoader)
{
    ASSERT_TRUE(platform::IsVulkanInstalled());
    uint32_t version = 0;
    EXPECT_EQ(vkEnumerateInstanceVersion(&version), VK_SUCCESS);
    EXPECT_GE(version, VK_API_VERSION_1_1);

    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&vkEnumerateInstanceVersion), &info), 0);
    EXPECT_EQ(std::filesystem::canonical(info.dli_fname), std::filesystem::canonical("/proc/self/exe"));
}

TEST(VulkanLoaderDeathTest, AFunctionTheLoaderLacksEndsTheProgramWithASentence)
{
    EXPECT_DEATH(platform::VulkanFunction("vkNoSuchFunction"),
                 "Corvanta needs the Vulkan function vkNoSuchFunction, which this system's Vulkan loader does not "
                 "have\\. Update the graphics driver\\.\n");
}
