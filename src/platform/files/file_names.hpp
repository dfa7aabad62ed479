#pragma once

namespace platform {

// Whether the file system takes two names that differ only in letter case as one.
bool FileNamesIgnoreCase();

}  // namespace platform
