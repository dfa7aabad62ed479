/*
 * Opens the system's Vulkan loader at run time and looks functions up in it by name, with both
 * public functions sharing one handle.
 */
#include "platform/vulkan_loader.hpp"
#include "platform/sentence.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// The static keeps the first result, a failure included, so a loader installed later is found only
// after a restart.
void* Loader()
{
    // Never closed on purpose: the loader must outlive every Vulkan call.
    static void* const loader = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_GLOBAL);
    return loader;
}

}  // namespace

bool IsVulkanInstalled()
{
    return Loader() != nullptr;
}

void* VulkanFunction(const char* name)
{
    if (void* function = Loader() != nullptr ? dlsym(Loader(), name) : nullptr) return function;
    PrintLine(stderr,
              "Corvanta needs the Vulkan function %s, which this system's Vulkan loader does not have. "
              "Update the graphics driver.",
              Said(name));
    std::abort();
}

}  // namespace platform
