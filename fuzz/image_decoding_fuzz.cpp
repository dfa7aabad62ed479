// fuzz-links: corvanta_effects
// Any bytes decode or fail cleanly: a DDS header that passes the check always decodes to
// pixels of its size, and every budget byte comes back once the picture is gone.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/dds_reader.hpp"
#include "effects/image_budget.hpp"
#include "effects/image_decoding.hpp"

namespace {

// Stores the value lowest byte first whatever the host's byte order, so 124 becomes 7C 00 00 00.
// The caller must leave four bytes of room from offset.
void Put(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A DDS header near the accepted ones, its fields picked by the first input bytes; the rest of
// the input is its data.
std::vector<uint8_t> DdsFrom(const uint8_t* data, std::size_t size)
{
    uint8_t pick[12] = {};
    // A short input leaves the remaining picks at zero, so even an empty one builds a complete
    // header.
    std::memcpy(pick, data, size < sizeof pick ? size : sizeof pick);
    static const char* const fourCCs[] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5", "DX10", "ATI2", "\0\0\0\0"};
    static const uint32_t dxgiFormats[] = {28, 49, 61, 71, 74, 77, 2, 98};
    // Sized for the longer header, so the writes at 128 and 140 stay in bounds even when the
    // result is cut to 128 below.
    std::vector<uint8_t> bytes(148, 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    Put(bytes, 4, pick[0] & 0x80 ? 123 : 124);
    Put(bytes, 8, pick[0] & 0x40 ? 0x1003 : 0x1007);
    Put(bytes, 12, 1 + pick[1] % 40);
    // Bit 0x20 reuses pick[1] to force equal sides: 45 gives 45 % 40 + 1 = 6 for both.
    Put(bytes, 16, pick[0] & 0x20 ? 1 + pick[1] % 40 : 1 + pick[2] % 40);
    Put(bytes, 24, pick[3] % 5);
    Put(bytes, 28, pick[4] % 9);
    Put(bytes, 76, 32);
    Put(bytes, 80,
        (uint32_t(pick[5]) & 0x1) | (pick[5] & 0x2 ? 0x4 : 0) | (pick[5] & 0x4 ? 0x40 : 0) |
            (pick[5] & 0x8 ? 0x20000 : 0));
    std::memcpy(bytes.data() + 84, fourCCs[pick[6] % 8], 4);
    Put(bytes, 88, pick[7] % 40);
    Put(bytes, 92, pick[8] & 1 ? 0xFF : 0xFF0000);
    Put(bytes, 108, 0x1000 | (pick[8] & 2 ? 0x400000 : 0));
    Put(bytes, 112, pick[8] & 4 ? 0x200 : 0);
    Put(bytes, 128, dxgiFormats[pick[9] % 8]);
    Put(bytes, 140, 1 + pick[10] % 2);
    // Picked independently of the fourCC, so "DX10" can also meet a header without the fields at
    // 128 and 140.
    const std::size_t header = pick[11] & 1 ? 148 : 128;
    bytes.resize(header);
    if (size > sizeof pick) bytes.insert(bytes.end(), data + sizeof pick, data + size);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int64_t before = ImageMemoryBudget::UsedBytes();
    // An even first byte selects the built header and is dropped; otherwise the whole input goes
    // in unchanged.
    const bool asDds = size > 0 && data[0] % 2 == 0;
    const std::vector<uint8_t> bytes = asDds ? DdsFrom(data + 1, size - 1) : std::vector<uint8_t>(data, data + size);
    int32_t width = 0, height = 0, layers = 0;
    const bool accepted = ValidateDdsHeader(bytes.data(), bytes.size(), width, height, layers);
    {
        // The inner block destroys the image before the budget is compared with its starting
        // value.
        const LoadedImage image = DecodeImage(bytes.data(), bytes.size(), false);
        if (asDds && accepted) {
            if (image.pixels == nullptr || image.width != width || image.height != height || image.layers != layers) {
                std::abort();
            }
        }
        if (image.pixels != nullptr) {
            // Widening first keeps the product out of 32-bit arithmetic. A 40 x 40 single layer
            // gives index 6399; the volatile read of it lets a sanitizer catch a short buffer.
            const std::size_t last = std::size_t(image.width) * image.height * image.layers * 4 - 1;
            volatile uint8_t touched = static_cast<const uint8_t*>(image.pixels)[last];
            (void)touched;
        } else if (image.error.empty()) {
            // A failed decode must carry an error text.
            std::abort();
        }
    }
    if (ImageMemoryBudget::UsedBytes() != before) std::abort();
    return 0;
}
