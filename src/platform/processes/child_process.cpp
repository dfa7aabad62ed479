/*
 * Starts other programs with posix_spawn, collects their output through pipes and reaps them.
 * StartProgram searches PATH and serves RunProgram, which blocks until the program ends.
 * SpawnInFolder runs a file from an open folder and serves both StartDetachedProgram, which leaves
 * the reaping to a thread, and PipedChild, which keeps the process id and the pipe's read end. In
 * PipedChild, Start comes first, then Read is repeated until it returns false, after which
 * ExitCode is meaningful; Stop cuts that short. Reap is where PipedChild gives up the process id.
 */
#include "platform/processes/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/crash_handler.hpp"

extern char** environ;

namespace platform {

namespace {

// The arguments as the spawn calls take them: pointers into the strings, then a null.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& arguments)
{
    std::vector<char*> pointers;
    // The pointers lead into the caller's strings, which must stay unchanged until the spawn call
    // returns.
    for (const std::string& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

pid_t StartProgram(const std::vector<std::string>& arguments, int output)
{
    if (arguments.empty()) return -1;
    std::vector<char*> argv = ArgumentPointers(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicate loses close-on-exec, so the program keeps standard output while the pipe's
    // original descriptors close at its exec.
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    // The program may ignore SIGPIPE for itself; what it starts gets the default, as a shell gives.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t process = -1;
    // The spawn calls return the error number itself, 0 for success, rather than setting errno.
    const int failed = posix_spawnp(&process, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? process : -1;
}

int RunProgram(const std::vector<std::string>& arguments, std::string* output)
{
    int pipeEnds[2] = {-1, -1};
    // Close-on-exec keeps stray copies of the write end out of other programs, where they would
    // hold off the end of the output. Without output both ends stay -1, and the program writes to
    // our own standard output.
    if (output != nullptr && pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    const pid_t process = StartProgram(arguments, pipeEnds[1]);
    // Our copy of the write end must go before reading: while it is open, read never reports the
    // end.
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    if (output != nullptr) {
        char chunk[4096];
        // Read to the end before waiting: a program that fills the pipe blocks until someone
        // reads, so waiting first could hang both sides.
        for (ssize_t count; process > 0 && (count = read(pipeEnds[0], chunk, sizeof chunk)) != 0;) {
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) break;
            output->append(chunk, static_cast<size_t>(count));
        }
        close(pipeEnds[0]);
    }
    if (process <= 0) return -1;
    int status = 0;
    while (waitpid(process, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ReapInBackground(pid_t process)
{
    // waitpid takes -1 as any child and 0 as any in the process group, so a failed start's id must
    // not reach it; it could reap a child that other code waits for.
    if (process <= 0) return;
    std::thread([process] {
        ThreadSignalStack stack;
        while (waitpid(process, nullptr, 0) < 0 && errno == EINTR) {}
    }).detach();
}

namespace {

// The program file of that name in the held folder, with standard input from /dev/null, output
// and error into the descriptor (or /dev/null), nothing else inherited, default signal handling,
// and the folder as the working folder. The file is found from the open folder, never through
// the folder's name.
pid_t SpawnInFolder(const HeldFolder& folder, const std::string& name, const std::vector<std::string>& arguments,
                    int output, bool newSession, int& error)
{
    // A slash could lead out of the held folder.
    if (!folder || name.empty() || name.find('/') != std::string::npos) {
        error = EINVAL;
        return -1;
    }
    std::vector<char*> argv = ArgumentPointers(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // The order matters: the folder's descriptor is needed here and the output descriptor above,
    // and the next action closes everything from 3 up, both of them included.
    posix_spawn_file_actions_addfchdir_np(&actions, folder.Descriptor());
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    // Blocked and ignored signals would otherwise pass through exec to the new program. The flags
    // below make these two settings take effect.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                             (newSession ? POSIX_SPAWN_SETSID : 0)));
    pid_t process = -1;
    // Resolved after the actions above have changed the child's folder, so it names the file in
    // the held folder. posix_spawn, unlike posix_spawnp, does not search PATH.
    const std::string program = "./" + name;
    error = posix_spawn(&process, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? process : -1;
}

}  // namespace

bool StartDetachedProgram(const HeldFolder& folder, const std::string& name, const std::vector<std::string>& arguments)
{
    if (arguments.empty()) return false;
    int error = 0;
    const pid_t process = SpawnInFolder(folder, name, arguments, -1, true, error);
    // Also called after a failed start, where the id is -1 and it returns at once.
    ReapInBackground(process);
    return process > 0;
}

PipedChild::~PipedChild()
{
    // No grace period: with 0 ms, SIGKILL directly follows SIGTERM, and the destructor waits for
    // the end.
    if (process_ > 0) Stop(0);
    if (pipe_ >= 0) close(pipe_);
}

// Expects an object that holds no child or pipe yet, since both members are overwritten.
bool PipedChild::Start(const HeldFolder& folder, const std::string& name, const std::vector<std::string>& arguments,
                       int& error)
{
    int ends[2] = {-1, -1};
    if (arguments.empty() || pipe2(ends, O_CLOEXEC) != 0) {
        error = arguments.empty() ? EINVAL : errno;
        return false;
    }
    process_ = SpawnInFolder(folder, name, arguments, ends[1], false, error);
    // Only the child's copies of the write end remain, so the pipe ends when they close.
    close(ends[1]);
    if (process_ < 0) {
        close(ends[0]);
        return false;
    }
    pipe_ = ends[0];
    // Only the read end becomes non-blocking, for Drain; the program's own writes still block when
    // the pipe is full.
    fcntl(pipe_, F_SETFL, fcntl(pipe_, F_GETFL) | O_NONBLOCK);
    return true;
}

void PipedChild::Drain(std::string& output)
{
    char chunk[4096];
    for (ssize_t count; pipe_ >= 0;) {
        count = read(pipe_, chunk, sizeof chunk);
        if (count > 0) {
            output.append(chunk, static_cast<size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        return;  // nothing more for now, the end of the pipe, or an error
    }
}

// True once no process is left to wait for. With WNOHANG it returns false while the program runs;
// with 0 it blocks until the end.
bool PipedChild::Reap(int flags)
{
    if (process_ <= 0) return true;
    int status = 0;
    pid_t reaped;
    while ((reaped = waitpid(process_, &status, flags)) < 0 && errno == EINTR) {}
    if (reaped == 0) return false;
    // Exit code 3 stays 3, and an end by SIGKILL (9) gives 137. A failed waitpid leaves no status
    // to read and counts as 1.
    exitCode_ = reaped < 0 ? 1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Once reaped, the id may be given to another process, so it must not be signalled or waited
    // for again.
    process_ = -1;
    return true;
}

bool PipedChild::Read(int milliseconds, std::string& output)
{
    if (pipe_ >= 0) {
        pollfd ready{pipe_, POLLIN, 0};
        poll(&ready, 1, milliseconds);
    }
    Drain(output);
    if (!Reap(WNOHANG)) return true;
    // The program may have written between the first Drain and its end; this picks up that last
    // output.
    Drain(output);
    return false;
}

void PipedChild::Stop(int milliseconds)
{
    if (process_ <= 0) return;
    kill(process_, SIGTERM);
    // Looks every 20 ms: Stop(100) looks five times, after 0, 20, 40, 60 and 80 ms, and kills
    // after the last sleep. The pipe stays open, so a later Read still gets what was written.
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (Reap(WNOHANG)) return;
        usleep(20000);
    }
    kill(process_, SIGKILL);
    Reap(0);
}

bool IsProgramInstalled(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

std::string ProgramSearchPath()
{
    if (const char* path = std::getenv("PATH")) return path;
    // The size counts the closing null, which the resize below removes: "/bin:/usr/bin" has 13
    // characters and reports 14.
    const size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size == 0) return {};
    std::string path(size, '\0');
    confstr(_CS_PATH, path.data(), size);
    path.resize(size - 1);
    return path;
}

std::string FindProgram(const std::string& name, const std::string& searchPath)
{
    if (name.empty() || name.find('/') != std::string::npos) return {};
    // For "/usr/bin:/bin" start goes 0, 9, 14 and the loop ends past size 13. Using <= lets the
    // empty part after a trailing colon be seen too.
    for (size_t start = 0; start <= searchPath.size();) {
        const size_t end = std::min(searchPath.find(':', start), searchPath.size());
        const std::string folder = searchPath.substr(start, end - start);
        // An empty part means the working folder, just as a relative one depends on it. The search
        // stops here instead of skipping it, as a later match might not be what the shell runs.
        if (folder.empty() || folder.front() != '/') return {};
        const std::string file = folder + "/" + name;
        struct stat found {};
        // A folder can pass the X_OK test as well, hence the check for a regular file. stat
        // follows links, so a link to a program counts.
        if (stat(file.c_str(), &found) == 0 && S_ISREG(found.st_mode) && access(file.c_str(), X_OK) == 0)
            return std::filesystem::path(file).lexically_normal().string();
        start = end + 1;
    }
    return {};
}

}  // namespace platform
