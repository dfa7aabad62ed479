/*
 * Loads, queries and frees shared libraries by a path that leads through an open folder
 * descriptor. Freeing needs the same folder and name as loading, because the same path is rebuilt
 * to ask whether the library is still loaded.
 */
#include "platform/shared_library.hpp"

#include <dlfcn.h>
#include <unistd.h>

namespace platform {

namespace {

std::string PathThrough(int folder, const std::string& name)
{
    return "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}

}  // namespace

void* LoadSharedLibrary(int folder, const std::string& name, std::string& error)
{
    // Clears any older error, so that the reason read after a failed load belongs to that load.
    dlerror();
    const std::string path = PathThrough(folder, name);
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

void FreeSharedLibrary(void* library, int folder, const std::string& name)
{
    if (library) dlclose(library);
    if (folder < 0) return;
    // RTLD_NOLOAD loads nothing and gives a handle only for a library still present. That handle
    // adds a reference, which the dlclose below gives back.
    if (void* kept = dlopen(PathThrough(folder, name).c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(kept);
        return;
    }
    close(folder);
}

}  // namespace platform
