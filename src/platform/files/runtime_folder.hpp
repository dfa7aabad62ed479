#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The user's runtime folder ($XDG_RUNTIME_DIR) when it is a folder of the user's own that no one
// else can change, as the session makes it. Empty otherwise, with why in problem: a phrase such
// as "XDG_RUNTIME_DIR is not set". A shared temporary folder is never a stand-in: anyone could
// plant files at the names the program would use there.
std::filesystem::path PrivateRuntimeFolder(std::string& problem);

}  // namespace platform
