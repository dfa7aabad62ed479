// A name quoted for a command that the user pastes into a shell: bash and dash read back the name
// itself, and no shell runs anything that the name holds.

#include "platform/shell_quoting.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/temp_folder.hpp"
#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;

// Both shells, in the C locale and in a UTF-8 one, read the name back, except dash for a name that
// ends in a line feed, which only a literal line feed could give it; no shell runs anything.
TEST(ShellQuoted, BashReadsTheNameBackAndNoShellRunsWhatItHolds)
{
    const struct {
        std::string name;
        std::string quoted;
    } cases[] = {
        {"/home/ann/fx/Warmth.fx", "/home/ann/fx/Warmth.fx"},
        {"/home/ann/it's mine.fx", "'/home/ann/it'\\''s mine.fx'"},
        {"/fx/$(touch ran)`touch ran`;touch ran&.fx", "'/fx/$(touch ran)`touch ran`;touch ran&.fx'"},
        {"/fx/bs\\nX", "'/fx/bs\\nX'"},
        {"/fx/line\n';touch ran;'\x1b.fx",
         "'/fx/line'\"$(printf '\\012\\047')\"';touch ran;'\\'''\"$(printf '\\033')\"'.fx'"},
        {"/fx/\\';touch ran;'", "'/fx/\\'\\'';touch ran;'\\'''"},
        {"/fx/\xE2\x80\xAEverted \xff.fx", "'/fx/'\"$(printf '\\342\\200\\256')\"'verted '\"$(printf '\\377')\"'.fx'"},
        {"/fx/caf\xC3\xA9 \xE6\x97\xA5.fx", "'/fx/caf\xC3\xA9 \xE6\x97\xA5.fx'"},
        {"/fx/two\n\n", "$'/fx/two\\x0a\\x0a'"},
        {"", "''"},
    };
    const TempFolder root;
    for (const auto& c : cases) {
        const std::string quoted = platform::ShellQuoted(c.name);
        EXPECT_EQ(quoted, c.quoted) << c.name;
        for (const char* shell : {"/bin/bash", "/bin/dash"})
            for (const char* locale : {"LANG=C", "LANG=C.UTF-8"}) {
                const testing_support::ProgramRun run =
                    testing_support::RunProgram({shell, "-c", "cd " + root.path().string() + " && printf %s " + quoted},
                                                {"PATH=/usr/bin:/bin", locale}, root.path() / "printed");
                EXPECT_EQ(run.exitCode, 0) << shell << " " << locale << " " << quoted;
                const bool readsBack = std::string(shell) == "/bin/bash" || c.name.empty() || c.name.back() != '\n';
                EXPECT_EQ(run.log == c.name, readsBack) << shell << " " << locale << " " << quoted << ": " << run.log;
                EXPECT_FALSE(fs::exists(root.path() / "ran")) << shell << " " << quoted;
            }
    }
}

}  // namespace
