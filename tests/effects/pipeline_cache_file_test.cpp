/*
 * Checks which saved pipeline-cache bytes are accepted for a physical device: at least 32 of them,
 * with header version 1 and the device's own vendor, device id and cache UUID. The refused cases
 * with full data each change one header field, so a failure points at that field.
 */
#include "effects/pipeline_cache_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace fx {
namespace {

// Saved pipeline-cache bytes: Vulkan's header (length, version, vendor, device, UUID), then
// the driver's data.
std::string CacheBytes(uint32_t length, uint32_t version, uint32_t vendor, uint32_t device,
                       uint8_t uuidFirst, size_t size = 48) {
    // The filler equals the one used for the device's UUID below, so bytes 17 to 31 match and only
    // uuidFirst decides whether the UUIDs agree.
    std::string bytes(size, '\x5a');
    const uint32_t words[4] = {length, version, vendor, device};
    // Copies no more than the string holds, should a case ask for fewer than 16 bytes.
    std::memcpy(bytes.data(), words, std::min(size, sizeof words));
    if (size > 16) bytes[16] = static_cast<char>(uuidFirst);
    return bytes;
}

TEST(PipelineCacheFileTest, OnlyDataOfThisDeviceAndDriverIsKept) {
    VkPhysicalDeviceProperties properties{};
    properties.vendorID = 0x10005;
    properties.deviceID = 7;
    std::memset(properties.pipelineCacheUUID, 0x5a, VK_UUID_SIZE);
    properties.pipelineCacheUUID[0] = 0x11;

    const struct {
        const char* name;
        std::string bytes;
        bool kept;
    } cases[] = {
        {"this device", CacheBytes(32, 1, 0x10005, 7, 0x11), true},
        {"header only", CacheBytes(32, 1, 0x10005, 7, 0x11, 32), true},
        {"header length is not looked at", CacheBytes(999, 1, 0x10005, 7, 0x11), true},
        {"31 bytes", CacheBytes(32, 1, 0x10005, 7, 0x11, 31), false},
        {"empty", std::string(), false},
        {"other header version", CacheBytes(32, 2, 0x10005, 7, 0x11), false},
        {"other vendor", CacheBytes(32, 1, 0x10de, 7, 0x11), false},
        {"other device", CacheBytes(32, 1, 0x10005, 8, 0x11), false},
        {"other driver build", CacheBytes(32, 1, 0x10005, 7, 0x12), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PipelineCacheDataFits(c.bytes, properties), c.kept) << c.name;
}

}  // namespace
}  // namespace fx
