#include "app/launcher_script.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/shell_words.hpp"
#include "platform/processes/child_process.hpp"
#include "platform/processes/processes.hpp"
#include "platform/files/regular_files.hpp"

namespace {

// Launchers are short; a larger file is an installer or a program, not one to read every search.
constexpr uint64_t LargestScript = 256 * 1024;
// Scripts that exec scripts, and terminals that run terminals, followed before giving up.
constexpr int NestedScripts = 4;

using Words = std::vector<ShellWord>;

bool IsOperator(const ShellWord& word)
{
    return word.kind == ShellWord::Kind::Operator;
}

// The script's own arguments passed on: they come after what the script always gives.
bool PassesArguments(const ShellWord& word)
{
    constexpr std::string_view forms[] = {"$@", "\"$@\"", "$*", "\"$*\"", "${1+\"$@\"}"};
    for (std::string_view form : forms)
        if (word.raw == form) return true;
    return false;
}

// NAME=value: sets a variable for the command that follows.
bool IsAssignment(const std::string& word)
{
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0 || std::isdigit(static_cast<unsigned char>(word[0]))) return false;
    for (size_t i = 0; i < equals; ++i)
        if (!std::isalnum(static_cast<unsigned char>(word[i])) && word[i] != '_') return false;
    return true;
}

bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Whether the text names the variable PATH: where the script may set it, a program's name is no
// longer looked up where the reader would look.
bool MentionsSearchPath(const std::string& text)
{
    for (size_t at = text.find("PATH"); at != std::string::npos; at = text.find("PATH", at + 1)) {
        const bool startsName = at == 0 || !IsNameCharacter(text[at - 1]);
        if (startsName && (at + 4 == text.size() || !IsNameCharacter(text[at + 4]))) return true;
    }
    return false;
}

// The words of the "exec" at words[i] that the shell leaves as they are: a program and its
// arguments, then at most the script's own arguments. Empty when a word is known only at run time.
std::vector<std::string> ExecWords(const Words& words, size_t i)
{
    std::vector<std::string> command;
    for (size_t j = i + 1; j < words.size() && !IsOperator(words[j]); ++j) {
        if (words[j].kind == ShellWord::Kind::Redirection) {
            ++j;  // its target
        } else if (PassesArguments(words[j])) {
            break;
        } else if (!words[j].plain) {
            return {};
        } else {
            command.push_back(words[j].text);
        }
    }
    return command;
}

// Whether the "exec" at words[i] replaces the script: it names a command, not only redirections
// of the script's own files.
bool ExecReplaces(const Words& words, size_t i)
{
    // A redirection and its target go in pairs.
    for (size_t j = i + 1; j < words.size() && !IsOperator(words[j]); j += 2)
        if (words[j].kind == ShellWord::Kind::Word) return true;
    return false;
}

bool ExecMentionsSearchPath(const Words& words, size_t i)
{
    for (size_t j = i + 1; j < words.size() && !IsOperator(words[j]); ++j)
        if (MentionsSearchPath(words[j].text)) return true;
    return false;
}

// The operator that ends the command whose words begin at words[i]; a line end at the script's end.
std::string_view CommandEnd(const Words& words, size_t i)
{
    while (i < words.size() && !IsOperator(words[i])) ++i;
    return i < words.size() ? std::string_view(words[i].raw) : std::string_view("\n");
}

// The compound commands a script's commands may stand in; none of them runs on every run.
enum class Block { If, Case, Loop, Group, Subshell };

// The reserved words that open and close them, at a command's start.
struct BlockWord {
    std::string_view word;
    Block block;
    bool opens;
    bool commandFollows;  // a command may come next; else words or operators
};

constexpr BlockWord BlockWords[] = {
    {"if", Block::If, true, true},       {"fi", Block::If, false, false},      {"case", Block::Case, true, false},
    {"esac", Block::Case, false, false}, {"while", Block::Loop, true, true},   {"until", Block::Loop, true, true},
    {"for", Block::Loop, true, false},   {"select", Block::Loop, true, false}, {"done", Block::Loop, false, false},
    {"{", Block::Group, true, true},     {"}", Block::Group, false, false},
};

// Reserved words within the blocks, after which a command follows.
constexpr std::string_view InnerWords[] = {"then", "else", "elif", "do"};

