#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/held_folder.hpp"

namespace platform {

// A downloaded program held open from its checks to its start. It is started from the open
// file, not by its name, so the bytes that were checked are the bytes that run even when the
// name is replaced meanwhile.
class HeldProgramFile {
public:
    HeldProgramFile() = default;
    ~HeldProgramFile();
    HeldProgramFile(const HeldProgramFile&) = delete;
    HeldProgramFile& operator=(const HeldProgramFile&) = delete;

    // False when the file of that name in the held folder cannot be opened for reading (a link
    // at the name is not followed).
    bool Open(const HeldFolder& folder, const std::string& name);
    void Close();
    // Up to size bytes from the offset; 0 at the end or on an error.
    size_t Read(uint64_t offset, char* buffer, size_t size) const;
    // Starts the file as a program with the arguments (the first is its own name) in the held
    // folder, with the program's environment and no open file handed on, and closes the file.
    // Returns the new process's id, or -1 when it could not be started.
    long Start(const std::vector<std::string>& arguments, const HeldFolder& folder);

private:
    int file_ = -1;
};

// Waits without a time limit for a process started by Start to end; its exit status is dropped.
void WaitForProcessEnd(long processId);

}  // namespace platform
