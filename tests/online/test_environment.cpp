// The online services find the user's folders through the environment; the test program gives
// them folders of its own before any thread starts, so that no test touches the user's.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "online/online_test_support.hpp"

namespace online_test {
namespace {

struct TestEnvironment {
    std::filesystem::path root;

    TestEnvironment()
    {
        root = std::filesystem::temp_directory_path() / ("corvanta-online-test-" + std::to_string(getpid()));
        for (const char* name : {"cache", "runtime", "data-home"})
            std::filesystem::create_directories(root / name);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data-home").c_str(), 1);
    }
    ~TestEnvironment()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

TestEnvironment& Environment()
{
    static TestEnvironment environment;
    return environment;
}

// Made during static initialisation, before main starts any thread.
const TestEnvironment& madeEarly = Environment();

}  // namespace

std::filesystem::path CacheFolder()
{
    return Environment().root / "cache";
}

std::filesystem::path RuntimeFolder()
{
    return Environment().root / "runtime";
}

std::filesystem::path DataHomeFolder()
{
    return Environment().root / "data-home";
}

std::filesystem::path FreshFolder(const std::string& name)
{
    std::filesystem::path folder = Environment().root / "work" / name;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace online_test
