#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/launcher_script.hpp"
#include "core/temp_folder.hpp"
#include "platform/processes/child_process.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using Commands = std::vector<std::vector<std::string>>;

class LauncherScriptTest : public ::testing::Test {
protected:
    static LauncherScript Read(const std::string& path) { return ReadLauncherScript(path, "/usr/bin:/bin"); }

    std::string Script(const std::string& name, const std::string& text)
    {
        const fs::path path = folder.path() / name;
        testing_support::WriteFile(path, text);
        return path.string();
    }

    const TempFolder folder;
};

// What a launcher always ends in, read as the shell would run it: only a command written out in
// full that every run reaches counts.
TEST_F(LauncherScriptTest, TheGameIsTheProgramTheScriptAlwaysEndsIn)
{
    const struct {
        const char* text;
        std::vector<std::string> command;
        GameStart start = GameStart::Exec;
    } cases[] = {
        // Debian's /usr/games/pingus.
        {"#!/bin/sh\nexec /usr/lib/games/pingus/pingus --datadir /usr/share/games/pingus/data $@\n",
         {"/usr/lib/games/pingus/pingus", "--datadir", "/usr/share/games/pingus/data"}},
        {"#!/bin/sh\n# exec /not/this\ncd /opt/x || exit 1\nexport LANG=C\n"
         "exec '/opt/x/My Game' --mode \"full screen\" 2>/dev/null >> /tmp/x.log \\\n  \"$@\"\n",
         {"/opt/x/My Game", "--mode", "full screen"}},
        // An exit that only some runs reach starts nothing else.
        {"#!/bin/sh\nif [ -z \"$DISPLAY\" ]; then echo No display. >&2; exit 1; fi\nexec /opt/bgame/game.x86_64 \"$@\"\n",
         {"/opt/bgame/game.x86_64"}},
        {"#!/bin/sh\nexec /a/game \"$@\" || exit 1\nexec /b/never\n", {"/a/game"}},
        {"#!/bin/sh\nexec /usr/bin/env SDL_VIDEODRIVER=x11 /a/game \"$@\"\n", {"/a/game"}},
        {"#!/bin/sh\nexec env A=1 B=\"2 3\" /a/game -x \"$@\"\n", {"/a/game", "-x"}},
        // Redirections alone do not end the script.
        {"#!/bin/sh\nexec 3<&0 >/tmp/log 2>&1\n/opt/helper <&3 &\nexec /a/game\n", {"/a/game"}},
        // Command output, here-documents, subshells and pipelines before it are no part of it.
        {"#!/bin/bash\nwhile false; do :; done; until true; do :; done\n"
         "HERE=$(cd \"$(dirname \"$0\")\"; exec /x/sub; pwd)\nV=`exec /x/quoted`\n"
         "cat <<EOF >&2\nexec /x/document\nEOF\ncat <<-'END' | cat <<E2\n\texec /x/dash\n\tEND\nexec /x/second\nE2\n"
         "( exec /x/subshell )\n( cd /x; exec /x/in-folder )\nexec /x/piped | cat\necho | exec /x/piped\n"
         "exec /x/behind &\nexec /a/game\n",
         {"/a/game"}},
        // A runner given a program of its own runs that one.
        {"#!/bin/sh\nexec /usr/bin/python3 /opt/game/main.py \"$@\"\n", {"/usr/bin/python3", "/opt/game/main.py"}},
        // bash's exec may name the program otherwise; the tools that exec what they run are seen through.
        {"#!/bin/bash\nexec -a game /opt/game/bin\n", {"/opt/game/bin"}},
        {"#!/bin/bash\nexec -cl -a\"$0\" -- /opt/game/bin -x\n", {"/opt/game/bin", "-x"}},
        {"#!/bin/sh\nexec /usr/bin/nice -n5 /usr/bin/env A=1 /usr/bin/ionice --class=3 -n 7 /opt/game/bin\n",
         {"/opt/game/bin"}},
        {"#!/bin/sh\nexec /usr/bin/taskset -ac 0-3 /usr/bin/chrt --idle 0 /usr/bin/setsid -w /usr/bin/stdbuf -oL -e 0 "
         "/usr/bin/nohup /opt/game/bin\n",
         {"/opt/game/bin"}},
        // A sandbox runs the command it is given, as do the graphics tools that exec theirs.
        {"#!/bin/sh\nexec /usr/bin/bwrap --unshare-pid --dev-bind / / --ro-bind /opt /opt --setenv A 1 --die-with-parent "
         "/opt/game/bin -x \"$@\"\n",
         {"/opt/game/bin", "-x"}},
        {"#!/bin/sh\nexec /usr/bin/gamemoderun /usr/bin/mangohud /usr/bin/prime-run /opt/game/bin\n", {"/opt/game/bin"}},
        // A function's body where it is called; a function never called runs nothing.
        {"#!/bin/sh\nmain() {\n  exec /a/game \"$@\"\n}\nmain \"$@\"\n", {"/a/game"}},
        {"#!/bin/bash\nfunction usage { exec /x/usage; }\nexec /a/game\n", {"/a/game"}},
        // The last program, which the script starts and waits for: never one in the background.
        {"#!/bin/sh\n/opt/game/helper &\n/opt/game/game\n", {"/opt/game/game"}, GameStart::Beside},
        {"#!/bin/sh\n/opt/game/game -x \"$@\"; status=$?\necho Done.\nexit $status\n", {"/opt/game/game", "-x"},
         GameStart::Beside},
        // Some runs may exec another program first: the game is the script's only where it became it.
        {"#!/bin/sh\nif [ -z \"$DISPLAY\" ]; then exec /usr/bin/xterm; fi\nexec /opt/bgame/game.x86_64 \"$@\"\n",
         {"/opt/bgame/game.x86_64"}, GameStart::OwnExec},
        {"#!/bin/sh\n[ -n \"$1\" ] && exec /usr/bin/other\nexec /a/game \"$@\"\n", {"/a/game"}, GameStart::OwnExec},
        {"#!/bin/sh\n! exec /usr/bin/other\nexec /a/game \"$@\"\n", {"/a/game"}, GameStart::OwnExec},
        {"#!/bin/sh\ncase \"$1\" in -h) exec /x/case ;; esac\nexec /a/game\n", {"/a/game"}, GameStart::OwnExec},
        {"#!/bin/sh\nfor f in a b; do exec /x/loop; done\nexec /a/game\n", {"/a/game"}, GameStart::OwnExec},
        {"#!/bin/sh\nif [ -z \"$DISPLAY\" ]; then exec /usr/bin/xterm; fi\n/a/game\n", {"/a/game"}, GameStart::Beside},
    };
    for (const auto& c : cases) {
        const LauncherScript script = Read(Script("launcher", c.text));
        EXPECT_TRUE(script.isScript) << c.text;
        EXPECT_TRUE(script.gameKnown) << c.text;
        EXPECT_EQ(script.commands, Commands{c.command}) << c.text;
        EXPECT_EQ(script.starts, std::vector<GameStart>{c.start}) << c.text;
    }
}

