#include "app/launcher_script.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/processes/processes.hpp"
#include "platform/files/regular_files.hpp"

namespace {

// Launchers are short; a larger file is an installer or a program, not one to read every search.
constexpr uint64_t LargestScript = 256 * 1024;
constexpr int NestedScripts = 4;

// One word of shell text, or an operator that ends a command (";", "&", "|", "&&", "||", ";;",
// "(", ")", a line end).
struct Word {
    std::string text;          // what the program gets, quotes removed
    std::string raw;           // as written
    bool plain = true;         // no expansion, pattern or escape: text is exactly what the program gets
    bool endsCommand = false;  // an operator
};

bool IsOperator(char c)
{
    return c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' || c == ')';
}

// Just past the ")" that matches the "(" at open, quotes inside skipped: the end of "$(...)".
size_t EndOfSubstitution(std::string_view text, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            const size_t end = text.find(c, i + 1);
            if (end == std::string_view::npos) return text.size();
            i = end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return text.size();
}

// A here-document's delimiter: the word after "<<" or "<<-", quotes taken off.
struct HereDocument {
    std::string delimiter;
    bool tabsStripped = false;
};

// The here-document that a redirection word opens ("<<EOF", "<<-'EOF'", "<<"), if any; wanting is
// set when its delimiter is the next word.
std::optional<HereDocument> OpensHereDocument(const Word& word, bool& wanting)
{
    const size_t start = word.raw.find_first_not_of("0123456789");
    if (start == std::string::npos || word.raw.compare(start, 2, "<<") != 0 || word.raw.compare(start, 3, "<<<") == 0)
        return std::nullopt;
    const bool tabsStripped = word.raw.compare(start, 3, "<<-") == 0;
    const size_t at = word.text.find("<<") + (tabsStripped ? 3 : 2);
    std::string delimiter = word.text.substr(std::min(at, word.text.size()));
    wanting = delimiter.empty();
    return HereDocument{std::move(delimiter), tabsStripped};
}

// The position of the line end that closes the here-document whose text starts after the line
// end at from; the text's end when it is never closed.
size_t SkipHereDocument(std::string_view text, size_t from, const HereDocument& document)
{
    for (size_t start = from + 1; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (document.tabsStripped) line.remove_prefix(std::min(line.find_first_not_of('\t'), line.size()));
        if (line == document.delimiter) return end;
        start = end + 1;
    }
    return text.size();
}

// Splits the script into words and operators, as far as a command's words go: quotes are taken
// off, and a word that the shell would still change (a variable, a command's output, a pattern,
// an escape) is marked not plain. Here-documents are no commands and are left out.
std::vector<Word> SplitWords(std::string_view text)
{
    std::vector<Word> words;
    Word word;
    bool inWord = false;
    std::vector<HereDocument> hereDocuments;
    bool wantDelimiter = false;
    const auto finish = [&] {
        if (!inWord) return;
        if (wantDelimiter) {
            hereDocuments.back().delimiter = word.text;
            wantDelimiter = false;
        } else if (std::optional<HereDocument> document = OpensHereDocument(word, wantDelimiter)) {
            hereDocuments.push_back(std::move(*document));
        }
        words.push_back(std::move(word));
        word = Word();
        inWord = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;  // a continued line
        } else if (c == ' ' || c == '\t' || c == '\r') {
            finish();
        } else if (c == '#' && !inWord) {
            while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        } else if (IsOperator(c) && !(c == '&' && inWord && (word.raw.back() == '>' || word.raw.back() == '<'))) {
            finish();
            std::string op(1, c);
            if (i + 1 < text.size() && text[i + 1] == c && (c == '&' || c == '|' || c == ';')) op += text[++i];
            words.push_back({op, op, true, true});
            if (c == '\n' && !hereDocuments.empty()) {
                for (const HereDocument& document : hereDocuments) i = SkipHereDocument(text, i, document);
                hereDocuments.clear();
                wantDelimiter = false;  // "<<" at a line's end: an error for the shell
                // The closing line's end is read again as the end of a line.
                if (i < text.size()) --i;
            }
        } else if (c == '\'' || c == '"') {
            const size_t end = text.find(c, i + 1);
            const std::string_view quoted = text.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
            // An unclosed quote is an error for the shell: nothing it would run.
            if (end == std::string_view::npos || (c == '"' && quoted.find_first_of("$`\\") != std::string_view::npos))
                word.plain = false;
            word.text += quoted;
            word.raw += text.substr(i, end == std::string_view::npos ? end : end - i + 1);
            inWord = true;
            if (end == std::string_view::npos) break;
            i = end;
        } else if ((c == '$' && i + 1 < text.size() && text[i + 1] == '(') || c == '`') {
            // A command's output: its commands run elsewhere, and the word is known only then.
            const size_t closing = c == '`' ? text.find('`', i + 1) : std::string_view::npos;
            const size_t end = c == '`' ? (closing == std::string_view::npos ? text.size() : closing + 1)
                                        : EndOfSubstitution(text, i + 1);
            word.text += text.substr(i, end - i);
            word.raw += text.substr(i, end - i);
            word.plain = false;
            inWord = true;
            i = end - 1;
        } else {
            if (std::string_view("$`\\*?[").find(c) != std::string_view::npos || (c == '~' && !inWord))
                word.plain = false;
            word.text += c;
            word.raw += c;
            inWord = true;
        }
    }
    finish();
    return words;
}
// "2>/dev/null", ">", ">&2", "<<EOF" and the like: not an argument. Sets attached when it holds its
// target.
bool IsRedirection(const Word& word, bool& attached)
{
    const size_t start = word.raw.find_first_not_of("0123456789");
    if (start == std::string::npos || (word.raw[start] != '<' && word.raw[start] != '>')) return false;
    attached = word.raw.find_first_not_of("<>&|-", start) != std::string::npos;
    return true;
}

