#pragma once

// Runs a copy of the program the way the tests of its command-line modes do.

#include <fcntl.h>
#include <glob.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.hpp"

namespace testing_support {

struct ProgramRun {
    int exitCode = -1;  // -1: it did not end by itself
    std::string log;    // standard output and error together
};

// Every online address of the program at a closed local port, so that no run of it in a test
// reaches the internet.
inline const char* const NoOnlineServers = "CORVANTA_ONLINE_SERVER=http://127.0.0.1:1";

// A home and temporary folder of the run's own, lavapipe as the only driver, no online servers,
// and the options of a sanitizer run handed on, with the Vulkan drivers that it loads into every
// program so that LeakSanitizer sees the driver's memory to the end.
inline std::vector<std::string> LavapipeEnvironment(const std::filesystem::path& home, bool validation)
{
    std::vector<std::string> environment = {"HOME=" + home.string(), "TMPDIR=" + home.string(), NoOnlineServers};
    if (validation) environment.push_back("CORVANTA_VALIDATION=1");
    glob_t found{};
    if (glob("/usr/share/vulkan/icd.d/lvp_icd.*.json", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
        environment.push_back(std::string("VK_DRIVER_FILES=") + found.gl_pathv[0]);
        environment.push_back(std::string("VK_ICD_FILENAMES=") + found.gl_pathv[0]);
    }
    globfree(&found);
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LD_PRELOAD"})
        if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
    return environment;
}

// Sets NAME=value in the environment, in place of an earlier value of the name.
inline void SetVariable(std::vector<std::string>& environment, const std::string& assignment)
{
    const std::string name = assignment.substr(0, assignment.find('=') + 1);
    for (std::string& entry : environment) {
        if (entry.rfind(name, 0) == 0) {
            entry = assignment;
            return;
        }
    }
    environment.push_back(assignment);
}

// Runs the command line with only the environment given and waits for it; what it printed is
// kept in logFile.
inline ProgramRun RunProgram(std::vector<std::string> commandLine, std::vector<std::string> environment,
                             const std::filesystem::path& logFile)
{
    std::vector<char*> argv;
    for (std::string& text : commandLine) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);

    const std::string log = logFile.string();
    const pid_t child = fork();
    if (child == 0) {
        const int logDescriptor = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(logDescriptor, 1);
        dup2(logDescriptor, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(logFile)};
}

}  // namespace testing_support