// Where the script stands while it is read: the blocks open around it, and whether the command
// at hand runs only on some runs or in a subshell.
struct Place {
    std::vector<Block> blocks;
    // After "||", "|", "!", or "&&" behind anything but cd, which fails only where its folder is
    // missing, and so the game with it.
    bool conditional = false;
    bool onlyCd = true;      // the list so far is cd commands joined by "&&"
    bool continued = false;  // after "&&", "||" or "|": the list goes on past a line end
    bool commandStart = true;
    bool lost = false;  // blocks closed that were never opened: the script is not understood
};

void TakeOperator(Place& place, std::string_view op)
{
    if (op == "\n" && place.continued) return;
    place.commandStart = true;
    place.continued = op == "&&" || op == "||" || op == "|" || op == "|&";
    if (op == "&&") {
        place.conditional = place.conditional || !place.onlyCd;
    } else if (place.continued) {
        place.conditional = true;
    } else {
        place.conditional = false;
        place.onlyCd = true;
    }
    if (op == "(") {
        place.blocks.push_back(Block::Subshell);
    } else if (op == ")") {
        place.onlyCd = false;
        // In a case, a pattern ends with ")".
        if (!place.blocks.empty() && place.blocks.back() == Block::Subshell)
            place.blocks.pop_back();
        else if (place.blocks.empty() || place.blocks.back() != Block::Case)
            place.lost = true;
    }
}

// A reserved word at a command's start; false for any other word.
bool TakeReservedWord(Place& place, const std::string& word)
{
    for (const BlockWord& reserved : BlockWords) {
        if (word != reserved.word) continue;
        if (reserved.opens) {
            place.blocks.push_back(reserved.block);
        } else if (!place.blocks.empty() && place.blocks.back() == reserved.block) {
            place.blocks.pop_back();
        } else {
            place.lost = true;
        }
        place.onlyCd = place.onlyCd && reserved.opens;
        place.commandStart = reserved.commandFollows;
        return true;
    }
    if (word == "!") place.conditional = true;
    return word == "!" || std::find(std::begin(InnerWords), std::end(InnerWords), word) != std::end(InnerWords);
}

// Commands that run other shell text in the script's own shell, which may set PATH.
bool RunsShellText(const std::string& name)
{
    return name == "." || name == "source" || name == "eval";
}

// Programs that run what their arguments name: shells, interpreters, terminals and the tools that
// start another program. Without a file of their own to run they name no game, and any program of
// the user's that they run would be taken for it.
struct Runner {
    std::string_view name;
    bool versioned;         // also with a version after the name, as python3.11 or lua5.4
    bool terminal = false;  // runs the command its options give in a window of its own
};

constexpr Runner Runners[] = {
    // Shells.
    {"sh", false},
    {"bash", false},
    {"dash", false},
    {"zsh", false},
    {"ksh", false},
    {"mksh", false},
    {"yash", false},
    {"fish", false},
    {"csh", false},
    {"tcsh", false},
    {"busybox", false},
    // Interpreters and runtimes.
    {"python", true},
    {"pypy", true},
    {"perl", true},
    {"ruby", true},
    {"node", true},
    {"nodejs", true},
    {"lua", true},
    {"luajit", true},
    {"php", true},
    {"tclsh", true},
    {"wish", true},
    {"java", false},
    {"mono", false},
    {"dotnet", false},
    {"love", false},
    {"godot", true},
    // Terminals.
    {"xterm", false, true},
    {"uxterm", false, true},
    {"x-terminal-emulator", false, true},
    {"gnome-terminal", false, true},
    {"konsole", false, true},
    {"xfce4-terminal", false, true},
    {"lxterminal", false, true},
    {"mate-terminal", false, true},
    {"terminator", false, true},
    {"tilix", false, true},
    {"alacritty", false, true},
    {"kitty", false, true},
    {"urxvt", false, true},
    {"rxvt", false, true},
    {"st", false, true},
    {"foot", false, true},
    {"wezterm", false, true},
    {"sakura", false, true},
    {"qterminal", false, true},
    // Tools that start another program.
    {"env", false},
    {"nice", false},
    {"nohup", false},
    {"setsid", false},
    {"taskset", false},
    {"ionice", false},
    {"chrt", false},
    {"stdbuf", false},
    {"timeout", false},
    {"time", false},
    {"sudo", false},
    {"su", false},
    {"runuser", false},
    {"pkexec", false},
    {"xdg-open", false},
    {"gamemoderun", false},
    {"mangohud", false},
    {"prime-run", false},
    {"primusrun", false},
    {"optirun", false},
    {"steam-run", false},
    {"strace", false},
    {"ltrace", false},
    {"gdb", false},
    {"valgrind", false},
    {"catchsegv", false},
    {"dbus-launch", false},
    {"dbus-run-session", false},
    {"xvfb-run", false},
    {"bwrap", false},
    {"firejail", false},
    {"flatpak", false},
    {"gamescope", false},
    {"padsp", false},
    {"aoss", false},
};