// The script's own arguments passed on: they come after what the script always gives.
bool PassesArguments(const Word& word)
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

bool IsEnv(const std::string& program)
{
    return program == "env" || (program.size() > 4 && program.compare(program.size() - 4, 4, "/env") == 0);
}

// The command an "exec" at words[i] runs in the script's place, when it is written out in full: a
// program by its path from the root folder (env by any path or by its name on PATH, with the
// variables it sets, stands for the program after them) and arguments that the shell leaves as
// they are, then at most the script's own arguments. Empty when it cannot be told.
std::vector<std::string> ExecCommand(const std::vector<Word>& words, size_t i)
{
    std::vector<std::string> command;
    for (size_t j = i + 1; j < words.size() && !words[j].endsCommand; ++j) {
        bool attached = false;
        if (IsRedirection(words[j], attached)) {
            if (!attached && j + 1 < words.size() && !words[j + 1].endsCommand) ++j;
        } else if (PassesArguments(words[j])) {
            break;
        } else if (!words[j].plain) {
            return {};
        } else {
            command.push_back(words[j].text);
        }
    }
    if (!command.empty() && IsEnv(command.front())) {
        size_t program = 1;
        while (program < command.size() && IsAssignment(command[program])) ++program;
        command.erase(command.begin(), command.begin() + static_cast<std::ptrdiff_t>(program));
    }
    if (command.empty() || command.front().empty() || command.front().front() != '/') return {};
    return command;
}

// Whether the "exec" at words[i] replaces the script: it names a command, not only redirections
// of the script's own files.
bool ExecReplaces(const std::vector<Word>& words, size_t i)
{
    for (size_t j = i + 1; j < words.size() && !words[j].endsCommand; ++j) {
        bool attached = false;
        if (!IsRedirection(words[j], attached)) return true;
        if (!attached) ++j;
    }
    return false;
}

// The operator that ends the command whose words begin at words[i]; a line end at the script's end.
std::string_view CommandEnd(const std::vector<Word>& words, size_t i)
{
    while (i < words.size() && !words[i].endsCommand) ++i;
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
    bool conditional = false;  // after "&&", "||", "|" or "!"
    bool commandStart = true;
    bool lost = false;  // blocks closed that were never opened: the script is not understood
};

void TakeOperator(Place& place, std::string_view op)
{
    place.commandStart = true;
    if (op == "(") {
        place.blocks.push_back(Block::Subshell);
    } else if (op == ")") {
        // In a case, a pattern ends with ")".
        if (!place.blocks.empty() && place.blocks.back() == Block::Subshell)
            place.blocks.pop_back();
        else if (place.blocks.empty() || place.blocks.back() != Block::Case)
            place.lost = true;
    }
    place.conditional = op == "&&" || op == "||" || op == "|";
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
        place.commandStart = reserved.commandFollows;
        return true;
    }
    if (word == "!") place.conditional = true;
    return word == "!" || std::find(std::begin(InnerWords), std::end(InnerWords), word) != std::end(InnerWords);
}

