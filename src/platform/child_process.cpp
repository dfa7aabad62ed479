/*
 * Runs other programs through posix_spawnp and collects their end with waitpid. RunProgram builds
 * on StartProgram: it lends the child a pipe for standard output, reads that until it closes and
 * then waits for the exit. A process from a direct StartProgram call stays a zombie until it is
 * waited for, which ReapInBackground does on a detached thread.
 */
#include "platform/child_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/crash_handler.hpp"

extern char** environ;

namespace platform {

pid_t StartProgram(const std::vector<std::string>& arguments, int output)
{
    if (arguments.empty()) return -1;
    std::vector<char*> argv;
    // The pointers borrow the strings' own buffers, so arguments must stay unchanged until the
    // spawn call returns.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicate does not inherit close-on-exec, so a pipe end opened with O_CLOEXEC reaches
    // the program only as its standard output.
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t process = -1;
    const int failed = posix_spawnp(&process, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? process : -1;
}

int RunProgram(const std::vector<std::string>& arguments, std::string* output)
{
    int pipeEnds[2] = {-1, -1};
    if (output != nullptr && pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    const pid_t process = StartProgram(arguments, pipeEnds[1]);
    // While this copy of the write end is open, the read below would never see the end of the
    // pipe.
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    if (output != nullptr) {
        char chunk[4096];
        for (ssize_t count; process > 0 && (count = read(pipeEnds[0], chunk, sizeof chunk)) != 0;) {
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) break;
            output->append(chunk, static_cast<size_t>(count));
        }
        close(pipeEnds[0]);
    }
    if (process <= 0) return -1;
    int status = 0;
    // Waiting comes after the reading, since a child blocked on a full pipe would never exit.
    while (waitpid(process, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ReapInBackground(pid_t process)
{
    if (process <= 0) return;
    std::thread([process] {
        ThreadSignalStack stack;
        while (waitpid(process, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool IsProgramInstalled(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    // Empty entries are skipped: "/usr/bin::/bin" tries two folders.
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace platform
