#pragma once

// A failing system call of the capture (an X protocol error, a refused shared-memory segment),
// with the system's code and its own message.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

class SystemError : public std::runtime_error {
public:
    SystemError(uint32_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
    uint32_t Code() const { return code_; }

private:
    uint32_t code_;
};

// The system's error number with its message.
SystemError ErrnoError(int error);

// The message, then " (0x", the code as eight upper-case hexadecimal digits, and ")".
std::string HresultText(const SystemError& error);

}  // namespace platform