// The command the script always ends in: the first exec at its top level that every run reaches
// and that replaces the script, unless an exit at the top level comes first. An exec in a block,
// a function, after "&&" or "||", in a pipeline or in the background does not count: the script
// may go on or end otherwise. Empty when there is none or its command cannot be told.
std::vector<std::string> FinalCommand(std::string_view text)
{
    const std::vector<Word> words = SplitWords(text);
    Place place;
    for (size_t i = 0; i < words.size() && !place.lost; ++i) {
        const Word& word = words[i];
        if (word.endsCommand) {
            TakeOperator(place, word.raw);
            continue;
        }
        if (!place.commandStart) continue;
        if (word.raw == "function") {
            ++i;  // its name; the body that follows is a block
            continue;
        }
        if (TakeReservedWord(place, word.raw) || IsAssignment(word.raw)) continue;
        place.commandStart = false;
        if (!place.blocks.empty() || place.conditional || (word.raw != "exec" && word.raw != "exit")) continue;
        // In a pipeline or in the background it runs in a subshell, and the script goes on.
        const std::string_view end = CommandEnd(words, i);
        if (end == "|" || end == "&") continue;
        if (word.raw == "exit") return {};
        if (ExecReplaces(words, i)) return ExecCommand(words, i);
    }
    return {};
}

// Programs that run what their arguments name: shells, interpreters, terminals and the tools that
// start another program. Without a file of their own to run they name no game, and any program of
// the user's that they run would be taken for it.
struct Runner {
    std::string_view name;
    bool versioned;  // also with a version after the name, as python3.11 or lua5.4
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
    {"xterm", false},
    {"uxterm", false},
    {"x-terminal-emulator", false},
    {"gnome-terminal", false},
    {"konsole", false},
    {"xfce4-terminal", false},
    {"lxterminal", false},
    {"mate-terminal", false},
    {"terminator", false},
    {"tilix", false},
    {"alacritty", false},
    {"kitty", false},
    {"urxvt", false},
    {"rxvt", false},
    {"st", false},
    {"foot", false},
    {"wezterm", false},
    {"sakura", false},
    {"qterminal", false},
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

bool IsRunnerName(std::string_view name)
{
    for (const Runner& runner : Runners) {
        if (name == runner.name) return true;
        if (runner.versioned && name.size() > runner.name.size() && name.substr(0, runner.name.size()) == runner.name &&
            name.find_first_not_of("0123456789.-", runner.name.size()) == std::string_view::npos)
            return true;
    }
    return false;
}

// Whether the program, by its own name or that of the file it leads to, runs what it is given.
bool IsRunner(const std::string& program)
{
    std::error_code error;
    const std::filesystem::path file = std::filesystem::canonical(program, error);
    return IsRunnerName(std::filesystem::path(program).filename().string()) ||
           (!error && IsRunnerName(file.filename().string()));
}

// Whether the command names one program of its own: any program but a runner, or a runner given
// a file by its full path (the script, archive or program it runs). An option's value names none.
bool NamesAProgram(const std::vector<std::string>& command)
{
    if (!IsRunner(command.front())) return true;
    return std::any_of(command.begin() + 1, command.end(),
                       [](const std::string& argument) { return !argument.empty() && argument.front() == '/'; });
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

LauncherScript ReadScript(const std::string& path, int depth)
{
    std::string text;
    if (!platform::ReadRegularFile(path, LargestScript, text) || text.rfind("#!", 0) != 0) return {};
    LauncherScript script;
    script.isScript = true;
    std::vector<std::string> command = FinalCommand(text);
    // Wine or the loader would run a program that the command does not show as a path.
    if (!command.empty() && !platform::RunsOtherPrograms(command.front()) && NamesAProgram(command)) {
        LauncherScript next = depth < NestedScripts ? ReadScript(command.front(), depth + 1) : LauncherScript();
        if (next.isScript) {
            script.commands = std::move(next.commands);
            script.gameKnown = next.gameKnown;
        } else {
            script.commands.push_back(std::move(command));
            script.gameKnown = true;
        }
    }
    if (script.commands.empty()) {
        std::vector<std::string> interpreter = InterpreterCommand(text, path);
        if (!interpreter.empty()) script.commands.push_back(std::move(interpreter));
    }
    return script;
}

}  // namespace

LauncherScript ReadLauncherScript(const std::string& path)
{
    return ReadScript(path, 0);
}
