#include "app/launcher_script.hpp"

#include <cctype>
#include <cstdint>
#include <string_view>

#include "platform/processes.hpp"
#include "platform/regular_files.hpp"

namespace {

// Launchers are short; a larger file is an installer or a program, not one to read every search.
constexpr uint64_t LargestScript = 256 * 1024;
constexpr int NestedScripts = 4;

// One word of shell text, or an operator that ends a command (";", "&", "|", "(", ")", a line end).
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

// Splits the script into words and operators, as far as a command's words go: quotes are taken
// off, and a word that the shell would still change (a variable, a command's output, a pattern,
// an escape) is marked not plain.
std::vector<Word> SplitWords(std::string_view text)
{
    std::vector<Word> words;
    Word word;
    bool inWord = false;
    const auto finish = [&] {
        if (inWord) words.push_back(std::move(word));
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
            words.push_back({std::string(1, c), std::string(1, c), true, true});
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

// "2>/dev/null", ">", ">&2" and the like: not an argument. Sets attached when it holds its target.
bool IsRedirection(const Word& word, bool& attached)
{
    const size_t start = word.raw.find_first_not_of("0123456789");
    if (start == std::string::npos || (word.raw[start] != '<' && word.raw[start] != '>')) return false;
    attached = word.raw.find_first_not_of("<>&|", start) != std::string::npos;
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

bool IsReservedWord(const Word& word)
{
    constexpr std::string_view reserved[] = {"if", "then", "else", "elif", "do", "while", "until", "!", "{", "}"};
    for (std::string_view name : reserved)
        if (word.raw == name) return true;
    return false;
}

// The command of the "exec" that starts at words[i], when it is written out in full: a program
// by its path from the root folder and arguments that the shell leaves as they are, then at
// most the script's own arguments. Empty otherwise.
std::vector<std::string> ExecCommand(const std::vector<Word>& words, size_t i)
{
    if (i + 1 >= words.size()) return {};
    const Word& program = words[i + 1];
    if (program.endsCommand || !program.plain || program.text.empty() || program.text.front() != '/') return {};
    std::vector<std::string> command = {program.text};
    for (size_t j = i + 2; j < words.size() && !words[j].endsCommand; ++j) {
        bool attached = false;
        if (IsRedirection(words[j], attached)) {
            if (!attached) ++j;
        } else if (PassesArguments(words[j])) {
            break;
        } else if (!words[j].plain) {
            return {};
        } else {
            command.push_back(words[j].text);
        }
    }
    // env with variables to set runs the program after them in its place.
    const std::string& name = command.front();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "/env") == 0) {
        size_t program = 1;
        while (program < command.size() && IsAssignment(command[program])) ++program;
        if (program == command.size() || command[program].rfind('/', 0) != 0) return {};
        command.erase(command.begin(), command.begin() + static_cast<std::ptrdiff_t>(program));
    }
    return command;
}

std::vector<std::vector<std::string>> ExecCommands(std::string_view text)
{
    const std::vector<Word> words = SplitWords(text);
    std::vector<std::vector<std::string>> commands;
    bool commandStart = true;
    for (size_t i = 0; i < words.size(); ++i) {
        const Word& word = words[i];
        if (word.endsCommand) {
            commandStart = true;
        } else if (commandStart && (IsReservedWord(word) || IsAssignment(word.raw))) {
            // the command is still to come
        } else {
            if (commandStart && word.raw == "exec") {
                std::vector<std::string> command = ExecCommand(words, i);
                if (!command.empty()) commands.push_back(std::move(command));
            }
            commandStart = false;
        }
    }
    return commands;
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
    for (std::vector<std::string>& command : ExecCommands(text)) {
        // Wine or the loader would run a program that the command does not show as a path.
        if (platform::RunsOtherPrograms(command.front())) continue;
        const LauncherScript next = depth < NestedScripts ? ReadScript(command.front(), depth + 1) : LauncherScript();
        if (next.isScript) {
            script.commands.insert(script.commands.end(), next.commands.begin(), next.commands.end());
            script.gameKnown = script.gameKnown || next.gameKnown;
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