// Without such a command the game cannot be told; what the system runs for the script is then
// the script itself under its interpreter (a game written in Python is one). An unrelated program
// is never taken for the game: a script that may end otherwise, or that ends in a shell, an
// interpreter or a terminal with nothing of its own to run, names none.
TEST_F(LauncherScriptTest, AScriptThatMayEndOtherwiseOrEndsInWhatRunsAnythingNamesNoGame)
{
    const std::string terminal = Script("xterm", "\x7f" "ELF\x02\x01");
    std::filesystem::create_symlink(terminal, folder.path() / "term");
    const std::string term = (folder.path() / "term").string();
    const struct {
        std::string text;
        std::vector<std::string> command;  // before the script's path
    } cases[] = {
        {"#!/bin/sh\nexec ./game.x86_64 \"$@\"\n", {"/bin/sh"}},  // from the folder it was started in
        {"#!/bin/sh\ncd \"$HOME/game\"\nexec ./game.x86_64 \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\ncd $(dirname \"$0\")\nexec ./game.x86_64 \"$@\"\n", {"/bin/sh"}},  // split where it has blanks
        {"#!/bin/sh\n[ -d /opt/game ] && cd /opt/game\nexec ./game.x86_64\n", {"/bin/sh"}},
        {"#!/bin/sh\ncd /opt/game\n. ./settings\nexec ./game.x86_64\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec \"$HERE/game\" \"$@\"\nexec /a/never\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /usr/bin/mono \"$HERE/Game.exe\" \"$@\"\n", {"/bin/sh"}},  // which program mono runs
        {"#!/bin/sh\nexec -a game /opt/game/bin\n", {"/bin/sh"}},                   // dash's exec takes no options
        {"#!/bin/bash\nexec -x /opt/game/bin\n", {"/bin/bash"}},
        {"#!/bin/sh\nexec /usr/bin/env -i /a/game\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec nice -5 /a/game\n", {"/bin/sh"}},  // options the reader is not sure of
        {"#!/bin/sh\nexec taskset -p 1 /a/game\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec nice\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec env python3 \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /usr/bin/wine 'C:\\Games\\Game.exe'\n", {"/bin/sh"}},  // Wine runs some program
        {"#! /usr/bin/env python3\nimport game\n", {"python3"}},
        {"#!/usr/bin/python3 -u\nimport game\n", {"/usr/bin/python3", "-u"}},
        // Execs that only some runs reach, of programs outside the script's folder, with no command
        // that every run ends in; execs in a subshell, a pipeline or the background.
        {"#!/bin/bash\nif [ -x /a/gl ]; then exec /a/gl \"$@\"; else\n  SDL=1 exec /a/sdl ${1+\"$@\"}\nfi\n",
         {"/bin/bash"}},
        {"#!/bin/sh\n[ -n \"$1\" ] && exec /a/game -x 2>&1 \"$@\"\necho exec /b/other\n", {"/bin/sh"}},
        {"#!/bin/sh\ncase \"$1\" in *) exec /a/game ;; esac\n", {"/bin/sh"}},
        {"#!/bin/sh\nwhile true; do exec /a/game; done\n", {"/bin/sh"}},
        {"#!/bin/sh\n( exec /a/game )\ntrue || { exec /a/game; }\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /a/game &\n", {"/bin/sh"}},
        // A script that ends waiting in a tool or with a message names none: what it started may be the game.
        {"#!/bin/sh\nsetsid -f /a/game\nsleep 600\n", {"/bin/sh"}},
        {"#!/bin/sh\n/a/game || xmessage \"The game failed.\"\ntail -f /tmp/game.log\n", {"/bin/sh"}},
        {"#!/bin/sh\nexit 0\nexec /a/game\n", {"/bin/sh"}},
        {"#!/bin/sh\nfi\nexec /a/game\n", {"/bin/sh"}},  // not understood
        {"#!/bin/sh\ncat <<\nexec /a/game\n", {"/bin/sh"}},
        // Runners with nothing of their own to run: any program of the user's would match.
        {"#!/bin/sh\nexec /usr/bin/python3 \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /usr/bin/python3.11 -u -X dev \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\ncd /\nexec /usr/bin/python3 -m game \"$@\"\n", {"/bin/sh"}},  // no such module there
        {"#!/bin/sh\nexec /usr/bin/xterm\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec /usr/bin/x-terminal-emulator -e \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec env LANG=C /bin/bash -e \"$@\"\n", {"/bin/sh"}},
        {"#!/bin/sh\nexec " + term + " -fa Mono\n", {"/bin/sh"}},  // a link to a terminal
    };
    for (const auto& c : cases) {
        const std::string path = Script("launcher", c.text);
        const LauncherScript script = Read(path);
        EXPECT_TRUE(script.isScript) << c.text;
        EXPECT_FALSE(script.gameKnown) << c.text;
        std::vector<std::string> command = c.command;
        command.push_back(path);
        EXPECT_EQ(script.commands, Commands{command}) << c.text;
    }
}

