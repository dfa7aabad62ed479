#pragma once

namespace platform {

// True when the system's Vulkan loader can be loaded. The library then stays loaded for the
// life of the process, so functions bound on first use find it.
bool IsVulkanInstalled();

}  // namespace platform
