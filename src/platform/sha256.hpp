#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

using Sha256Digest = std::array<uint8_t, 32>;

// Incremental SHA-256. Every operation returns false when the system's hash fails.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // False when the system offers no SHA-256.
    bool Ready() const;
    bool Update(const void* data, size_t size);
    bool Finish(Sha256Digest& digest);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// 64 lower-case hexadecimal digits, high nibble first.
std::string Sha256DigestHex(const Sha256Digest& digest);
// The digest of everything in the open file, read from its start; empty when it cannot be read.
std::string Sha256OfFile(int fd);

}  // namespace platform