// Branches that each exec a program of the script's own folder (by machine, by a setting) name
// each as the game; a branch that execs anything else leaves the others the game only where the
// script became it.
TEST_F(LauncherScriptTest, BranchesNameEachProgramOfThePackage)
{
    const std::string package = fs::canonical(folder.path()).string();
    const struct {
        std::string text;
        Commands commands;
        GameStart start;
    } cases[] = {
        {"cd \"$(dirname \"$0\")\"\nif [ \"$(uname -m)\" = x86_64 ]; then\n  exec ./game.x86_64 \"$@\"\nelse\n"
         "  exec ./game.x86 \"$@\"\nfi\n",
         {{package + "/game.x86_64"}, {package + "/game.x86"}},
         GameStart::Exec},
        {"cd \"$(dirname \"$0\")\"\ncase \"$(uname -m)\" in\n  x86_64) exec ./bin/game64 ;;\n  *) exec ./bin/game32 ;;\nesac\n",
         {{package + "/bin/game64"}, {package + "/bin/game32"}},
         GameStart::Exec},
        {"cd \"$(dirname \"$0\")\"\n[ -n \"$SAFE\" ] && exec ./game-safe\nexec ./game\n",
         {{package + "/game-safe"}, {package + "/game"}},
         GameStart::Exec},
        {"cd \"$(dirname \"$0\")\"\nif [ -z \"$DISPLAY\" ]; then exec /usr/bin/xmessage Oops; else exec ./game; fi\n",
         {{package + "/game"}},
         GameStart::OwnExec},
        // Run and waited for in branches where the script ends; a program of another folder there
        // is none of the package's, and one after the game in a branch is a helper.
        {"cd \"`dirname \"$0\"`\"\nUNAME=`uname`\nARCH=`uname -m`\nif [ \"$UNAME\" = Darwin ]; then\n  ./Game.bin.osx $@\n"
         "else\n  if [ \"$ARCH\" = x86_64 ]; then\n    ./Game.bin.x86_64 $@\n  else\n    ./Game.bin.x86 $@\n  fi\nfi\n",
         {{package + "/Game.bin.osx"}, {package + "/Game.bin.x86_64"}, {package + "/Game.bin.x86"}},
         GameStart::Beside},
        {"cd \"$(dirname \"$0\")\"\nif [ -z \"$DISPLAY\" ]; then /usr/bin/xmessage Oops; else ./game; fi\n",
         {{package + "/game"}},
         GameStart::Beside},
        {"cd \"$(dirname \"$0\")\"\n[ -d ~/.game ] || mkdir ~/.game\n./game \"$@\"\nif [ $? -ne 0 ]; then ./reporter; fi\n",
         {{package + "/game"}},
         GameStart::Beside},
    };
    for (const auto& c : cases) {
        const LauncherScript script = Read(Script("start.sh", "#!/bin/sh\n" + c.text));
        EXPECT_EQ(script.commands, c.commands) << c.text;
        EXPECT_EQ(script.starts, std::vector<GameStart>(c.commands.size(), c.start)) << c.text;
    }
}

TEST_F(LauncherScriptTest, ScriptsThatExecScriptsAreFollowedAndOtherFilesAreNoScripts)
{
    const std::string inner = Script("inner", "#!/bin/sh\nexec /opt/game/game --data /opt/game \"$@\"\n");
    const std::string outer = Script("outer", "#!/bin/sh\nexec " + inner + " --fast \"$@\"\n");
    EXPECT_EQ(Read(outer).commands, (Commands{{"/opt/game/game", "--data", "/opt/game"}}));
    // A script that execs itself ends.
    const std::string loop = folder.path() / "loop";
    Script("loop", "#!/bin/sh\nexec " + loop + "\n");
    EXPECT_TRUE(Read(loop).isScript);

    // Cut short or empty where a command should be: nothing known, nothing read past the end.
    for (const char* text : {"#!", "#!/bin/sh\nexec", "#!/bin/sh\nexec ''", "#!/bin/sh\nexec \"/opt/x",
                             "#!/bin/sh\nexec /usr/bin/env ''", "#!/bin/sh\nexec /opt/x 2>",
                             "#!/bin/sh\nexec /opt/x <<", "#!/bin/sh\nexec /opt/x $(", "#!/bin/sh\nexec /opt/x ${"}) {
        const LauncherScript script = Read(Script("short", text));
        EXPECT_TRUE(script.isScript) << text;
        EXPECT_FALSE(script.gameKnown) << text;
    }

    const std::string pipe = folder.path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);  // would never answer a read
    for (const std::string& path : {Script("program", "\x7f" "ELF\x02\x01"), Script("text", "exec /x\n"),
                                    (folder.path() / "missing").string(), folder.path().string(), pipe})
        EXPECT_FALSE(Read(path).isScript) << path;
}

