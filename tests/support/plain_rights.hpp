#pragma once

// The administrator passes over permission bits: a folder of mode 0555 keeps every other user
// out, but not root. These run a test's work, or a program, with the user's own ids but without
// that right, so that a folder the user may not change refuses them as it would anyone.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// The work in a child process without any capability; what it returned. The child only calls
// the work and ends, so run it while the test program has no other threads.
inline std::string WithoutOverridingRights(const std::function<std::string()>& work)
{
    int pipe_[2];
    if (pipe(pipe_) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_[0]);
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[2] = {};
        std::string result = syscall(SYS_capset, &header, none) == 0 ? work() : "capabilities kept";
        for (size_t written = 0; written < result.size();) {
            const ssize_t n = write(pipe_[1], result.data() + written, result.size() - written);
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(pipe_[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
    close(pipe_[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

// While it lives, the thread that made it (and no other: capabilities are each thread's own) reads
// and writes files by their permission bits, as the administrator too, so that a file of mode
// 000 cannot be read in the test program itself. Nothing changes for another user.
class PermissionBitsHold {
public:
    PermissionBitsHold()
    {
        kept_ = syscall(SYS_capget, &header_, saved_) == 0;
        if (!kept_) return;
        __user_cap_data_struct fewer[2] = {saved_[0], saved_[1]};
        fewer[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        kept_ = syscall(SYS_capset, &header_, fewer) == 0;
    }
    ~PermissionBitsHold()
    {
        if (kept_) syscall(SYS_capset, &header_, saved_);
    }
    PermissionBitsHold(const PermissionBitsHold&) = delete;
    PermissionBitsHold& operator=(const PermissionBitsHold&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool kept_ = false;
};

// The words that start a program without any capability, to put before its command line: the
// system's setpriv for the administrator, nothing for anyone else.
inline std::vector<std::string> WithoutOverridingRightsCommand()
{
    if (geteuid() != 0) return {};
    return {"/usr/bin/setpriv", "--bounding-set=-all", "--inh-caps=-all", "--"};
}

}  // namespace testing_support
