#include <gtest/gtest.h>

#include <filesystem>

#include "core/temp_folder.hpp"
#include "platform/processes/child_process.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

// As the shell looks a command up: the first file of the name that may be run, passing over
// files that may not and folders; a relative folder before it depends on the working folder.
TEST(ProgramSearch, FindsTheFirstFileThatMayRunAsTheShellDoes)
{
    const TempFolder root;
    const std::string folder = root.path().string();
    testing_support::WriteFile(root.path() / "plain/tool", "");
    fs::permissions(root.path() / "plain/tool", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(root.path() / "folder/tool");
    for (const char* runnable : {"first/tool", "second/tool"}) {
        testing_support::WriteFile(root.path() / runnable, "");
        fs::permissions(root.path() / runnable, fs::perms::owner_all);
    }
    const std::string first = folder + "/first/tool";
    const struct {
        std::string name, searchPath, found;
    } cases[] = {
        {"tool", folder + "/plain:" + folder + "/folder:" + folder + "/first:" + folder + "/second", first},
        {"tool", folder + "/missing:" + folder + "//first/:relative", first},
        {"tool", folder + "/plain:relative:" + folder + "/first", ""},
        {"tool", folder + "/plain::" + folder + "/first", ""},
        {"tool", "", ""},
        {"first/tool", folder, ""},
        {"", folder + "/first", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::FindProgram(c.name, c.searchPath), c.found) << c.searchPath;
}

}  // namespace
