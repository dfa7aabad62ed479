#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Loads a shared library from its full path. Its own dependencies are found as the library's
// run path and the system's default folders say, never through the current folder. Null on
// failure, with the system's reason in error.
void* LoadSharedLibrary(const std::filesystem::path& path, std::string& error);
// The address of an exported symbol, or null.
void* SharedLibrarySymbol(void* library, const char* name);
void FreeSharedLibrary(void* library);

}  // namespace platform
