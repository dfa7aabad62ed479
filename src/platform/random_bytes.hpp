#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Fills the buffer from the system's cryptographic random source; false when it cannot.
bool RandomBytes(void* buffer, size_t size);
// That many random bytes as lower-case hexadecimal digits, high nibble first; empty when the
// random source fails.
std::string RandomHex(size_t bytes);

}  // namespace platform
