#pragma once

namespace platform {

// True when the system's Vulkan loader can be loaded. The library then stays loaded for the
// life of the process.
bool IsVulkanInstalled();

// The loader's function of that name. The program never links the loader: each Vulkan function
// it calls is a definition of its own that binds the loader's function through this on first
// use. A missing function ends the process with a sentence, as nothing can go on without it;
// callers ask IsVulkanInstalled before their first Vulkan call.
void* VulkanFunction(const char* name);

}  // namespace platform
