#include "platform/files/own_files.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "platform/files/descriptors.hpp"
#include "platform/files/regular_files.hpp"
#include "platform/files/who_can_change.hpp"

namespace platform {

namespace {

// Judges the open file and reads it; the path only names it in the problem.
bool ReadWhenOurs(int fd, const std::filesystem::path& path, uint64_t limit, std::string& bytes, std::error_code& error,
                  FolderProblem& problem)
{
    struct stat facts {};
    if (fstat(fd, &facts) != 0) {
        error = {errno, std::generic_category()};
        return false;
    }
    const std::string why = WhyOthersCanChange(fd, facts);
    if (!why.empty()) {
        error = std::make_error_code(std::errc::operation_not_permitted);
        problem = {path, why, error};
        return false;
    }
    if (static_cast<uint64_t>(facts.st_size) > limit) {
        error = std::make_error_code(std::errc::file_too_large);
        return false;
    }
    if (ReadRegularFile(fd, limit, bytes)) return true;
    error = std::make_error_code(std::errc::io_error);
    return false;
}

}  // namespace

bool ReadOwnFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes, std::error_code& error,
                 FolderProblem& problem)
{
    const UniqueDescriptor file(OpenRegularFile(path, error, LinkAtName::Refuse));
    return file.fd >= 0 && ReadWhenOurs(file.fd, path, limit, bytes, error, problem);
}

bool ReadOwnFile(const HeldFolder& folder, const std::filesystem::path& relative, uint64_t limit, std::string& bytes,
                 FolderProblem& problem)
{
    std::error_code error;
    const UniqueDescriptor file(OpenRegularFileBeneath(folder, relative, error));
    return file.fd >= 0 && ReadWhenOurs(file.fd, folder.Path() / relative, limit, bytes, error, problem);
}

}  // namespace platform
