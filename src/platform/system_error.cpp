/*
 * Pairs an errno number with strerror's text as one error, and writes an error out with its code,
 * so 13 ends in (0x0000000D).
 */
#include "platform/system_error.hpp"

#include <cstdio>
#include <cstring>

namespace platform {

SystemError ErrnoError(int error)
{
    return SystemError(static_cast<uint32_t>(error), std::strerror(error));
}

std::string HresultText(const SystemError& error)
{
    char code[16];
    std::snprintf(code, sizeof code, "%08X", error.Code());
    return std::string(error.what()) + " (0x" + code + ")";
}

}  // namespace platform
