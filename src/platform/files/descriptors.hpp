#pragma once

#include <system_error>
#include <utility>

namespace platform {

// Closes a descriptor when it goes out of scope; -1 holds nothing.
struct UniqueDescriptor {
    int fd = -1;
    explicit UniqueDescriptor(int value) : fd(value) {}
    UniqueDescriptor(UniqueDescriptor&& other) noexcept : fd(other.Release()) {}
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
    ~UniqueDescriptor();
    int Release() { return std::exchange(fd, -1); }
};

// A file descriptor handed to code outside the program, moved above the standard streams so that
// it is never 0, which the add-on records read as "none". -1 stays -1.
int DescriptorAboveStandardStreams(int descriptor);
// -1 is ignored.
void CloseDescriptor(int descriptor);
// errno as an error code, for the system call that just failed.
std::error_code LastError();

}  // namespace platform