const Runner* RunnerNamed(std::string_view name)
{
    for (const Runner& runner : Runners) {
        if (name == runner.name) return &runner;
        if (runner.versioned && name.size() > runner.name.size() && name.substr(0, runner.name.size()) == runner.name &&
            name.find_first_not_of("0123456789.-", runner.name.size()) == std::string_view::npos)
            return &runner;
    }
    return nullptr;
}

// The runner the program is, by its own name or that of the file it leads to; null for others.
const Runner* RunnerOf(const std::string& program)
{
    if (const Runner* runner = RunnerNamed(std::filesystem::path(program).filename().string())) return runner;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::canonical(program, error);
    return error ? nullptr : RunnerNamed(file.filename().string());
}

// Whether a runner's command names one program of its own: a file by its full path (the script,
// archive or program it runs). An option's value names none.
bool NamesAProgram(const std::vector<std::string>& command)
{
    return std::any_of(command.begin() + 1, command.end(),
                       [](const std::string& argument) { return !argument.empty() && argument.front() == '/'; });
}

// The command a terminal runs: what follows its "-e" ("-x" and "--" for some). A single word with
// blanks is a command line that the terminal splits in its own way: not told.
std::vector<std::string> TerminalCommand(const std::vector<std::string>& command)
{
    const auto option = std::find_if(command.begin() + 1, command.end(), [](const std::string& argument) {
        return argument == "-e" || argument == "-x" || argument == "--";
    });
    if (option == command.end()) return {};
    std::vector<std::string> inner(option + 1, command.end());
    if (inner.size() == 1 && inner.front().find_first_of(" \t\n") != std::string::npos) return {};
    return inner;
}

bool IsEnv(const std::string& program)
{
    return program.size() > 4 && program.compare(program.size() - 4, 4, "/env") == 0;
}

// Where names without "/" are looked up: the search path, unless the script may change it.
struct SearchPath {
    std::string folders;
    bool known = true;
};

// The program that a command's first word runs: a path from the root folder as it is, a name as
// the shell finds it. Empty when that cannot be told.
std::string ProgramOf(const std::string& word, const SearchPath& search)
{
    if (!word.empty() && word.front() == '/') return word;
    if (word.empty() || word.front() == '-' || !search.known) return {};
    return platform::FindProgram(word, search.folders);
}

LauncherScript ReadScript(const std::string& path, SearchPath search, int depth);

// The game that a command exec-ed by a script runs, with what it always gets first: none for a
// command that cannot be told, Wine, or a runner without a program of its own.
LauncherScript GameOf(std::vector<std::string> command, const SearchPath& search, int depth)
{
    if (command.empty() || depth > NestedScripts) return {};
    command.front() = ProgramOf(command.front(), search);
    // env runs the program after its variables, found on the same search path.
    if (IsEnv(command.front())) {
        size_t program = 1;
        while (program < command.size() && IsAssignment(command[program])) ++program;
        command.erase(command.begin(), command.begin() + static_cast<std::ptrdiff_t>(program));
        if (command.empty()) return {};
        command.front() = ProgramOf(command.front(), search);
    }
    // Wine or the loader would run a program that the command does not show as a path.
    if (command.front().empty() || platform::RunsOtherPrograms(command.front())) return {};
    LauncherScript game;
    if (const Runner* runner = RunnerOf(command.front())) {
        if (runner->terminal) return GameOf(TerminalCommand(command), search, depth + 1);
        if (!NamesAProgram(command)) return {};
    } else if (depth < NestedScripts) {
        game = ReadScript(command.front(), search, depth + 1);
        if (game.isScript) return game;
    }
    game.commands.push_back(std::move(command));
    game.gameKnown = true;
    return game;
}

