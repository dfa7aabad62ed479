/*
 * Reports that names differing only in letter case are distinct.
 */
#include "platform/files/file_names.hpp"

namespace platform {

bool FileNamesIgnoreCase()
{
    return false;
}

}  // namespace platform
