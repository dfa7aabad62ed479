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

// How many words bash's exec options take at words[j]: "-c" and "-l" stand alone and "-a" takes
// the name to give the program, in the same word or the next. 0 for anything else.
size_t BashExecOption(const Words& words, size_t j)
{
    const std::string& option = words[j].text;
    for (size_t at = 1; at < option.size(); ++at) {
        if (option[at] == 'a') {
            if (at + 1 < option.size()) return 1;
            return j + 1 < words.size() && words[j + 1].kind == ShellWord::Kind::Word ? 2 : 0;
        }
        if (option[at] != 'c' && option[at] != 'l') return 0;
    }
    return 1;
}

// The words of the "exec" at words[i] that the shell leaves as they are: a program and its
// arguments, then at most the script's own arguments. Empty when a word is known only at run time.
std::vector<std::string> ExecWords(const Words& words, size_t i, bool bash)
{
    std::vector<std::string> command;
    bool options = bash;  // dash's exec takes none
    for (size_t j = i + 1; j < words.size() && !IsOperator(words[j]); ++j) {
        const ShellWord& word = words[j];
        if (word.kind == ShellWord::Kind::Redirection) {
            ++j;  // its target
        } else if (options && command.empty() && word.text.size() > 1 && word.text.front() == '-') {
            options = word.text != "--";
            const size_t taken = options ? BashExecOption(words, j) : 1;
            if (taken == 0) return {};
            j += taken - 1;
        } else if (PassesArguments(word)) {
            break;
        } else if (!word.plain) {
            return {};
        } else {
            command.push_back(word.text);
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
    bool piped = false;      // after "|": the command runs in a subshell of its own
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
    place.piped = op == "|" || op == "|&";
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

// Whether the command at words[i] runs in a subshell (in parentheses, a pipeline or the
// background), where neither its exec nor its cd changes the script.
bool InSubshell(const Place& place, const Words& words, size_t i)
{
    const std::string_view end = CommandEnd(words, i);
    return place.piped || end == "|" || end == "&" || end == "|&" ||
           std::find(place.blocks.begin(), place.blocks.end(), Block::Subshell) != place.blocks.end();
}

// Commands that run other shell text in the script's own shell, which may set PATH or change folder.
bool RunsShellText(const std::string& name)
{
    return name == "." || name == "source" || name == "eval";
}

// How scripts name their own folder inside double quotes: by the path they were started by ($0),
// or by the file that path leads to. "${0}" and bash's "${BASH_SOURCE[0]}" are read as "$0".
struct FolderSpelling {
    std::string_view text;
    ScriptFolder::From from;
};

constexpr FolderSpelling ScriptFolderSpellings[] = {
    {"$(dirname \"$0\")", ScriptFolder::From::Script},
    {"`dirname \"$0\"`", ScriptFolder::From::Script},
    {"${0%/*}", ScriptFolder::From::Script},
    {"$(dirname \"$(readlink -f \"$0\")\")", ScriptFolder::From::ScriptFile},
    {"$(dirname \"$(realpath \"$0\")\")", ScriptFolder::From::ScriptFile},
};

std::string ReplacedAll(std::string text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A word of a cd that names the script's own folder, as in cd "$(dirname "$0")/data"; Unknown for
// any other word that the shell changes.
ScriptFolder ScriptFolderNamed(const std::string& raw, bool bash)
{
    std::string word = ReplacedAll(raw, "${0}", "$0");
    if (bash) word = ReplacedAll(word, "${BASH_SOURCE[0]}", "$0");
    for (const FolderSpelling& spelling : ScriptFolderSpellings) {
        if (word.size() < spelling.text.size() + 2 || word.front() != '"' ||
            word.compare(1, spelling.text.size(), spelling.text) != 0)
            continue;
        // The rest is plain: a path in the quotes, and maybe after them.
        const std::string rest = word.substr(1 + spelling.text.size());
        const size_t close = rest.find('"');
        const std::string path = rest.substr(0, close) + (close == std::string::npos ? "" : rest.substr(close + 1));
        if (close == std::string::npos || path.find_first_of("$`\\\"'*?[") != std::string::npos ||
            (!path.empty() && path.front() != '/'))
            break;
        return {spelling.from, path.empty() ? path : path.substr(1)};
    }
    return {ScriptFolder::From::Unknown, {}};
}

// Where the cd at words[i] takes the script from the folder it stands in: one folder named in
// full, the script's own one, or a path below the one it is in; any other cd goes where the text
// cannot tell.
ScriptFolder ChangedFolder(const ScriptFolder& folder, const Words& words, size_t i, bool bash)
{
    const ShellWord* target = nullptr;
    for (size_t j = i + 1; j < words.size() && !IsOperator(words[j]); ++j) {
        if (words[j].kind == ShellWord::Kind::Redirection) {
            ++j;  // its target
        } else if (target) {
            return {ScriptFolder::From::Unknown, {}};
        } else {
            target = &words[j];
        }
    }
    // Without a folder it goes home; "-" and options are not followed.
    if (!target || target->text.empty() || target->text.front() == '-') return {ScriptFolder::From::Unknown, {}};
    if (!target->plain) return ScriptFolderNamed(target->raw, bash);
    if (target->text.front() == '/') return {ScriptFolder::From::Root, target->text};
    if (folder.from == ScriptFolder::From::Start || folder.from == ScriptFolder::From::Unknown)
        return {ScriptFolder::From::Unknown, {}};
    return {folder.from, folder.path.empty() ? target->text : folder.path + "/" + target->text};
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
    // Tools that start another program beside them, or as someone else.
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

// Tools that run the command after their options and operands in their own place, by exec, as
// the shell's exec does: the command's program is the game. Options are listed with a space
// between them; one that is not listed (a process to act on, say) leaves the command untold.
struct Wrapper {
    std::string_view name;
    std::string_view flags;    // options that stand alone
    std::string_view valued;   // options with a value: in the next word, after "=" or after the letter
    size_t operands = 0;       // words before the command: taskset's mask, chrt's priority
    bool assignments = false;  // NAME=value words that set variables for the command
};

// clang-format off
constexpr Wrapper Wrappers[] = {
    {"env",     "", "", 0, true},
    {"nice",    "", "-n --adjustment"},
    {"nohup",   "", ""},
    {"setsid",  "-c -f -w --ctty --fork --wait", ""},
    {"ionice",  "-t --ignore", "-c -n --class --classdata"},
    {"taskset", "-a -c --all-tasks --cpu-list", "", 1},
    {"chrt",    "-a -b -d -f -i -o -r -R -v --all-tasks --batch --deadline --fifo --idle --other --rr "
                "--reset-on-fork --verbose", "-T -P -D --sched-runtime --sched-period --sched-deadline", 1},
    {"stdbuf",  "", "-i -o -e --input --output --error"},
};
// clang-format on

const Wrapper* WrapperNamed(std::string_view name)
{
    for (const Wrapper& wrapper : Wrappers)
        if (name == wrapper.name) return &wrapper;
    return nullptr;
}

bool Listed(std::string_view list, std::string_view option)
{
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find(' ', start), list.size());
        if (list.substr(start, end - start) == option) return true;
        start = end + 1;
    }
    return false;
}

// The words an option of the wrapper takes, itself included: 1, or 2 with its value in the next
// word; 0 for one it is not known to take. Short options may stand together ("-af").
size_t OptionWords(const Wrapper& wrapper, std::string_view option)
{
    if (option.substr(0, 2) == "--") {
        const size_t equals = option.find('=');
        if (Listed(wrapper.valued, option.substr(0, equals))) return equals == std::string_view::npos ? 2 : 1;
        return equals == std::string_view::npos && Listed(wrapper.flags, option) ? 1 : 0;
    }
    for (size_t at = 1; at < option.size(); ++at) {
        const char letter[] = {'-', option[at], '\0'};
        if (Listed(wrapper.valued, letter)) return at + 1 == option.size() ? 2 : 1;
        if (!Listed(wrapper.flags, letter)) return 0;
    }
    return 1;
}

// The command a wrapper runs; empty when that cannot be told.
std::vector<std::string> WrappedCommand(const Wrapper& wrapper, const std::vector<std::string>& command)
{
    size_t i = 1;
    while (i < command.size()) {
        const std::string& word = command[i];
        if (wrapper.assignments && IsAssignment(word)) {
            ++i;
        } else if (word == "--") {
            ++i;
            break;
        } else if (word.size() > 1 && word.front() == '-') {
            const size_t taken = OptionWords(wrapper, word);
            if (taken == 0) return {};
            i += taken;
        } else {
            break;
        }
    }
    i += wrapper.operands;
    if (i >= command.size()) return {};
    return {command.begin() + static_cast<std::ptrdiff_t>(i), command.end()};
}

// The program's own name and that of the file it leads to, by which runners and wrappers are told.
std::vector<std::string> NamesOf(const std::string& program)
{
    std::vector<std::string> names = {std::filesystem::path(program).filename().string()};
    std::error_code error;
    const std::filesystem::path file = std::filesystem::canonical(program, error);
    if (!error) names.push_back(file.filename().string());
    return names;
}

const Runner* RunnerOf(const std::string& program)
{
    for (const std::string& name : NamesOf(program))
        if (const Runner* runner = RunnerNamed(name)) return runner;
    return nullptr;
}

const Wrapper* WrapperOf(const std::string& program)
{
    for (const std::string& name : NamesOf(program))
        if (const Wrapper* wrapper = WrapperNamed(name)) return wrapper;
    return nullptr;
}

// Whether an argument names something in the folder: a file or folder, or, after "-m", a Python
// module (a.b as a/b or a/b.py).
bool InFolder(const std::string& folder, const std::string& argument, bool module)
{
    std::error_code error;
    if (!module) return std::filesystem::exists(std::filesystem::path(folder) / argument, error);
    std::string path = argument;
    std::replace(path.begin(), path.end(), '.', '/');
    return std::filesystem::exists(std::filesystem::path(folder) / path, error) ||
           std::filesystem::exists(std::filesystem::path(folder) / (path + ".py"), error);
}

// What a runner's command names of its own: a file by its full path (the script, archive or
// program it runs), or something in the folder the script changed to, which the process is then
// known by with that folder; none without either. An option's value names none.
enum class OwnProgram { None, ByPath, InFolder };

OwnProgram OwnProgramOf(const std::vector<std::string>& command, const std::string& folder)
{
    const auto byPath = [](const std::string& argument) { return !argument.empty() && argument.front() == '/'; };
    if (std::any_of(command.begin() + 1, command.end(), byPath)) return OwnProgram::ByPath;
    for (size_t i = 1; i < command.size() && !folder.empty(); ++i)
        if (!command[i].empty() && command[i].front() != '-' && InFolder(folder, command[i], command[i - 1] == "-m"))
            return OwnProgram::InFolder;
    return OwnProgram::None;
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

// Where names without "/" are looked up: the search path, unless the script may change it.
struct SearchPath {
    std::string folders;
    bool known = true;
};

// The program that a command's first word runs: a path from the root folder as it is, a path
// from the folder the script stands in (its links resolved) below that, a name as the shell
// finds it. Empty when that cannot be told.
std::string ProgramOf(const std::string& word, const SearchPath& search, const std::string& folder)
{
    if (word.empty() || word.front() == '-') return {};
    if (word.front() == '/') return word;
    if (word.find('/') != std::string::npos)
        return folder.empty() ? std::string() : (std::filesystem::path(folder) / word).lexically_normal().string();
    return search.known ? platform::FindProgram(word, search.folders) : std::string();
}

LauncherScript ReadScript(const std::string& path, SearchPath search, const std::string& start, int depth);

// The game that a command exec-ed by a script in the folder runs, with what it always gets first:
// none for a command that cannot be told, Wine, or a runner without a program of its own.
LauncherScript GameOf(std::vector<std::string> command, const SearchPath& search, const std::string& folder, int depth)
{
    if (command.empty() || depth > NestedScripts) return {};
    command.front() = ProgramOf(command.front(), search, folder);
    // Wine or the loader would run a program that the command does not show as a path.
    if (command.front().empty() || platform::RunsOtherPrograms(command.front())) return {};
    // Each wrapper takes its own words off, so this ends.
    if (const Wrapper* wrapper = WrapperOf(command.front()))
        return GameOf(WrappedCommand(*wrapper, command), search, folder, depth);
    LauncherScript game;
    if (const Runner* runner = RunnerOf(command.front())) {
        if (runner->terminal) return GameOf(TerminalCommand(command), search, folder, depth + 1);
        const OwnProgram own = OwnProgramOf(command, folder);
        if (own == OwnProgram::None) return {};
        if (own == OwnProgram::InFolder) game.workingFolder = folder;
    } else if (depth < NestedScripts) {
        game = ReadScript(command.front(), search, folder, depth + 1);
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

// The folder, its links resolved as the system shows a process's, that a script started by the
// path from the start folder stands in; empty when that cannot be told.
std::string FolderOf(const ScriptFolder& folder, const std::string& path, const std::string& start)
{
    std::error_code error;
    std::filesystem::path base;
    switch (folder.from) {
    case ScriptFolder::From::Start: base = start; break;
    case ScriptFolder::From::Root: base = "/"; break;
    case ScriptFolder::From::Script: base = std::filesystem::path(path).parent_path(); break;
    case ScriptFolder::From::ScriptFile: base = std::filesystem::canonical(path, error).parent_path(); break;
    case ScriptFolder::From::Unknown: return {};
    }
    if (error || !base.is_absolute()) return {};
    const std::filesystem::path resolved = std::filesystem::canonical(base / folder.path, error);
    return error ? std::string() : resolved.string();
}

// A script the system starts by the path, in the start folder (empty where that is not known).
LauncherScript ReadScript(const std::string& path, SearchPath search, const std::string& start, int depth)
{
    std::string text;
    if (!platform::ReadRegularFile(path, LargestScript, text) || text.rfind("#!", 0) != 0) return {};
    std::vector<std::string> interpreter = InterpreterCommand(text, path);
    const FinalExec final = ReadFinalExec(text, RunsBash(interpreter));
    search.known = search.known && !final.searchPathChanged;
    LauncherScript script = GameOf(final.command, search, FolderOf(final.folder, path, start), depth);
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
    ScriptFolder folder;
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
        if (found || InSubshell(place, words, i)) continue;
        const bool everyRun = place.blocks.empty() && !place.conditional;
        if (name == "cd") {
            folder = everyRun ? ChangedFolder(folder, words, i, bash) : ScriptFolder{ScriptFolder::From::Unknown, {}};
        } else if (RunsShellText(name) || name == "pushd" || name == "popd") {
            folder = {ScriptFolder::From::Unknown, {}};
        } else if (name == "exit" && everyRun) {
            return {};
        } else if (name == "exec" && ExecReplaces(words, i)) {
            // An exec that only some runs reach ends those runs in another program: no later
            // exec is what the script always ends in.
            if (!everyRun) return {};
            found = FinalExec{ExecWords(words, i, bash), searchPathChanged || ExecMentionsSearchPath(words, i), folder};
        }
    }
    return found && split.complete && !place.lost ? *found : FinalExec{};
}

LauncherScript ReadLauncherScript(const std::string& path)
{
    return ReadLauncherScript(path, platform::ProgramSearchPath());
}

LauncherScript ReadLauncherScript(const std::string& path, const std::string& searchPath)
{
    return ReadScript(path, SearchPath{searchPath, true}, "", 0);
}
