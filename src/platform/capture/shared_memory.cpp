#include "platform/capture/shared_memory.hpp"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>

namespace platform {

std::shared_ptr<SharedMemory> SharedMemory::Create(size_t size, int& error)
{
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) {
        error = errno;
        return nullptr;
    }
    void* data = shmat(id, nullptr, 0);
    // Marked for removal at once: the segment goes away with its last user, even after a crash.
    // Linux still lets the X server attach it until then.
    shmctl(id, IPC_RMID, nullptr);
    if (data == reinterpret_cast<void*>(-1)) {
        error = errno;
        return nullptr;
    }
    return std::shared_ptr<SharedMemory>(new SharedMemory(id, static_cast<uint8_t*>(data), size));
}

SharedMemory::~SharedMemory()
{
    shmdt(data_);
}

}  // namespace platform
