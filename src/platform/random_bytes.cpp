/*
 * Draws random bytes from OpenSSL and spells them as hexadecimal; RandomHex fills its string
 * through RandomBytes and passes a failure on as an empty string.
 */
#include "platform/random_bytes.hpp"

#include <openssl/rand.h>

#include <climits>

namespace platform {

bool RandomBytes(void* buffer, size_t size)
{
    if (size > INT_MAX) return false;
    return RAND_bytes(static_cast<unsigned char*>(buffer), static_cast<int>(size)) == 1;
}

std::string RandomHex(size_t bytes)
{
    std::string random(bytes, '\0');
    if (!RandomBytes(random.data(), random.size())) return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char byte : random) {
        // A plain char may be signed and give a negative index; unsigned, 0xAF gives 10 and 15, so
        // "af".
        const auto value = static_cast<unsigned char>(byte);
        text += kDigits[value >> 4];
        text += kDigits[value & 15];
    }
    return text;
}

}  // namespace platform
