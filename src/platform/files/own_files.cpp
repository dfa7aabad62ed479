#include "platform/files/own_files.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "platform/files/descriptors.hpp"
#include "platform/files/judged_files.hpp"
#include "platform/files/regular_files.hpp"

namespace platform {

namespace {

// Reads the file that the judged open gave. A refusal keeps its problem, and so does a link or a
// name that leads to a device, a pipe or a folder, which is not followed to be read as a file;
// any other failure leaves only its error, as the file is then simply not there to read.
bool ReadOpened(int fd, uint64_t limit, std::string& bytes, std::error_code& error, FolderProblem& problem)
{
    const UniqueDescriptor file(fd);
    if (file.fd < 0) {
        error = problem.error;
        if (error != std::errc::operation_not_permitted && error != std::errc::not_supported) problem = {};
        return false;
    }
    struct stat facts {};
    if (fstat(file.fd, &facts) != 0) {
        error = {errno, std::generic_category()};
        return false;
    }
    if (static_cast<uint64_t>(facts.st_size) > limit) {
        error = std::make_error_code(std::errc::file_too_large);
        return false;
    }
    if (ReadRegularFile(file.fd, limit, bytes)) return true;
    error = std::make_error_code(std::errc::io_error);
    return false;
}

}  // namespace

bool ReadOwnFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes, std::error_code& error,
                 FolderProblem& problem)
{
    const int fd = OpenJudgedFile(path, problem);
    return ReadOpened(fd, limit, bytes, error, problem);
}

bool ReadOwnFile(const HeldFolder& folder, const std::filesystem::path& relative, uint64_t limit, std::string& bytes,
                 FolderProblem& problem)
{
    std::error_code error;
    const int fd = OpenJudgedFile(folder, relative, problem);
    return ReadOpened(fd, limit, bytes, error, problem);
}

}  // namespace platform