// A stand-in for a program a script names: it prints its own path, its process and its parent
// (as the kernel has them: a shell's $$ stays the script's in a subshell), the folder it works
// in and its arguments. No "#!", so that the reader takes it for a program and the shell runs it
// as a script in the process it would have run the program in.
std::string StandIn(const fs::path& path)
{
    return "read -r pid _ _ parent _ </proc/self/stat\nprintf 'ran %s %s %s %s' '" + path.string() +
           "' \"$pid\" \"$parent\" \"$(pwd -P)\"; for a; do printf ' [%s]' \"$a\"; done; echo\n";
}

// A terminal runs its "-e" command as a real one does.
constexpr const char* TerminalStandIn =
    "while [ $# -gt 0 ] && [ \"$1\" != -e ]; do shift; done\n"
    "[ $# -gt 1 ] && shift && exec \"$@\"\n";

std::string Replaced(std::string text, const std::string& folder)
{
    for (size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/", at + folder.size()))
        text.replace(at, 1, folder);
    return text;
}

// What a script ran in the end: the program and arguments of the last stand-in that printed in
// the script's own process or in one the script started, as "program [argument] ...", and the
// folder it worked in.
struct Ran {
    std::string command;
    std::string folder;
};

// Runs the script as the system starts it (its "#!" line), from the root folder with only the
// search path in its environment.
Ran LastExecuted(const std::filesystem::path& script, const std::string& searchPath,
                 const std::filesystem::path& log)
{
    const std::string path = "PATH=" + searchPath;
    char* const arguments[] = {const_cast<char*>(script.c_str()), nullptr};
    char* const environment[] = {const_cast<char*>(path.c_str()), nullptr};
    const pid_t shell = fork();
    if (shell == 0) {
        const int input = open("/dev/null", O_RDONLY), output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0 ||
            chdir("/") != 0)
            _exit(126);
        execve(script.c_str(), arguments, environment);
        _exit(127);
    }
    int status = 0;
    EXPECT_EQ(waitpid(shell, &status, 0), shell);
    std::istringstream lines(testing_support::ReadAll(log));
    Ran last;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word, program, process, parent, folder, arguments;
        if (words >> word >> program >> process >> parent >> folder && word == "ran" &&
            (process == std::to_string(shell) || parent == std::to_string(shell))) {
            std::getline(words, arguments);
            last = {program + arguments, folder};
        }
    }
    return last;
}

std::string Printed(const std::vector<std::string>& command)
{
    std::string line;
    for (size_t i = 0; i < command.size(); ++i) line += i == 0 ? command[i] : " [" + command[i] + "]";
    return line;
}

// A package's library of options, as native packages ship beside their start script: each option
// names the function it runs, picked only when the script runs.
constexpr const char* OptionsLibrary = R"(OPTIONS=""
define_option() {
  OPTIONS="$OPTIONS
$1 $2 $4"
}
standard_options() {
  action=default
  if [ $# -gt 0 ]; then
    action=$(printf '%s\n' "$OPTIONS" | while read -r short long name; do
      if [ "$1" = "$short" ] || [ "$1" = "$long" ]; then echo "$name"; fi
    done)
    [ -n "$action" ] || { echo "Unknown option: $1" >&2; exit 1; }
    shift
  fi
  "$action" "$@"
}
)";

constexpr const char* LibraryStart = "CURRENT_DIR=\"$(dirname \"$(readlink -f \"$0\")\")\"\ncd \"$CURRENT_DIR\"\n";

