#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "effects/effect.hpp"

namespace fx {

// Reads little-endian items from bytes in memory. A read that would pass the end clears ok and
// yields 0 or leaves its target unchanged; every later read then does the same, so a damaged
// payload is told by one flag at the end instead of failing part-way.
struct PayloadReader {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t cursor = 0;
    bool ok = true;

    PayloadReader() = default;
    explicit PayloadReader(std::string_view bytes)
        : data(reinterpret_cast<const uint8_t*>(bytes.data())), size(bytes.size())
    {
    }

    uint64_t Remaining() const { return size - cursor; }
    bool AtEnd() const { return ok && cursor == size; }
};

uint8_t ReadU8(PayloadReader& reader);
uint16_t ReadU16(PayloadReader& reader);
uint32_t ReadU32(PayloadReader& reader);
uint64_t ReadU64(PayloadReader& reader);
// A 64-bit byte length, then the bytes; a length past the end clears ok.
void ReadString(PayloadReader& reader, std::string& text);

void AppendU8(std::string& out, uint8_t value);
void AppendU16(std::string& out, uint16_t value);
void AppendU32(std::string& out, uint32_t value);
void AppendU64(std::string& out, uint64_t value);
void AppendString(std::string& out, std::string_view text);

// Appends the effect's compile result: module, SPIR-V per entry point, messages and used
// definitions.
void SerializeModule(std::string& payload, const Effect& effect);

// Reads what SerializeModule wrote into the effect's module, spirv, messages and
// used_definitions. The payload is sound only when reader.AtEnd() afterwards; otherwise the
// effect may be partly filled and must be thrown away.
void DeserializeModule(PayloadReader& reader, Effect& effect);

}  // namespace fx