// The command line the system gives a script it starts: the interpreter of the "#!" line, its
// one argument if any, and the script as it was named. Through env, the program env runs.
std::vector<std::string> InterpreterCommand(std::string_view text, const std::string& path)
{
    const auto trim = [](std::string_view part) {
        const size_t first = part.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) return std::string_view();
        return part.substr(first, part.find_last_not_of(" \t\r") - first + 1);
    };
    const size_t lineEnd = text.find('\n');
    const std::string_view line = trim(text.substr(2, lineEnd == std::string_view::npos ? lineEnd : lineEnd - 2));
    if (line.empty()) return {};
    const size_t blank = line.find_first_of(" \t");
    const std::string interpreter(line.substr(0, blank));
    const std::string argument(blank == std::string_view::npos ? std::string_view() : trim(line.substr(blank)));
    if (interpreter.size() > 4 && interpreter.compare(interpreter.size() - 4, 4, "/env") == 0 && !argument.empty() &&
        argument.front() != '-' && argument.find_first_of(" \t") == std::string::npos)
        return {argument, path};
    if (argument.empty()) return {interpreter, path};
    return {interpreter, argument, path};
}

bool RunsBash(const std::vector<std::string>& interpreter)
{
    return !interpreter.empty() && std::filesystem::path(interpreter.front()).filename() == "bash";
}

LauncherScript ReadScript(const std::string& path, SearchPath search, int depth)
{
    std::string text;
    if (!platform::ReadRegularFile(path, LargestScript, text) || text.rfind("#!", 0) != 0) return {};
    std::vector<std::string> interpreter = InterpreterCommand(text, path);
    const FinalExec final = ReadFinalExec(text, RunsBash(interpreter));
    search.known = search.known && !final.searchPathChanged;
    LauncherScript script = GameOf(final.command, search, depth);
    script.isScript = true;
    if (script.commands.empty() && !interpreter.empty()) script.commands.push_back(std::move(interpreter));
    return script;
}

}  // namespace

FinalExec ReadFinalExec(std::string_view text, bool bash)
{
    const ShellWords split = SplitShellWords(text, bash);
    const Words& words = split.words;
    Place place;
    std::optional<FinalExec> found;
    bool searchPathChanged = false;
    for (size_t i = 0; i < words.size() && !place.lost; ++i) {
        const ShellWord& word = words[i];
        if (IsOperator(word)) {
            TakeOperator(place, word.raw);
            // The shell runs no part of a line that it cannot read to its end.
            if (found && word.raw == "\n" && !place.continued && place.blocks.empty()) return *found;
            continue;
        }
        place.continued = false;
        searchPathChanged = searchPathChanged || MentionsSearchPath(word.text);
        if (word.kind == ShellWord::Kind::Redirection) {
            if (i + 1 == words.size() || words[i + 1].kind != ShellWord::Kind::Word) place.lost = true;
            ++i;  // its target
            continue;
        }
        if (!place.commandStart) continue;
        if (word.raw == "function") {
            ++i;  // its name; the body that follows is a block
            continue;
        }
        if (TakeReservedWord(place, word.raw) || IsAssignment(word.raw)) continue;
        place.commandStart = false;
        const std::string name = word.plain ? word.text : std::string();
        if (name != "cd") place.onlyCd = false;
        searchPathChanged = searchPathChanged || RunsShellText(name);
        if (found || !place.blocks.empty() || place.conditional || (name != "exec" && name != "exit")) continue;
        // In a pipeline or in the background it runs in a subshell, and the script goes on.
        const std::string_view end = CommandEnd(words, i);
        if (end == "|" || end == "&" || end == "|&") continue;
        if (name == "exit") return {};
        if (ExecReplaces(words, i))
            found = FinalExec{ExecWords(words, i), searchPathChanged || ExecMentionsSearchPath(words, i)};
    }
    return found && split.complete && !place.lost ? *found : FinalExec{};
}

LauncherScript ReadLauncherScript(const std::string& path)
{
    return ReadLauncherScript(path, platform::ProgramSearchPath());
}

LauncherScript ReadLauncherScript(const std::string& path, const std::string& searchPath)
{
    return ReadScript(path, SearchPath{searchPath, true}, 0);
}
