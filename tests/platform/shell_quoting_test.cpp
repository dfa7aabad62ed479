// A name quoted for a command that the user pastes into a shell: bash reads back the name itself,
// and no shell, bash or dash, runs anything that the name holds.

#include "platform/shell_quoting.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/temp_folder.hpp"
#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ShellQuoted, BashReadsTheNameBackAndNoShellRunsWhatItHolds)
{
    const struct {
        std::string name;
        std::string quoted;
    } cases[] = {
        {"/home/ann/fx/Warmth.fx", "/home/ann/fx/Warmth.fx"},
        {"/home/ann/it's mine.fx", "'/home/ann/it'\\''s mine.fx'"},
        {"/fx/$(touch ran)`touch ran`;touch ran&.fx", "'/fx/$(touch ran)`touch ran`;touch ran&.fx'"},
        {"/fx/bs\\nX", "$'/fx/bs\\\\nX'"},
        {"/fx/line\n';touch ran;'\x1b.fx", "$'/fx/line\\n\\x27;touch ran;\\x27\\x1b.fx'"},
        {"/fx/\\';touch ran;'", "$'/fx/\\\\\\x27;touch ran;\\x27'"},
        {"/fx/\xE2\x80\xAEverted \xff.fx", "$'/fx/\\u202everted \\xff.fx'"},
        {"", "''"},
    };
    const TempFolder root;
    for (const auto& c : cases) {
        const std::string quoted = platform::ShellQuoted(c.name);
        EXPECT_EQ(quoted, c.quoted) << c.name;
        for (const char* shell : {"/bin/bash", "/bin/dash"}) {
            const testing_support::ProgramRun run = testing_support::RunProgram(
                {shell, "-c", "cd " + root.path().string() + " && printf %s " + quoted},
                {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"}, root.path() / "printed");
            EXPECT_EQ(run.exitCode, 0) << shell << " " << quoted;
            // dash has no $'...', so it prints something else there, but nothing runs.
            if (std::string(shell) == "/bin/bash" || quoted.rfind("$'", 0) != 0) {
                EXPECT_EQ(run.log, c.name) << shell << " " << quoted;
            }
            EXPECT_FALSE(fs::exists(root.path() / "ran")) << shell << " " << quoted;
        }
    }
}

}  // namespace
