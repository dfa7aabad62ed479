/*
 * Percent-encodes a name one byte at a time, so a UTF-8 character outside ASCII becomes one escape
 * for each of its bytes.
 */
#include "core/address_segment.hpp"

namespace {

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string AddressSegment(std::string_view name)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string segment;
    segment.reserve(name.size());
    for (const char byte : name) {
        // Unsigned, as a negative char would index before kDigits: byte 0xC3 gives digits 12 and
        // 3, "%C3".
        const auto c = static_cast<unsigned char>(byte);
        if (IsUnreserved(c)) {
            segment += byte;
            continue;
        }
        segment += '%';
        segment += kDigits[c >> 4];
        segment += kDigits[c & 0x0f];
    }
    return segment;
}
