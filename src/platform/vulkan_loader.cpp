#include "platform/vulkan_loader.hpp"

#include <dlfcn.h>

namespace platform {

bool IsVulkanInstalled()
{
    // Never closed on purpose: the loader must outlive every Vulkan call.
    static void* const loader = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_GLOBAL);
    return loader != nullptr;
}

}  // namespace platform
