#include "platform/random_bytes.hpp"

#include <openssl/rand.h>

#include <climits>

namespace platform {

bool RandomBytes(void* buffer, size_t size)
{
    if (size > INT_MAX) return false;
    return RAND_bytes(static_cast<unsigned char*>(buffer), static_cast<int>(size)) == 1;
}

}  // namespace platform
