#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A whole file mapped read-only. The mapping is never undone: callers keep it for the life of
// the process (font files the interface reads from).
struct MappedFile {
    const unsigned char* Data = nullptr;
    uint64_t Size = 0;
};

// Empty when the file cannot be opened or mapped, is empty, or is larger than maxSize bytes.
MappedFile MapFileForever(const std::string& path, uint64_t maxSize);

}  // namespace platform