// The start script's actions: the game after a helper of its own, a help shown by a program of
// the system's; the options that pick them.
constexpr const char* GameFunctions = R"(run_game() {
  ./support/splash --quick
  cd game
  ./Game.bin.x86_64 "$@"
}
show_help() {
  cat support/README
}
default() {
  run_game "$@"
}
define_option "-s" "--start" "start the game" "run_game" "$@"
define_option "-h" "--help" "show this help" "show_help" "$@"
)";

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Each script is read, and run as the system runs it (by dash for "#!/bin/sh", and by bash) with
// stand-ins for its programs: the reader names the command that the shell ends in, or none where
// what the shell runs depends on what the reader cannot know, as each such row's rule says.
// "@/" stands for the stand-ins' folder; each script is its game's start.sh, in @/opt/game.
TEST_F(LauncherScriptTest, TheReaderNamesWhatTheShellRunsInTheEnd)
{
    const struct {
        std::string text;                // after the "#!" line
        std::vector<std::string> named;  // the game's command as the reader names it; none when empty
        const char* rule = nullptr;      // why the shell's last command here is another, given below
        std::vector<std::string> ran = {};
        const char* interpreter = "#!/bin/sh";
        const char* startedAs = "@/opt/game/start.sh";  // the path the script is started by
        const char* folder = "";  // the folder the command must work in, as the reader names it
        GameStart start = GameStart::Exec;  // how the game's process comes to run it
    } rows[] = {
        // Here-documents in every spelling are no commands.
        {"cat<<EOF\nexec @/bin/fake FAKE\nEOF\nexec @/games/chromium-bsu \"$@\"\n", {"@/games/chromium-bsu"}},
        {"cat <<-EOF\n\texec @/bin/fake\n\tEOF\nexec @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"cat << 'EOF'\nexec @/bin/fake\nEOF\nexec @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"cat <<\"EOF\"\nexec @/bin/fake\nEOF\nexec @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"cat <<\\EOF\nexec @/bin/fake\nEOF\nexec @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"cat <<A <<-B; exec @/games/chromium-bsu\nexec @/bin/fake\nA\n\texec @/bin/fake\n\tB\nexec @/bin/fake\n",
         {"@/games/chromium-bsu"}},
        {"cat <<EOF\nEOF \n  exec @/bin/fake\nEOF\nexec @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"cat <<EOF\nexec @/bin/fake\n", {}, "a here-document never closed runs to the end, and cat is no game", {}},
        // A line that ends in "||", "&&" or "|" goes on with the next. An exec there ends some
        // runs in another program, so the game a later exec names is only the one the script
        // became.
        {"command -v @/games/chromium-bsu >/dev/null ||\n  exec @/bin/xmessage \"The game is not installed\"\n"
         "exec @/games/chromium-bsu\n",
         {"@/games/chromium-bsu"}, nullptr, {}, "#!/bin/sh", "@/opt/game/start.sh", "", GameStart::OwnExec},
        {"command -v @/games/missing >/dev/null ||\n  exec @/bin/xmessage \"The game is not installed\"\n",
         {},
         "after ||: only when the command before fails",
         {"@/bin/xmessage", "The game is not installed"}},
        {"[ -e @/games/missing ] &&\n\n  exec @/bin/fake\nexec @/games/chromium-bsu\n",
         {"@/games/chromium-bsu"}, nullptr, {}, "#!/bin/sh", "@/opt/game/start.sh", "", GameStart::OwnExec},
        {"cd @/missing 2>/dev/null || exec xterm -e @/opt/copy/game\nexec @/games/chromium-bsu\n",
         {"@/games/chromium-bsu"}, "a conditional exec of another program, which this run took", {"@/opt/copy/game"},
         "#!/bin/sh", "@/opt/game/start.sh", "", GameStart::OwnExec},
        {"test -d @/opt/game &&\n  exec @/bin/fake\n", {}, "after &&: only when the test holds", {"@/bin/fake"}},
        {"echo exec |\n  exec @/bin/fake\nexec @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"exec @/games/chromium-\\\nbsu --fast\n", {"@/games/chromium-bsu", "--fast"}},
        // Backslashes and quotes as the shell takes them.
        {"echo \"say \\\"exec @/bin/fake\\\" now\"\nexec @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"echo \\\"; exec @/games/chromium-bsu; echo \\\"\n", {"@/games/chromium-bsu"}},
        {"echo 'a\\'; exec @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"echo \"a\\\\\"; exec @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"exec @/games/chromium\\-bsu \"\\$HOME\" 'a\\b' \"a\\b\" \"a\\\\b\" \\~ x\\ y\n",
         {"@/games/chromium-bsu", "$HOME", "a\\b", "a\\b", "a\\b", "~", "x y"}},
        {"exec \"@/games/$GAME\"\n", {}, "a word known only at run time", {}},
        // A program by its name, looked up on PATH as the shell does.
        {"exec python3 @/game.py \"$@\"\n", {"@/bin/python3", "@/game.py"}},
        {"exec env SDL_VIDEODRIVER=x11 python3 @/game.py\n", {"@/bin/python3", "@/game.py"}},
        {"exec game --fast\n", {"@/bin/game", "--fast"}},
        {"PATH=@/other:$PATH\nexec python3 @/game.py\n",
         {},
         "the script changes PATH",
         {"@/other/python3", "@/game.py"}},
        {"exec python3 \"$@\"\n", {}, "an interpreter with no file of its own runs anything", {"@/bin/python3"}},
        {"exec missing-game\n", {}, "nothing of that name on PATH", {}},
        // A terminal's game is the command after its -e.
        {"exec @/bin/xterm -e @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"exec xterm -T Game -e python3 @/game.py\n", {"@/bin/python3", "@/game.py"}},
        {"exec @/bin/xterm -e \"$@\"\n", {}, "a terminal with nothing of its own to run", {"@/bin/xterm", "-e"}},
        {"exec @/bin/xterm\n", {}, "a terminal with nothing of its own to run", {"@/bin/xterm"}},
        // Tools that exec what they run, and bash's exec that names the program otherwise.
        {"exec nice -n 5 @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"exec ionice -c 3 taskset -c 0 @/games/chromium-bsu --fast\n", {"@/games/chromium-bsu", "--fast"}},
        {"exec chrt -o 0 setsid stdbuf -oL nohup env A=1 @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"exec xterm -e nice @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"exec -a chromium @/games/chromium-bsu --fast\n", {"@/games/chromium-bsu", "--fast"}, nullptr, {},
         "#!/bin/bash"},
        {"exec -a chromium @/games/chromium-bsu\n", {}, "dash's exec takes no options", {}},
        {"exec nice -5 @/games/chromium-bsu\n", {}, "an option the reader is not sure of", {"@/games/chromium-bsu"}},
        // The folder a script changes to resolves the programs it starts from there, on every run
        // that reaches its exec.
        {"cd \"$(dirname \"$0\")\"\nexec ./game.x86_64 \"$@\"\n", {"@/opt/game/game.x86_64"}},
        {"cd @/opt/game && exec ./game.x86_64\n", {"@/opt/game/game.x86_64"}},
        {"cd @/opt/game || exit 1\nexec ./game.x86_64\n", {"@/opt/game/game.x86_64"}},
        {"cd \"$(dirname \"$0\")\"\nLD_LIBRARY_PATH=\"$PWD/lib:$LD_LIBRARY_PATH\" exec ./game.x86_64 \"$@\"\n",
         {"@/opt/game/game.x86_64"}},
        {"cd \"${0%/*}\"\n[[ -x ./game.x86_64 && -n $BASH ]] || exit 1\nexec ./game.x86_64 \"$@\"\n",
         {"@/opt/game/game.x86_64"},
         nullptr,
         {},
         "#!/bin/bash"},
        {"cd \"$(dirname \"${BASH_SOURCE[0]}\")\" &&\n  exec ./game.x86_64 \\\n  --fast \"$@\"\n",
         {"@/opt/game/game.x86_64", "--fast"},
         nullptr,
         {},
         "#!/usr/bin/env bash"},
        {"cd \"$(dirname \"$0\")\"/bin\ncd ..\nexec ./bin/game\n", {"@/opt/game/bin/game"}},
        {"cd \"`dirname \"$0\"`/bin\" && exec nice ./game\n", {"@/opt/game/bin/game"}},
        {"cd @/opt\ncd game\nexec xterm -e ./bin/game\n", {"@/opt/game/bin/game"}},
        // Through a link to the script, $0 is the link and readlink -f leads to the file.
        {"cd \"$(dirname \"$0\")\"\nexec ./opt/game/game.x86_64\n", {"@/opt/game/game.x86_64"}, nullptr, {},
         "#!/bin/sh", "@/start.sh"},
        {"cd \"$(dirname \"$(readlink -f \"$0\")\")\"\nexec ./game.x86_64\n", {"@/opt/game/game.x86_64"}, nullptr,
         {}, "#!/bin/sh", "@/start.sh"},
        {"cd @/opt/game; exec python3 -m pkg --fast\n", {"@/bin/python3", "-m", "pkg", "--fast"}, nullptr, {},
         "#!/bin/sh", "@/opt/game/start.sh", "@/opt/game"},
        {"cd @/opt/game\nexec python3 ./pkg/__main__.py\n", {"@/bin/python3", "./pkg/__main__.py"}, nullptr, {},
         "#!/bin/sh", "@/opt/game/start.sh", "@/opt/game"},
        {"exec ./game.x86_64\n", {}, "a program named from the folder the script was started in", {}},
        {"cd $(dirname \"$0\")\nexec ./game.x86_64\n", {}, "a folder the shell splits at blanks",
         {"@/opt/game/game.x86_64"}},
        {"[ -d @/opt/game ] && cd @/opt/game\nexec ./game.x86_64\n", {}, "a folder changed to on some runs",
         {"@/opt/game/game.x86_64"}},
        {"cd @/opt/game && exec @/opt/game/bin/game\n", {"@/opt/game/bin/game"}},
        {"cd @/opt/game && cd bin &&\n  exec @/opt/game/bin/game --fast\n", {"@/opt/game/bin/game", "--fast"}},
        {"cd @/missing 2>/dev/null && exec @/opt/game/bin/game\nexec @/bin/fake\n",
         {"@/opt/game/bin/game"},
         "without its folder the game is not there to run",
         {"@/bin/fake"}},
        // Execs that only some runs reach, each of a program of the package, are its games.
        {"test -d @/opt/game && cd @/opt/game && exec @/opt/game/bin/game\n", {"@/opt/game/bin/game"}},
        {"if cd @/opt/game; then :; fi && exec @/bin/fake\n",
         {},
         "after &&: only when the block succeeds",
         {"@/bin/fake"}},
        // The shell's grammar beyond the words.
        {"\\exec @/games/chromium-bsu\nexec @/bin/fake\n", {"@/games/chromium-bsu"}},
        {"X=$(case a in a) exec @/bin/fake;; esac)\nexec @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"X=$(echo case)\nexec @/games/chromium-bsu \"$@\"\n", {"@/games/chromium-bsu"}},
        {"X=$(echo esac; case case in (case) echo case in;; esac; echo case)\nexec @/games/chromium-bsu\n",
         {"@/games/chromium-bsu"}},
        {"exec 2>&1 @/games/chromium-bsu\n", {"@/games/chromium-bsu"}},
        {"exec @/games/chromium-bsu; fi\n", {}, "the shell refuses the whole line", {}},
        {"exec @/games/chromium-bsu 2>\n", {}, "the shell refuses the whole line", {}},        // The game as the script's last command, which the script starts and waits for.
        {"cd \"$(dirname \"$0\")\"\n./game.x86_64 \"$@\"\n", {"@/opt/game/game.x86_64"}, nullptr, {}, "#!/bin/sh",
         "@/opt/game/start.sh", "", GameStart::Beside},
        {"HERE=\"$(dirname \"$(readlink -f \"${0}\")\")\"\n\"$HERE/bin/game\" \"$@\"\n", {"@/opt/game/bin/game"},
         nullptr, {}, "#!/bin/sh", "@/start.sh", "", GameStart::Beside},
        {"cd \"$(dirname \"$0\")\"\njava -jar game.jar \"$@\"\n", {"@/bin/java", "-jar", "game.jar"}, nullptr, {},
         "#!/bin/sh", "@/opt/game/start.sh", "@/opt/game", GameStart::Beside},
        {"run_game() {\n  cd \"$(dirname \"$0\")\" || exit 1\n  ./game.x86_64 \"$@\"\n}\necho Starting.\nrun_game \"$@\"\n",
         {"@/opt/game/game.x86_64"}, nullptr, {}, "#!/bin/sh", "@/opt/game/start.sh", "", GameStart::Beside},
        {"function main {\n  exec ./bin/game \"$@\"\n}\ncd \"$(dirname \"$0\")\"\nmain \"$@\"\n",
         {"@/opt/game/bin/game"}, nullptr, {}, "#!/bin/bash"},
        {"pushd \"$(dirname \"$0\")\" >/dev/null\n./bin/game \"$@\"\npopd >/dev/null\n", {"@/opt/game/bin/game"},
         nullptr, {}, "#!/bin/bash", "@/opt/game/start.sh", "", GameStart::Beside},
        {"pushd \"$(dirname \"$0\")\" >/dev/null\nexec ./bin/game\n", {}, "dash has no pushd", {}},
        {"cd \"$(dirname \"$0\")\"\n./game.x86_64 \"$@\" &\nwait $!\n", {"@/opt/game/game.x86_64"}, nullptr, {},
         "#!/bin/sh", "@/opt/game/start.sh", "", GameStart::Beside},
        // A pipeline's first command that is no helper of it; never one of an earlier line.
        {"LOG=\"$(dirname \"$0\")/logs\"\nmkdir -p \"$LOG\"\ncd \"$(dirname \"$0\")\"\n"
         "./game.x86_64 \"$@\" 2>&1 | tee \"$LOG/console.log\"\n",
         {"@/opt/game/game.x86_64"}, nullptr, {}, "#!/usr/bin/env -S bash -e", "@/opt/game/start.sh", "",
         GameStart::Beside},
        {"cd \"$(dirname \"$0\")\"\nyes | ./game.x86_64 --fast |& cat\n", {"@/opt/game/game.x86_64", "--fast"}, nullptr,
         {}, "#!/bin/bash", "@/opt/game/start.sh", "", GameStart::Beside},
        {"cd \"$(dirname \"$0\")\"\n./game.x86_64 | tee /dev/null\necho Done.\n", {"@/opt/game/game.x86_64"}, nullptr,
         {}, "#!/bin/sh", "@/opt/game/start.sh", "", GameStart::Beside},
        {"cd \"$(dirname \"$0\")\"\nstdbuf -oL ./game.x86_64 | tee /dev/null\n", {"@/opt/game/game.x86_64"}, nullptr, {},
         "#!/bin/sh", "@/opt/game/start.sh", "", GameStart::Beside},
        {"cd \"$(dirname \"$0\")\"\n./game.x86_64 | tee /dev/null\n@/bin/fake\n", {"@/bin/fake"}, nullptr, {},
         "#!/bin/sh", "@/opt/game/start.sh", "", GameStart::Beside},
        // The folder held in a variable, and the program named below it.
        {"SCRIPT_DIR=$(cd \"$(dirname \"$0\")\" && pwd)\nexec \"$SCRIPT_DIR/game.x86_64\" \"$@\"\n",
         {"@/opt/game/game.x86_64"}},
        {"SCRIPT_DIR=$( cd -- \"$( dirname -- \"${BASH_SOURCE[0]}\" )\" &> /dev/null && pwd )\n"
         "exec \"${SCRIPT_DIR}\"/bin/game\n",
         {"@/opt/game/bin/game"}, nullptr, {}, "#!/bin/bash"},
        {"DIR=\"${0%/*}\"; cd \"$DIR\"\nexec ./game.x86_64 \"$@\"\n", {"@/opt/game/game.x86_64"}},
        {"base_path=$(dirname \"$(realpath \"$0\")\")\nexport LD_LIBRARY_PATH=\"$base_path/lib\"\n"
         "exec \"$base_path/bin/game\" \"$@\"\n",
         {"@/opt/game/bin/game"}, nullptr, {}, "#!/bin/sh", "@/start.sh"},
        {"HERE=\"$(dirname \"$0\")\"\nHERE=/elsewhere/$1\nexec \"$HERE/game.x86_64\"\n", {},
         "a variable set again to what the reader cannot tell", {}},
        {"cd \"$(dirname \"$0\")\"\nexec ./game.x86_64 -logFile \"$HOME/game.log\" -screen-fullscreen 1\n",
         {"@/opt/game/game.x86_64", "-logFile"}, "named up to its first argument known only at run time",
         {"@/opt/game/game.x86_64", "-logFile", "/game.log", "-screen-fullscreen", "1"}},
        {"cd -- \"$(dirname -- \"$0\")\" || exit\nexec ./game.x86_64\n", {"@/opt/game/game.x86_64"}},
        // Outside quotes the folder's path is split and globbed: named only where that changes nothing.
        {"HERE=\"$(dirname \"$(readlink -f \"$0\")\")\"\nexec $HERE/bin/game \"$@\"\n", {"@/opt/game/bin/game"}},
        {"HERE=$(cd \"$(dirname \"$0\")\" && pwd)\n${HERE}/bin/game\n", {"@/opt/game/bin/game"}, nullptr, {},
         "#!/bin/sh", "@/opt/game/start.sh", "", GameStart::Beside},
        {"HERE=\"$(dirname \"$0\")\"\nexec $HERE/bin/game\n", {}, "a folder with a blank, which the shell splits", {},
         "#!/bin/sh", "@/my game/start.sh"},
        {"HERE=\"$(dirname \"$0\")\"\nIFS=/\nexec $HERE/bin/game\n", {}, "the script splits words its own way", {}},
        // A start script that sources its package's library of options, which calls the function
        // the player's option picks, or its default: each function's program of the package may be
        // the game, never a helper it runs first nor a program of elsewhere.
        {std::string(LibraryStart) + "source support/options.shlib\n" + GameFunctions + "standard_options \"$@\"\n",
         {"@/opt/game/game/Game.bin.x86_64"}, nullptr, {}, "#!/bin/bash", "@/start.sh", "", GameStart::Beside},
        {std::string(LibraryStart) + ". \"$CURRENT_DIR/support/options.shlib\"\n" +
             ReplacedAll(GameFunctions, "  ./Game", "  exec ./Game") + "standard_options \"$@\"\n",
         {"@/opt/game/game/Game.bin.x86_64"}, nullptr, {}, "#!/bin/sh", "@/opt/game/start.sh", "", GameStart::OwnExec},
        {std::string(LibraryStart) + ". @/opt/copy/options.shlib\n" + GameFunctions + "standard_options \"$@\"\n", {},
         "a library outside the package is not read", {"@/opt/game/game/Game.bin.x86_64"}, "#!/bin/bash"},
        // A second script of the package, read as the first is.
        {"cd \"$(dirname \"$0\")\"\nexec ./run.sh \"$@\"\n", {"@/opt/game/bin/game", "--from-run"}},
        {"cd \"$(dirname \"$0\")\"\n./run.sh \"$@\"\n", {"@/opt/game/bin/game", "--from-run"}, nullptr, {},
         "#!/bin/sh", "@/opt/game/start.sh", "", GameStart::Beside},
        // The shell takes ".." in cd by the path's text, the kernel ".." in a program's path through
        // links; builtin cd and command cd are cd; CDPATH may steer a relative cd anywhere.
        {"cd \"$(dirname \"$0\")/..\"\nexec ./chromium-bsu\n", {"@/games/chromium-bsu"}, nullptr, {}, "#!/bin/sh",
         "@/games/link/start.sh"},
        {"cd \"$(dirname \"$0\")\"\nexec ./lib/../game\n", {"@/opt/copy/game"}},
        {"cd \"$(dirname \"$0\")\"\nbuiltin cd ../copy\nexec ./game\n", {"@/opt/copy/game"}, nullptr, {},
         "#!/bin/bash"},
        {"cd \"$(dirname \"$0\")\"\ncommand cd ../copy\nexec ./game\n", {"@/opt/copy/game"}},
        {"CDPATH=@/opt\ncd \"$(dirname \"$0\")\"\ncd copy >/dev/null\nexec ./game\n", {},
         "CDPATH chose the folder", {"@/opt/copy/game"}},
    };
    // Resolved as the reader and the shell see the folders.
    const std::string stand = fs::canonical(folder.path()).string();
    for (const char* program : {"bin/python3", "bin/xmessage", "bin/fake", "bin/game", "other/python3",
                                "games/chromium-bsu", "opt/game/bin/game", "opt/game/game.x86_64", "opt/copy/game",
                                "bin/xterm", "bin/java", "opt/game/support/splash", "opt/game/game/Game.bin.x86_64"}) {
        const fs::path path = fs::path(stand) / program;
        testing_support::WriteFile(path, StandIn(path) + (path.filename() == "xterm" ? TerminalStandIn : ""));
        fs::permissions(path, fs::perms::owner_all);
    }
    testing_support::WriteFile(fs::path(stand) / "opt/game/pkg/__main__.py", "import game\n");
    testing_support::WriteFile(fs::path(stand) / "opt/game/game.jar", "PK");
    for (const char* library : {"opt/game/support/options.shlib", "opt/copy/options.shlib"})
        testing_support::WriteFile(fs::path(stand) / library, OptionsLibrary);
    fs::create_symlink("opt/game", fs::path(stand) / "my game");
    const fs::path run = fs::path(stand) / "opt/game/run.sh";
    testing_support::WriteFile(run, "#!/bin/sh\ncd \"$(dirname \"$0\")/bin\"\nexec ./game --from-run \"$@\"\n");
    fs::permissions(run, fs::perms::owner_all);
    // A link to the game's folder beside the other games, and a lib that leads into another folder.
    fs::create_symlink("../opt/game", fs::path(stand) / "games/link");
    fs::create_directories(fs::path(stand) / "opt/copy/lib");
    fs::create_symlink("../copy/lib", fs::path(stand) / "opt/game/lib");
    // The real tools the scripts run, from the system's own folders.
    for (const char* tool : {"cat", "env", "printf", "dirname", "readlink", "realpath", "uname", "bash", "nice", "ionice",
                             "taskset", "chrt", "setsid", "stdbuf", "nohup", "mkdir", "tee", "yes"}) {
        const std::string found = platform::FindProgram(tool, "/usr/bin:/bin");
        ASSERT_FALSE(found.empty()) << tool << " is part of every Debian system";
        fs::create_symlink(found, fs::path(stand) / "bin" / tool);
    }
    fs::create_symlink("opt/game/start.sh", fs::path(stand) / "start.sh");
    const std::string searchPath = stand + "/bin";
    const fs::path script = fs::path(stand) / "opt/game/start.sh";

    for (const auto& row : rows) {
        const std::string text = Replaced(std::string(row.interpreter) + "\n" + row.text, stand);
        testing_support::WriteFile(script, text);
        fs::permissions(script, fs::perms::owner_all);
        const std::string path = Replaced(row.startedAs, stand);
        std::vector<std::string> named, ran;
        for (const std::string& word : row.named) named.push_back(Replaced(word, stand));
        for (const std::string& word : row.rule ? row.ran : row.named) ran.push_back(Replaced(word, stand));

        const LauncherScript read = ReadLauncherScript(path, searchPath);
        EXPECT_TRUE(read.isScript) << text;
        EXPECT_EQ(read.gameKnown, !named.empty()) << text;
        if (named.empty()) {
            ASSERT_EQ(read.commands.size(), 1u) << text;
            EXPECT_EQ(read.commands.front().back(), path) << text;  // the script under its interpreter
        } else {
            EXPECT_EQ(read.commands, Commands{named}) << text;
        }
        EXPECT_EQ(read.workingFolder, Replaced(row.folder, stand)) << text;
        if (!named.empty()) {
            EXPECT_EQ(read.starts, std::vector<GameStart>{row.start}) << text;
        }

        const Ran last = LastExecuted(path, searchPath, fs::path(stand) / "shell.log");
        EXPECT_EQ(last.command, Printed(ran)) << text << (row.rule ? row.rule : "");
        if (!read.workingFolder.empty()) {
            EXPECT_EQ(last.folder, read.workingFolder) << text;
        }
    }
}

}  // namespace
