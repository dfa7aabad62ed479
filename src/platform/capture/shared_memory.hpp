#pragma once

// A block of System V shared memory: the X server can write a window's picture straight into
// it, so a captured picture lands in its slot without a copy on our side.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class SharedMemory {
public:
    // Empty when the system refuses the segment; the error then says why.
    static std::shared_ptr<SharedMemory> Create(size_t size, int& error);
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    int Id() const { return id_; }
    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    SharedMemory(int id, uint8_t* data, size_t size) : id_(id), data_(data), size_(size) {}

    int id_;
    uint8_t* data_;
    size_t size_;
};

}  // namespace platform
