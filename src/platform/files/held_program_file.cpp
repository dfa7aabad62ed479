#include "platform/files/held_program_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/regular_files.hpp"

extern char** environ;

namespace platform {

namespace {

// Runs in the child between fork and exec, so it makes only system calls. A failure is written
// into the pipe; a successful exec closes the pipe unwritten.
[[noreturn]] void ExecHeld(int file, char* const* argv, int folder, int reportPipe)
{
    int failure = 0;
    if (fchdir(folder) != 0) {
        failure = errno;
    } else {
        // Every other descriptor closes at the exec; the held file itself is closed by then too.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        // The program may ignore SIGPIPE for itself; the one it runs gets the default.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &standard, nullptr);
        fexecve(file, argv, environ);
        failure = errno;
    }
    (void)!write(reportPipe, &failure, sizeof failure);
    _exit(127);
}

}  // namespace

HeldProgramFile::~HeldProgramFile()
{
    Close();
}

bool HeldProgramFile::Open(const HeldFolder& folder, const std::string& name)
{
    Close();
    std::error_code error;
    file_ = OpenRegularFileBeneath(folder, name, error);
    return file_ >= 0;
}

void HeldProgramFile::Close()
{
    if (file_ >= 0) close(file_);
    file_ = -1;
}

size_t HeldProgramFile::Read(uint64_t offset, char* buffer, size_t size) const
{
    if (file_ < 0) return 0;
    const ssize_t count = pread(file_, buffer, size, static_cast<off_t>(offset));
    return count > 0 ? static_cast<size_t>(count) : 0;
}

long HeldProgramFile::Start(const std::vector<std::string>& arguments, const HeldFolder& folder)
{
    if (file_ < 0 || !folder || arguments.empty() || fchmod(file_, 0700) != 0) return -1;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) ExecHeld(file_, argv.data(), folder.Descriptor(), report[1]);
    close(report[1]);
    Close();
    int failure = 0;
    ssize_t count;
    do {
        count = read(report[0], &failure, sizeof failure);
    } while (count < 0 && errno == EINTR);
    close(report[0]);
    if (child < 0) return -1;
    if (count > 0) {
        waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

void WaitForProcessEnd(long processId)
{
    while (waitpid(static_cast<pid_t>(processId), nullptr, 0) < 0 && errno == EINTR) {}
}

}  // namespace platform
