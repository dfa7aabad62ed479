#include "platform/shared_library.hpp"

#include <dlfcn.h>

namespace platform {

void* LoadSharedLibrary(const std::filesystem::path& path, std::string& error)
{
    dlerror();
    // RTLD_LOCAL keeps each library's symbols apart, so two libraries never resolve each other's.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = reason ? reason : "unknown reason";
    }
    return library;
}

void* SharedLibrarySymbol(void* library, const char* name)
{
    if (!library) return nullptr;
    return dlsym(library, name);
}

void FreeSharedLibrary(void* library)
{
    if (library) dlclose(library);
}

}  // namespace platform
