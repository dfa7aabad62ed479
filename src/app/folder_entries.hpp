#pragma once

#include <filesystem>
#include <system_error>

// Visits a folder's entries in listing order while the visitor returns true. A folder that
// cannot be opened, or an error while listing, ends the walk quietly: no file-system exception
// ever leaves, so none reaches the main loop.
template <typename Visit>
void ForEachFolderEntry(const std::filesystem::path& folder, Visit visit)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
        if (!visit(*entries)) return;
}
