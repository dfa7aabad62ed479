#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform {

// Loads the shared library of that name in the open folder, through the folder's descriptor:
// the name is looked up in the very folder that was judged, and the library's own folder, where
// its run path may send the search for its dependencies ($ORIGIN), is that folder too. Its other
// dependencies are found as the system's default folders say, never through the current folder.
// Null on failure, with the system's reason in error.
void* LoadSharedLibrary(int folder, const std::string& name, std::string& error);
// The address of an exported symbol, or null.
void* SharedLibrarySymbol(void* library, const char* name);
// Frees a library loaded through the folder, and closes the folder, unless the system keeps the
// library loaded (as it keeps some C++ libraries): the name it goes by leads through the folder's
// descriptor, whose number must then keep meaning that folder, or a later library loaded under
// the same number would be taken for it.
void FreeSharedLibrary(void* library, int folder, const std::string& name);

}  // namespace platform
