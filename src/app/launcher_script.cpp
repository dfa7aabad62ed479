#include "app/launcher_script.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_set>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/shell_words.hpp"
#include "platform/processes/child_process.hpp"
#include "platform/processes/processes.hpp"
#include "platform/files/regular_files.hpp"

namespace {

// Launchers are short; a larger one is too large to read (an installer, say).
constexpr uint64_t LargestScript = 256 * 1024;
// The system reads no more of a "#!" line than this.
constexpr size_t LongestFirstLine = 256;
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

// Whether the "exec" at words[i] replaces the script: it names a command, not only redirections
// of the script's own files.
bool ExecReplaces(const Words& words, size_t i)
{
    // A redirection and its target go in pairs.
    for (size_t j = i + 1; j < words.size() && !IsOperator(words[j]); j += 2)
        if (words[j].kind == ShellWord::Kind::Word) return true;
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

// A script's own spellings of its folder with the options that change nothing ("--") taken off.
std::string WithoutEndOfOptions(std::string word)
{
    for (std::string_view tool : {"dirname", "readlink -f", "realpath"})
        word = ReplacedAll(word, std::string(tool) + " -- ", std::string(tool) + " ");
    return word;
}

std::string Joined(const std::string& folder, const std::string& below)
{
    if (folder.empty()) return below;
    return below.empty() ? folder : folder + "/" + below;
}

// The path in a word after a folder's spelling: plain, in the quotes and maybe after them, and
// beginning with "/"; without that "/". Empty optional for anything else.
std::optional<std::string> PlainRest(const std::string& rest)
{
    const size_t close = rest.find('"');
    if (close == std::string::npos) return std::nullopt;
    const std::string path = rest.substr(0, close) + rest.substr(close + 1);
    if (path.find_first_of("$`\\\"'*?[") != std::string::npos || (!path.empty() && path.front() != '/'))
        return std::nullopt;
    return path.empty() ? path : path.substr(1);
}

// A word of a cd that names the script's own folder, as in cd "$(dirname "$0")/data"; Unknown for
// any other word that the shell changes.
ScriptFolder ScriptFolderNamed(const std::string& raw, bool bash)
{
    std::string word = WithoutEndOfOptions(ReplacedAll(raw, "${0}", "$0"));
    if (bash) word = ReplacedAll(word, "${BASH_SOURCE[0]}", "$0");
    for (const FolderSpelling& spelling : ScriptFolderSpellings) {
        if (word.size() < spelling.text.size() + 2 || word.front() != '"' ||
            word.compare(1, spelling.text.size(), spelling.text) != 0)
            continue;
        const std::optional<std::string> path = PlainRest(word.substr(1 + spelling.text.size()));
        if (!path) break;
        return {spelling.from, *path};
    }
    return {ScriptFolder::From::Unknown, {}};
}

// Variables the script set to a folder it names, as HERE="$(dirname "$0")".
using FolderVariables = std::map<std::string, ScriptFolder>;

// A word that names a folder the script knows: its own folder's spellings, or "$NAME" and
// "${NAME}" of a variable that holds one, each with a plain path after; Unknown otherwise.
ScriptFolder FolderWord(const std::string& raw, bool bash, const FolderVariables& variables)
{
    const ScriptFolder named = ScriptFolderNamed(raw, bash);
    if (named.from != ScriptFolder::From::Unknown || raw.size() < 3 || raw[0] != '"' || raw[1] != '$') return named;
    const bool braced = raw[2] == '{';
    const size_t nameAt = braced ? 3 : 2;
    size_t nameEnd = nameAt;
    while (nameEnd < raw.size() && IsNameCharacter(raw[nameEnd])) ++nameEnd;
    if (nameEnd == nameAt || std::isdigit(static_cast<unsigned char>(raw[nameAt]))) return named;
    size_t restAt = nameEnd;
    if (braced && (restAt == raw.size() || raw[restAt++] != '}')) return named;
    const auto variable = variables.find(raw.substr(nameAt, nameEnd - nameAt));
    const std::optional<std::string> path = PlainRest(raw.substr(restAt));
    if (variable == variables.end() || !path) return named;
    return {variable->second.from, Joined(variable->second.path, *path)};
}

// The folder an assignment's value names, as the shell sets it: the script's own folder in the
// forms above, the folder a command substitution changes to and prints with pwd, or the one the
// script stands in ($PWD, $(pwd)); Unknown for any other value.
ScriptFolder FolderValue(std::string value, bool bash, const FolderVariables& variables, const ScriptFolder& here)
{
    constexpr std::string_view current[] = {"$PWD",   "${PWD}",     "\"$PWD\"", "\"${PWD}\"",
                                            "$(pwd)", "\"$(pwd)\"", "`pwd`"};
    if (std::find(std::begin(current), std::end(current), value) != std::end(current)) return here;
    // No word splitting in an assignment: unquoted reads as quoted.
    if (value.empty() || value.front() != '"') value = "\"" + value + "\"";
    const ScriptFolder named = FolderWord(value, bash, variables);
    if (named.from != ScriptFolder::From::Unknown) return named;
    // "$(cd "$(dirname "$0")" && pwd)" in its common spellings.
    if (value.size() < 5 || value.compare(0, 3, "\"$(") != 0 || value.compare(value.size() - 2, 2, ")\"") != 0)
        return named;
    std::string inner = WithoutEndOfOptions(value.substr(3, value.size() - 5));
    for (std::string_view quiet : {"&> /dev/null", "&>/dev/null", "> /dev/null 2>&1", ">/dev/null 2>&1", "2> /dev/null",
                                   "2>/dev/null", "cd -- ", "cd -P "})
        inner = ReplacedAll(inner, quiet, quiet.substr(0, 3) == "cd " ? "cd " : "");
    inner = ReplacedAll(ReplacedAll(inner, "$( ", "$("), " )", ")");
    while (inner.find("  ") != std::string::npos) inner = ReplacedAll(inner, "  ", " ");
    const size_t first = inner.find_first_not_of(' ');
    const size_t last = inner.find_last_not_of(' ');
    if (first == std::string::npos) return named;
    inner = inner.substr(first, last - first + 1);
    for (std::string_view ending : {" && pwd", "; pwd", " && pwd -P", "; pwd -P", " && pwd -L", "; pwd -L"}) {
        if (inner.size() <= ending.size() + 3 || inner.compare(0, 3, "cd ") != 0 ||
            inner.compare(inner.size() - ending.size(), ending.size(), ending) != 0)
            continue;
        return FolderWord(inner.substr(3, inner.size() - ending.size() - 3), bash, variables);
    }
    return named;
}

// Where the cd at words[i] takes the script from the folder it stands in: one folder named in
// full, the script's own one, or a path below the one it is in, ".." taken by the text as cd
// takes it; any other cd goes where the text cannot tell. So does a relative one that CDPATH may
// steer, and one that resolves links first (-P) where the path has "..".
ScriptFolder ChangedFolder(const ScriptFolder& folder, const Words& words, size_t i, bool bash,
                           const FolderVariables& variables, bool cdPathSet)
{
    const ScriptFolder unknown = {ScriptFolder::From::Unknown, {}};
    const ShellWord* target = nullptr;
    bool options = true, physical = false;
    for (size_t j = i + 1; j < words.size() && !IsOperator(words[j]); ++j) {
        if (words[j].kind == ShellWord::Kind::Redirection) {
            ++j;  // its target
        } else if (target) {
            return unknown;
        } else if (options && words[j].plain && (words[j].text == "--" || words[j].text == "-L")) {
            options = words[j].text != "--";
        } else if (options && words[j].plain && words[j].text == "-P") {
            physical = true;
        } else {
            target = &words[j];
        }
    }
    // Without a folder it goes home; "-" and options are not followed.
    if (!target || target->text.empty() || (target->plain && target->text.front() == '-')) return unknown;
    ScriptFolder changed = unknown;
    const std::string& text = target->text;
    if (!target->plain) {
        changed = FolderWord(target->raw, bash, variables);
    } else if (text.front() == '/') {
        changed = {ScriptFolder::From::Root, text};
    } else if (cdPathSet && text != "." && text != ".." && text.rfind("./", 0) != 0 && text.rfind("../", 0) != 0) {
        return unknown;
    } else if (folder.from != ScriptFolder::From::Start && folder.from != ScriptFolder::From::Unknown) {
        changed = {folder.from, Joined(folder.path, text)};
    }
    const bool climbs = ("/" + changed.path + "/").find("/../") != std::string::npos;
    return physical && climbs ? unknown : changed;
}

// Builtins that start no program and leave the folder and the search path as they are.
constexpr std::string_view QuietBuiltins[] = {
    ":",     "true",  "false", "echo",    "printf", "test",    "[",       "[[",     "set",
    "shift", "unset", "trap",  "ulimit",  "umask",  "read",    "wait",    "return", "shopt",
    "hash",  "type",  "alias", "getopts", "let",    "command", "builtin",
};

bool IsQuiet(const std::string& name)
{
    return std::find(std::begin(QuietBuiltins), std::end(QuietBuiltins), name) != std::end(QuietBuiltins);
}

// Programs that pass a pipeline's text along (a log, a pager, a filter): the game is the
// pipeline's other command.
constexpr std::string_view PipeHelpers[] = {
    "tee",  "cat",  "grep", "egrep", "fgrep", "sed", "awk",    "gawk", "mawk", "head",  "tail", "less",   "more",
    "sort", "uniq", "tr",   "cut",   "wc",    "ts",  "logger", "rev",  "pv",   "iconv", "yes",  "sponge",
};

bool IsPipeHelper(const std::string& name)
{
    const std::string file = name.substr(name.find_last_of('/') + 1);
    return IsQuiet(file) || std::find(std::begin(PipeHelpers), std::end(PipeHelpers), file) != std::end(PipeHelpers);
}

// Builtins whose operands may be assignments that stay set in the script.
bool Declares(const std::string& name)
{
    return name == "export" || name == "readonly" || name == "local" || name == "declare" || name == "typeset";
}

// Calls of functions followed into each other before giving up.
constexpr int DeepestCalls = 8;

// The work a reading may take, in steps of the walk, for each word of the script's own text and
// at least; past it the script is too large or too deep to read. A step is a word walked or a
// command taken from a call, or StepBytes of text or folder path that it copies or compares.
// Each function is walked once for each state of the script it is called in, so a script that
// calls its functions in few states needs only a few steps for each of its words.
constexpr size_t StepsPerWord = 8;
constexpr size_t LeastSteps = size_t(1) << 18;
constexpr size_t StepBytes = 64;

bool SameFolder(const ScriptFolder& a, const ScriptFolder& b)
{
    return a.from == b.from && a.path == b.path && a.unquoted == b.unquoted;
}

// Commands in the order they were first found, each once: a function called again adds none.
class CommandList {
public:
    void Add(const ScriptCommand& command)
    {
        std::string key = KeyOf(command);
        const size_t size = key.size();
        if (keys_.insert(std::move(key)).second) {
            items_.push_back(command);
            bytes_ += size;
        }
    }
    const std::vector<ScriptCommand>& Items() const { return items_; }
    size_t Bytes() const { return bytes_; }

private:
    static void AddFolder(std::string& key, const ScriptFolder& folder)
    {
        key += static_cast<char>('0' + static_cast<int>(folder.from));
        key += folder.unquoted ? 'u' : 'q';
        key += std::to_string(folder.path.size()) + ':' + folder.path;
    }

    // Every field, each word with its length: no two commands share one.
    static std::string KeyOf(const ScriptCommand& command)
    {
        std::string key = {command.exec ? 'e' : 'w', command.everyRun ? 'a' : 's', command.offered ? 'o' : 'n'};
        AddFolder(key, command.folder);
        key += command.program ? 'p' : '-';
        if (command.program) AddFolder(key, *command.program);
        for (const std::string& word : command.command) key += std::to_string(word.size()) + ':' + word;
        return key;
    }

    std::vector<ScriptCommand> items_;
    std::unordered_set<std::string> keys_;
    size_t bytes_ = 0;
};

// What walking a part of the script leaves for its end; nothing of it is read on the way, so a
// function's call leaves the same wherever the script is in the same state.
struct WalkEnds {
    CommandList conditional;                  // execs only some runs reach
    CommandList branches;                     // programs only some runs run and wait for
    std::optional<ScriptCommand> last;        // the program every run so far ends in
    bool lastDispatched = false;              // the last command every run runs is named at run time
    std::optional<ScriptCommand> background;  // started in the background by the command before
    bool ended = false;                       // at an exec or an exit that every run reaches
    bool searchPathChanged = false;           // the script may set PATH
};

using Body = std::pair<size_t, size_t>;  // the words of a function's body

// Reads a script's words as the shell runs them, to the command it ends in. What the walk reads
// on its way (the folder, the variables, the functions ...) is its state; each change of it gets
// a new number, so a function called again in a state it was called in is not walked again.
class ScriptWalk {
public:
    ScriptWalk(Words words, bool bash, bool cdPathSet, const SourcedFile& sourced)
        : words_(std::move(words)),
          ownWords_(words_.size()),
          budget_(std::max(LeastSteps, StepsPerWord * words_.size())),
          bash_(bash),
          sourced_(sourced),
          cdPathSet_(cdPathSet)
    {
    }

    void Walk(size_t from, size_t to, int depth);
    // The conditional execs, then what every run ends in (or else the branches' programs), or the
    // programs of the functions it may pick at run time; empty where it cannot be told.
    std::vector<ScriptCommand> Result();

    bool SearchPathChanged() const { return ends_.searchPathChanged; }
    bool TooLarge() const { return tooLarge_; }
    bool StartsBeside() const { return startsBeside_; }

private:
    ScriptCommand CommandAt(size_t first, bool exec) const;
    ScriptFolder ProgramFolder(const std::string& raw) const;
    bool Source(size_t nameAt, int depth);
    std::vector<ScriptCommand> Ends() const;
    std::vector<ScriptCommand> Offered();
    void Assign(const std::string& assignment, bool stays);
    size_t DefineFunction(const std::string& name, size_t j, size_t to);
    void Dispatch();
    void Call(Body body, int depth);
    void Take(const WalkEnds& called);
    bool Step(size_t steps = 1);

    // Changes of the state, each under a new number; kept to be undone while undo_ is on.
    void Changed() { state_ = ++states_; }
    void SetFolder(const ScriptFolder& folder);
    void SetVariable(const std::string& name, const std::optional<ScriptFolder>& value);
    void SetFunction(const std::string& name, Body body);
    void Push();
    void Pop();
    void UndoTo(size_t mark);

    Words words_;      // the script's, then those of the files it sources
    size_t ownWords_;  // the script's own
    size_t budget_;
    size_t steps_ = 0;
    bool tooLarge_ = false;
    bool bash_;
    const SourcedFile& sourced_;
    // The state.
    bool cdPathSet_;  // CDPATH may steer a relative cd
    int sources_ = 0;
    bool ifsSet_ = false;  // the script splits words its own way
    ScriptFolder folder_;
    FolderVariables variables_;
    std::vector<ScriptFolder> pushed_;
    std::map<std::string, Body> functions_;
    // A command named only at run time ("$action"): the script may call any of its functions.
    bool dispatched_ = false;
    ScriptFolder dispatchFolder_;  // where the script stands when it calls it
    uint64_t state_ = 0;           // the state's number
    uint64_t states_ = 0;          // the numbers given
    // What it ends in, and what each call (body, depth, state) of a function that left the state
    // as it found it left.
    WalkEnds ends_;
    std::map<std::tuple<size_t, int, uint64_t>, WalkEnds> calls_;
    bool lost_ = false;  // not understood
    // The pipeline at hand: every run reaches it; one of its commands was taken as what it runs.
    bool pipelineEveryRun_ = false;
    bool pipelineTaken_ = false;
    bool startsBeside_ = false;  // it may leave a program running in the background

    // How to put the maps of the state back as they were, for the walks of the functions that
    // the script may pick, each from the same state.
    struct Undo {
        enum class Kind { Variable, Function, Pushed, Popped };
        Kind kind;
        std::string name;
        std::optional<ScriptFolder> folder;  // the variable's value before, or the folder popped
        std::optional<Body> body;            // the function's body before
    };
    std::vector<Undo> undo_;
    bool undoKept_ = false;
};

// One more part of the walk's work; false, with the script too large or too deep to read, past
// its budget.
bool ScriptWalk::Step(size_t steps)
{
    steps_ += steps;
    if (steps_ <= budget_) return true;
    tooLarge_ = lost_ = true;
    return false;
}

void ScriptWalk::SetFolder(const ScriptFolder& folder)
{
    if (SameFolder(folder, folder_) || !Step(folder.path.size() / StepBytes)) return;
    folder_ = folder;
    Changed();
}

void ScriptWalk::SetVariable(const std::string& name, const std::optional<ScriptFolder>& value)
{
    const auto found = variables_.find(name);
    const bool had = found != variables_.end();
    if (had ? value && SameFolder(*value, found->second) : !value) return;
    if (value && !Step(value->path.size() / StepBytes)) return;
    if (undoKept_) undo_.push_back({Undo::Kind::Variable, name, had ? std::optional(found->second) : std::nullopt, {}});
    if (value)
        variables_[name] = *value;
    else
        variables_.erase(found);
    Changed();
}

void ScriptWalk::SetFunction(const std::string& name, Body body)
{
    const auto found = functions_.find(name);
    const bool had = found != functions_.end();
    if (had && found->second == body) return;
    if (undoKept_) undo_.push_back({Undo::Kind::Function, name, {}, had ? std::optional(found->second) : std::nullopt});
    functions_[name] = body;
    Changed();
}

void ScriptWalk::Push()
{
    if (undoKept_) undo_.push_back({Undo::Kind::Pushed, {}, {}, {}});
    pushed_.push_back(folder_);
    Changed();
}

void ScriptWalk::Pop()
{
    if (pushed_.empty()) return;
    if (undoKept_) undo_.push_back({Undo::Kind::Popped, {}, pushed_.back(), {}});
    pushed_.pop_back();
    Changed();
}

void ScriptWalk::UndoTo(size_t mark)
{
    for (; undo_.size() > mark; undo_.pop_back()) {
        Undo& undo = undo_.back();
        switch (undo.kind) {
        case Undo::Kind::Variable:
            if (undo.folder)
                variables_[undo.name] = *undo.folder;
            else
                variables_.erase(undo.name);
            break;
        case Undo::Kind::Function:
            if (undo.body)
                functions_[undo.name] = *undo.body;
            else
                functions_.erase(undo.name);
            break;
        case Undo::Kind::Pushed: pushed_.pop_back(); break;
        case Undo::Kind::Popped: pushed_.push_back(*undo.folder); break;
        }
    }
}

// The words of the command at words[first] ("exec" and bash's options of it taken off for an
// exec) that the shell leaves as they are, up to the first known only at run time.
ScriptCommand ScriptWalk::CommandAt(size_t first, bool exec) const
{
    ScriptCommand command;
    command.folder = folder_;
    command.exec = exec;
    const ScriptCommand untold = command;
    bool options = exec && bash_;  // dash's exec takes none
    for (size_t j = exec ? first + 1 : first; j < words_.size() && !IsOperator(words_[j]); ++j) {
        const ShellWord& word = words_[j];
        if (word.kind == ShellWord::Kind::Redirection) {
            ++j;  // its target
        } else if (command.command.empty() && options && word.text.size() > 1 && word.text.front() == '-') {
            options = word.text != "--";
            const size_t taken = options ? BashExecOption(words_, j) : 1;
            if (taken == 0) return untold;
            j += taken - 1;
        } else if (command.command.empty()) {
            if (!word.plain) {
                const ScriptFolder program = ProgramFolder(word.raw);
                if (program.from == ScriptFolder::From::Unknown) return untold;
                command.program = program;
            }
            command.command.push_back(word.text);
        } else if (PassesArguments(word) || !word.plain) {
            break;
        } else {
            command.command.push_back(word.text);
        }
    }
    return command;
}

// The folder a program's word names ("$HERE/game"). Outside quotes, $HERE and ${HERE} are read
// as quoted, the split left to be judged by the path the folder has.
ScriptFolder ScriptWalk::ProgramFolder(const std::string& raw) const
{
    ScriptFolder named = FolderWord(raw, bash_, variables_);
    if (named.from != ScriptFolder::From::Unknown || raw.size() < 2 || raw[0] != '$' || ifsSet_) return named;
    const bool braced = raw[1] == '{';
    size_t end = braced ? 2 : 1;
    while (end < raw.size() && IsNameCharacter(raw[end])) ++end;
    if (end == (braced ? 2u : 1u) || std::isdigit(static_cast<unsigned char>(raw[braced ? 2 : 1]))) return named;
    if (braced && (end == raw.size() || raw[end++] != '}')) return named;
    const std::string rest = raw.substr(end);
    if (rest.find_first_of("\"'") != std::string::npos) return named;
    named = FolderWord("\"" + raw.substr(0, end) + "\"" + rest, bash_, variables_);
    named.unquoted = named.from != ScriptFolder::From::Unknown;
    return named;
}

// Files sourced within sourced files, followed before giving up.
constexpr int DeepestSources = 4;

// Walks the file that the "." or "source" at words[nameAt] reads, as part of the script: only one
// named with a "/" (else looked up on the search path) in a folder the script knows. False where
// it is not read.
bool ScriptWalk::Source(size_t nameAt, int depth)
{
    const size_t at = nameAt + 1;
    if (!sourced_ || sources_ >= DeepestSources || at >= words_.size() || words_[at].kind != ShellWord::Kind::Word)
        return false;
    const ShellWord& word = words_[at];
    ScriptFolder file;
    if (!word.plain) {
        file = FolderWord(word.raw, bash_, variables_);
    } else if (word.text.find('/') == std::string::npos) {
        return false;
    } else if (word.text.front() == '/') {
        file = {ScriptFolder::From::Root, word.text};
    } else if (folder_.from != ScriptFolder::From::Start) {
        file = {folder_.from, Joined(folder_.path, word.text)};
    } else {
        return false;
    }
    if (file.from == ScriptFolder::From::Unknown) return false;
    const std::optional<std::string> text = sourced_(file);
    if (!text) return false;
    ShellWords split = SplitShellWords(*text, bash_);
    if (!split.complete || !Step(split.words.size())) return false;
    ++sources_;
    Changed();
    ShellWord lineEnd;
    lineEnd.kind = ShellWord::Kind::Operator;
    lineEnd.raw = lineEnd.text = "\n";
    // Appended: the words walked so far keep their places.
    words_.push_back(lineEnd);
    const size_t from = words_.size();
    words_.insert(words_.end(), std::make_move_iterator(split.words.begin()),
                  std::make_move_iterator(split.words.end()));
    words_.push_back(lineEnd);
    Walk(from, words_.size(), depth);
    return true;
}

void ScriptWalk::Assign(const std::string& assignment, bool stays)
{
    const size_t equals = assignment.find('=');
    const std::string name = assignment.substr(0, equals);
    if ((name == "CDPATH" && !cdPathSet_) || (name == "IFS" && !ifsSet_)) {
        (name == "IFS" ? ifsSet_ : cdPathSet_) = true;
        Changed();
    }
    const ScriptFolder value =
        stays ? FolderValue(assignment.substr(equals + 1), bash_, variables_, folder_) : ScriptFolder{};
    if (value.from == ScriptFolder::From::Script || value.from == ScriptFolder::From::ScriptFile ||
        value.from == ScriptFolder::From::Root)
        SetVariable(name, value);
    else
        SetVariable(name, std::nullopt);
}

// Records the body of the function defined at words[j] ("{" ... "}"); the index of its last word.
size_t ScriptWalk::DefineFunction(const std::string& name, size_t j, size_t to)
{
    while (j < to && IsOperator(words_[j]) && (words_[j].raw == "\n" || words_[j].raw == "(" || words_[j].raw == ")"))
        ++j;
    int depth = 0;
    for (size_t k = j; k < to && words_[j].raw == "{"; ++k) {
        const bool atStart = k == j || IsOperator(words_[k - 1]) || words_[k - 1].raw == "{";
        if (words_[k].raw == "{" && atStart) ++depth;
        if (words_[k].raw == "}" && IsOperator(words_[k - 1]) && --depth == 0) {
            if (Step(k - j)) SetFunction(name, {j + 1, k});
            return k;
        }
    }
    lost_ = true;
    return to;
}

// A command named in a variable, or text run by eval: where the script stands when it calls it.
void ScriptWalk::Dispatch()
{
    ScriptFolder folder = folder_;
    if (dispatched_ && (dispatchFolder_.from != folder_.from || dispatchFolder_.path != folder_.path))
        folder = {ScriptFolder::From::Unknown, {}};
    else if (dispatched_)
        folder = dispatchFolder_;
    if (dispatched_ && SameFolder(folder, dispatchFolder_)) return;
    dispatched_ = true;
    dispatchFolder_ = folder;
    Changed();
}

// Walks a function's body where it is called, or takes what it left when it was called in the
// same state before.
void ScriptWalk::Call(Body body, int depth)
{
    const std::tuple<size_t, int, uint64_t> key = {body.first, depth, state_};
    if (const auto known = calls_.find(key); known != calls_.end()) {
        Take(known->second);
        return;
    }
    WalkEnds caller = std::exchange(ends_, WalkEnds{});
    Walk(body.first, body.second, depth);
    const WalkEnds called = std::exchange(ends_, std::move(caller));
    Take(called);
    // A walk that lost its way says nothing of the next call: the script is then not understood.
    if (state_ == std::get<2>(key) && !lost_) calls_.emplace(key, called);
}

// What a function's call left, after what the script did before it.
void ScriptWalk::Take(const WalkEnds& called)
{
    const size_t items = called.conditional.Items().size() + called.branches.Items().size();
    if (!Step(1 + items + (called.conditional.Bytes() + called.branches.Bytes()) / StepBytes)) return;
    for (const ScriptCommand& command : called.conditional.Items()) ends_.conditional.Add(command);
    for (const ScriptCommand& command : called.branches.Items()) ends_.branches.Add(command);
    if (called.last) {
        ends_.last = called.last;
        ends_.lastDispatched = called.lastDispatched;
    }
    ends_.background = called.background;
    ends_.ended = ends_.ended || called.ended;
    ends_.searchPathChanged = ends_.searchPathChanged || called.searchPathChanged;
}

void ScriptWalk::Walk(size_t from, size_t to, int depth)
{
    Place place;
    for (size_t i = from; i < to && !lost_ && Step(1 + words_[i].raw.size() / StepBytes); ++i) {
        const ShellWord& word = words_[i];
        if (IsOperator(word)) {
            TakeOperator(place, word.raw);
            lost_ = lost_ || place.lost;
            // The shell runs no part of a line that it cannot read to its end.
            if (ends_.ended && word.raw == "\n" && !place.continued && place.blocks.empty()) return;
            continue;
        }
        place.continued = false;
        ends_.searchPathChanged = ends_.searchPathChanged || MentionsSearchPath(word.text);
        if (word.kind == ShellWord::Kind::Redirection) {
            if (i + 1 == words_.size() || words_[i + 1].kind != ShellWord::Kind::Word) lost_ = true;
            ++i;  // its target
            continue;
        }
        if (!place.commandStart) continue;
        const bool named = word.plain && i + 2 < to && words_[i + 1].raw == "(" && words_[i + 2].raw == ")";
        if (word.raw == "function" || named) {
            const std::string name = word.raw == "function" && i + 1 < to ? words_[i + 1].text : word.text;
            i = DefineFunction(name, i + (named ? 3 : 2), to);
            place.commandStart = false;
            place.onlyCd = false;
            continue;
        }
        if (TakeReservedWord(place, word.raw)) {
            lost_ = lost_ || place.lost;
            continue;
        }
        if (ends_.ended) {
            place.commandStart = false;
            continue;
        }
        const bool everyRun = place.blocks.empty() && !place.conditional;
        // Assignments alone stay set; before a command they are that command's.
        size_t at = i;
        while (at < to && words_[at].kind == ShellWord::Kind::Word && IsAssignment(words_[at].raw)) ++at;
        const bool sub = InSubshell(place, words_, i);
        if (at > i && (at == to || words_[at].kind != ShellWord::Kind::Word)) {
            for (size_t k = i; k < at; ++k) Assign(words_[k].raw, everyRun && !sub);
            i = at - 1;
            place.commandStart = false;
            place.onlyCd = false;
            continue;
        }
        place.commandStart = false;
        // "[" is no pattern: it matches no file.
        const bool test = words_[at].raw == "[" || words_[at].raw == "[[";
        std::string name = words_[at].plain || test ? words_[at].text : std::string();
        size_t nameAt = at;
        // "builtin cd" and "command cd" are cd.
        if ((name == "builtin" || name == "command") && at + 1 < to && words_[at + 1].plain &&
            words_[at + 1].text == "cd")
            name = words_[++nameAt].text;
        if (name != "cd") place.onlyCd = false;
        i = nameAt;
        // A command named in a variable, or text run by eval: a function picked at run time.
        const bool dispatch = name == "eval" || (name.empty() && !words_[at].plain &&
                                                 ProgramFolder(words_[at].raw).from == ScriptFolder::From::Unknown);
        if (dispatch) Dispatch();
        const bool read = !sub && everyRun && (name == "." || name == "source") && Source(nameAt, depth);
        ends_.searchPathChanged = ends_.searchPathChanged || (RunsShellText(name) && !read);
        std::optional<ScriptCommand> started = std::exchange(ends_.background, std::nullopt);
        const std::string_view end = CommandEnd(words_, at);
        const bool inPipeline = place.piped || end == "|" || end == "|&";
        if (inPipeline && !place.piped) {
            pipelineEveryRun_ =
                everyRun && std::find(place.blocks.begin(), place.blocks.end(), Block::Subshell) == place.blocks.end();
            pipelineTaken_ = false;
        }
        if (sub) {
            // A program started in the background, then waited for: the game the script stays beside.
            if (everyRun && !place.piped && end == "&" && !IsQuiet(name) && name != "exec")
                ends_.background = CommandAt(at, false);
            startsBeside_ = startsBeside_ || (end == "&" && !IsQuiet(name));
            // A pipeline's first command that is no helper of it: the script starts it and waits.
            const bool helper = name == "exec" ? at + 1 >= to || IsPipeHelper(words_[at + 1].text)
                                               : (name.empty() ? dispatch : IsPipeHelper(name));
            if (inPipeline && pipelineEveryRun_ && !pipelineTaken_ && !helper) {
                pipelineTaken_ = true;
                ScriptCommand command = CommandAt(at, name == "exec");
                command.exec = false;  // in a subshell of its own, which the script waits for
                ends_.last = std::move(command);
                ends_.lastDispatched = dispatch;
            }
            continue;
        }
        const ScriptFolder unknown = {ScriptFolder::From::Unknown, {}};
        if (Declares(name)) {
            for (size_t k = nameAt + 1; k < to && !IsOperator(words_[k]); ++k)
                if (words_[k].kind == ShellWord::Kind::Word && IsAssignment(words_[k].raw))
                    Assign(words_[k].raw, everyRun);
        } else if (name == "cd" || (bash_ && name == "pushd")) {
            if (name == "pushd") Push();
            SetFolder(everyRun ? ChangedFolder(folder_, words_, nameAt, bash_, variables_, cdPathSet_) : unknown);
        } else if (bash_ && name == "popd") {
            SetFolder(everyRun && !pushed_.empty() ? pushed_.back() : unknown);
            Pop();
        } else if (read) {
            continue;
        } else if (RunsShellText(name) || name == "pushd" || name == "popd") {
            SetFolder(unknown);
        } else if (name == "exit") {
            ends_.ended = everyRun;
        } else if (name == "wait") {
            if (started && everyRun) {
                ends_.last = started;
                ends_.lastDispatched = false;
            }
        } else if (name == "exec") {
            if (!ExecReplaces(words_, at)) continue;
            ScriptCommand command = CommandAt(at, true);
            command.everyRun = everyRun;
            if (!everyRun) {
                ends_.conditional.Add(command);
            } else {
                ends_.last = std::move(command);
                ends_.lastDispatched = false;
                ends_.ended = true;
            }
        } else if (const auto body = functions_.find(name); body != functions_.end()) {
            if (everyRun && depth < DeepestCalls) {
                Call(body->second, depth + 1);
                place.commandStart = false;
            }
        } else if (!IsQuiet(name) && everyRun) {
            ends_.last = CommandAt(at, false);
            ends_.lastDispatched = dispatch;
        } else if (!IsQuiet(name)) {
            ScriptCommand command = CommandAt(at, false);
            command.everyRun = false;
            ends_.branches.Add(command);
        }
    }
}

std::vector<ScriptCommand> ScriptWalk::Result()
{
    if (lost_) return {};
    const std::optional<ScriptCommand>& last = ends_.last;
    if (!dispatched_ || (last && !(last->command.empty() && ends_.lastDispatched))) return Ends();
    std::vector<ScriptCommand> offered = Offered();
    if (tooLarge_) return {};
    if (offered.empty()) return Ends();
    std::vector<ScriptCommand> commands = ends_.conditional.Items();
    commands.insert(commands.end(), ends_.branches.Items().begin(), ends_.branches.Items().end());
    commands.insert(commands.end(), offered.begin(), offered.end());
    return commands;
}

// What each of the script's own functions ends in, called where the script picks one at run
// time; a library's functions are its machinery, not its actions. Each is walked from the state
// the script ends in, which is put back after it.
std::vector<ScriptCommand> ScriptWalk::Offered()
{
    if (dispatchFolder_.from == ScriptFolder::From::Unknown) return {};
    std::vector<Body> bodies;
    for (const auto& [name, body] : functions_)
        if (body.first < ownWords_) bodies.push_back(body);
    WalkEnds script = std::exchange(ends_, WalkEnds{});
    const ScriptFolder folder = folder_, dispatchFolder = dispatchFolder_;
    const bool cdPathSet = cdPathSet_, ifsSet = ifsSet_;
    const int sources = sources_;
    const uint64_t state = state_;
    undoKept_ = true;
    CommandList offered;
    // The same state for each: what one function's call left serves them all.
    std::optional<uint64_t> called;
    for (const Body& body : bodies) {
        ends_ = WalkEnds{};
        dispatched_ = false;
        folder_ = dispatchFolder;
        if (!called) Changed();
        state_ = called.value_or(state_);
        called = state_;
        Call(body, 1);
        if (tooLarge_) break;
        script.searchPathChanged = script.searchPathChanged || ends_.searchPathChanged;
        for (ScriptCommand& command : Ends()) {
            if (command.command.empty()) continue;
            command.everyRun = false;
            command.offered = true;
            offered.Add(command);
        }
        UndoTo(0);
        folder_ = folder;
        dispatched_ = true;
        dispatchFolder_ = dispatchFolder;
        cdPathSet_ = cdPathSet;
        ifsSet_ = ifsSet;
        sources_ = sources;
        state_ = state;
        lost_ = false;
    }
    undoKept_ = false;
    ends_ = std::move(script);
    return offered.Items();
}

std::vector<ScriptCommand> ScriptWalk::Ends() const
{
    if (lost_) return {};
    std::vector<ScriptCommand> commands = ends_.conditional.Items();
    if (ends_.last) {
        if (ends_.last->command.empty()) return {};
        commands.push_back(*ends_.last);
    } else {
        // A script that ends in branches (by machine, say) may run its game in any of them.
        commands.insert(commands.end(), ends_.branches.Items().begin(), ends_.branches.Items().end());
    }
    return commands;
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
    std::string_view flags;        // options that stand alone
    std::string_view valued;       // options with a value: in the next word, after "=" or after the letter
    size_t operands = 0;           // words before the command: taskset's mask, chrt's priority
    bool assignments = false;      // NAME=value words that set variables for the command
    std::string_view paired = {};  // long options with two values in the next words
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
    // The sandbox runs the command in a process of its own below it; its folder options leave
    // a relative program untold.
    {"bwrap",   "--unshare-all --share-net --unshare-user --unshare-user-try --unshare-ipc --unshare-pid "
                "--unshare-net --unshare-uts --unshare-cgroup --unshare-cgroup-try --die-with-parent --as-pid-1 "
                "--new-session --clearenv --disable-userns --assert-userns-disabled",
                "--userns --userns2 --pidns --uid --gid --hostname --unsetenv --lock-file --sync-fd --remount-ro "
                "--exec-label --file-label --proc --dev --tmpfs --mqueue --dir --cap-add --cap-drop --perms --size "
                "--argv0 --info-fd --json-status-fd --block-fd --userns-block-fd --seccomp --add-seccomp-fd",
                0, false,
                "--setenv --bind --bind-try --dev-bind --dev-bind-try --ro-bind --ro-bind-try --file --bind-data "
                "--ro-bind-data --symlink --chmod"},
    // Scripts that set up the graphics and exec what they run.
    {"gamemoderun", "", ""},
    {"mangohud",    "--dlsym", ""},
    {"prime-run",   "", ""},
    {"primusrun",   "", ""},
};
// clang-format on

const Wrapper* WrapperNamed(std::string_view name)
{
    for (const Wrapper& wrapper : Wrappers)
        if (name == wrapper.name) return &wrapper;
    return nullptr;
}

// The words an option of the wrapper takes, itself included: 1, or 2 with its value in the next
// word; 0 for one it is not known to take. Short options may stand together ("-af").
size_t OptionWords(const Wrapper& wrapper, std::string_view option)
{
    if (option.substr(0, 2) == "--") {
        const size_t equals = option.find('=');
        if (InWordList(wrapper.paired, option)) return 3;
        if (InWordList(wrapper.valued, option.substr(0, equals))) return equals == std::string_view::npos ? 2 : 1;
        return equals == std::string_view::npos && InWordList(wrapper.flags, option) ? 1 : 0;
    }
    for (size_t at = 1; at < option.size(); ++at) {
        const char letter[] = {'-', option[at], '\0'};
        if (InWordList(wrapper.valued, letter)) return at + 1 == option.size() ? 2 : 1;
        if (!InWordList(wrapper.flags, letter)) return 0;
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

// Tools a script waits in or tells with, never a game: the game is what the script started.
constexpr std::string_view NoGames[] = {
    "sleep", "cat",  "tail",     "tee",    "head", "less",    "more",        "watch",
    "wait",  "read", "xmessage", "zenity", "yad",  "kdialog", "notify-send", "logger",
};

bool IsNoGame(const std::string& program)
{
    for (const std::string& name : NamesOf(program))
        if (std::find(std::begin(NoGames), std::end(NoGames), name) != std::end(NoGames)) return true;
    return false;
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

// A program's path as the kernel takes it: ".." after a link leads out of where the link leads,
// so the folders are resolved; the program's own name stays as written. Empty when a folder on
// the way is missing, and the program with it.
std::string PhysicalPath(const std::filesystem::path& path)
{
    const std::filesystem::path normal = path.lexically_normal();
    if (("/" + path.string() + "/").find("/../") == std::string::npos) return normal.string();
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(path.parent_path(), error);
    return error ? std::string() : (folder / path.filename()).lexically_normal().string();
}

// The program that a command's first word runs: a path from the root folder, a path from the
// folder the script stands in (its links resolved) below that, a name as the shell finds it.
// Empty when that cannot be told.
std::string ProgramOf(const std::string& word, const SearchPath& search, const std::string& folder)
{
    if (word.empty() || word.front() == '-') return {};
    if (word.front() == '/') return PhysicalPath(word);
    if (word.find('/') != std::string::npos)
        return folder.empty() ? std::string() : PhysicalPath(std::filesystem::path(folder) / word);
    return search.known ? platform::FindProgram(word, search.folders) : std::string();
}

LauncherScript ReadScript(const std::string& path, SearchPath search, const std::string& start, int depth);

// The game that a command run by a script in the folder runs, with what it always gets first:
// none for a command that cannot be told, Wine, or a runner without a program of its own.
LauncherScript GameOf(std::vector<std::string> command, const SearchPath& search, const std::string& folder, int depth)
{
    if (command.empty() || depth > NestedScripts) return {};
    command.front() = ProgramOf(command.front(), search, folder);
    // Wine or the loader would run a program that the command does not show as a path.
    if (command.front().empty() || platform::RunsOtherPrograms(command.front())) return {};
    // A script that ends waiting in a tool or with a message names no game: what it started
    // before may be one.
    if (IsNoGame(command.front())) return {};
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
    game.starts.push_back(GameStart::Exec);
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
    const bool env = interpreter.size() > 4 && interpreter.compare(interpreter.size() - 4, 4, "/env") == 0;
    if (env && !argument.empty() && argument.front() != '-' && argument.find_first_of(" \t") == std::string::npos)
        return {argument, path};
    // env -S splits its one word at blanks into the command it runs: "bash -e" runs bash -e.
    if (env && argument.rfind("-S", 0) == 0) {
        std::vector<std::string> command;
        const std::string split = argument.substr(2);
        for (size_t at = split.find_first_not_of(" \t"); at != std::string::npos;
             at = split.find_first_not_of(" \t", at)) {
            const size_t end = std::min(split.find_first_of(" \t", at), split.size());
            command.push_back(split.substr(at, end - at));
            at = end;
        }
        // Assignments set the command's variables; quotes and escapes, which -S also takes, are
        // left to the system.
        while (!command.empty() && IsAssignment(command.front())) command.erase(command.begin());
        const bool plain = std::none_of(command.begin(), command.end(), [](const std::string& word) {
            return word.find_first_of("\"'\\$") != std::string::npos;
        });
        if (!command.empty() && command.front().front() != '-' && plain) {
            command.push_back(path);
            return command;
        }
    }
    if (argument.empty()) return {interpreter, path};
    return {interpreter, argument, path};
}

// Shells whose scripts are read as the shell's text; bash's own syntax only for bash. Any other
// interpreter runs a language of its own, of which no word is a command.
constexpr std::string_view Shells[] = {"sh",   "ash",  "dash",  "bash", "ksh",  "ksh93", "mksh",
                                       "lksh", "oksh", "pdksh", "posh", "yash", "zsh"};

enum class Language { Shell, Bash, Other };

std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// The name of the program that runs a script by its "#!" line (InterpreterCommand's words): the
// interpreter's; through env, the program env runs (its options and assignments taken off, the
// one word the system gives it split at blanks as -S splits it); busybox's tool. Empty where
// none is named.
std::string InterpreterName(const std::vector<std::string>& interpreter)
{
    if (interpreter.size() < 2) return {};
    const std::string name = FileName(interpreter.front());
    const std::string argument = interpreter.size() > 2 ? interpreter[1] : std::string();
    if (name == "busybox") return argument.substr(0, argument.find_first_of(" \t"));
    if (name != "env") return name;
    std::vector<std::string> words;
    for (size_t at = argument.find_first_not_of(" \t"); at != std::string::npos;
         at = argument.find_first_not_of(" \t", at)) {
        const size_t end = std::min(argument.find_first_of(" \t", at), argument.size());
        words.push_back(argument.substr(at, end - at));
        at = end;
    }
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "-u" || word == "--unset" || word == "-C" || word == "--chdir") {
            ++i;  // its value
        } else if (word.rfind("-S", 0) == 0 && word.size() > 2) {
            return FileName(word.substr(2));
        } else if (word.front() != '-' && !IsAssignment(word)) {
            return FileName(word);
        }
    }
    return {};
}

Language LanguageOf(const std::vector<std::string>& interpreter)
{
    // A "#!" that names nothing the system refuses to run, and a shell runs the file as its own.
    if (interpreter.empty()) return Language::Shell;
    const std::string name = InterpreterName(interpreter);
    if (name == "bash") return Language::Bash;
    return std::find(std::begin(Shells), std::end(Shells), name) != std::end(Shells) ? Language::Shell
                                                                                     : Language::Other;
}

// The path a folder of the script's text stands for, by the text as cd takes it, for a script
// started by the path from the start folder; empty when that cannot be told.
std::filesystem::path TextPathOf(const ScriptFolder& folder, const std::string& path, const std::string& start)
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
    return (base / folder.path).lexically_normal();
}

// The folder, its links resolved as the system shows a process's; empty when it cannot be told.
std::string FolderOf(const ScriptFolder& folder, const std::string& path, const std::string& start)
{
    const std::filesystem::path text = TextPathOf(folder, path, start);
    std::error_code error;
    const std::filesystem::path resolved = text.empty() ? text : std::filesystem::canonical(text, error);
    return error ? std::string() : resolved.string();
}

// Whether every command runs a program inside the package's folder (the script's own).
bool InPackage(const LauncherScript& game, const std::string& package)
{
    return !package.empty() && std::all_of(game.commands.begin(), game.commands.end(), [&](const auto& command) {
        std::error_code error;
        const std::string program = std::filesystem::weakly_canonical(command.front(), error).string();
        return !error && program.rfind(package + "/", 0) == 0;
    });
}

// How the game of a command is started that a script reaches in the way given.
GameStart Through(GameStart outer, GameStart inner)
{
    if (outer == GameStart::Beside || inner == GameStart::Beside) return GameStart::Beside;
    return outer == GameStart::OwnExec || inner == GameStart::OwnExec ? GameStart::OwnExec : GameStart::Exec;
}

bool CdPathSet()
{
    const char* value = std::getenv("CDPATH");
    return value != nullptr && *value != '\0';
}

// A script the system starts by the path, in the start folder (empty where that is not known).
LauncherScript ReadScript(const std::string& path, SearchPath search, const std::string& start, int depth)
{
    std::string text;
    std::error_code error;
    if (!platform::ReadRegularFile(path, LargestScript, text, error)) {
        // Past the limit only its "#!" line is read, to tell a script that is too large from a program.
        if (error != std::errc::file_too_large || !platform::ReadRegularFileStart(path, LongestFirstLine, text) ||
            text.rfind("#!", 0) != 0)
            return {};
        LauncherScript script;
        script.isScript = script.tooLarge = true;
        script.files.push_back(platform::FileIdentityOf(path));
        std::vector<std::string> interpreter = InterpreterCommand(text, path);
        if (!interpreter.empty()) script.commands.push_back(std::move(interpreter));
        return script;
    }
    if (text.rfind("#!", 0) != 0) return {};
    std::vector<std::string> interpreter = InterpreterCommand(text, path);
    const Language language = LanguageOf(interpreter);
    const std::string package = std::filesystem::canonical(path, error).parent_path().string();
    // A library the script sources from its own package is read as part of it.
    const SourcedFile sourced = [&](const ScriptFolder& file) -> std::optional<std::string> {
        const std::filesystem::path named = TextPathOf(file, path, start);
        std::error_code missing;
        const std::string real = named.empty() ? std::string() : std::filesystem::canonical(named, missing).string();
        std::string library;
        if (package.empty() || missing || real.rfind(package + "/", 0) != 0 ||
            !platform::ReadRegularFile(real, LargestScript, library))
            return std::nullopt;
        return library;
    };
    // Another language's words are no commands, whatever programs share their names.
    const ScriptEnd end = language == Language::Other
                              ? ScriptEnd{}
                              : ReadScriptEnd(text, language == Language::Bash, CdPathSet(), sourced);
    search.known = search.known && !end.searchPathChanged;
    bool tooLarge = end.tooLarge;

    // Each command as its game, or none where it names none; a program outside the package
    // that only some runs exec leaves the game's process known only where the script started it.
    std::vector<LauncherScript> games;
    bool others = false;
    for (const ScriptCommand& command : end.commands) {
        std::vector<std::string> words = command.command;
        if (command.program) {
            words.front() = TextPathOf(*command.program, path, start).string();
            // Split or globbed, the word may name another program or several words.
            if (command.program->unquoted && words.front().find_first_of(" \t\n*?[\\") != std::string::npos)
                words.front().clear();
        }
        LauncherScript game = GameOf(words, search, FolderOf(command.folder, path, start), depth);
        if (!command.everyRun && (!game.gameKnown || !InPackage(game, package))) {
            // A program run and waited for on some runs leaves the script going on.
            others = others || command.exec;
            continue;
        }
        if (!game.gameKnown) {
            tooLarge = tooLarge || game.tooLarge;
            games.clear();
            break;
        }
        // An exec in a function picked at run time: only where the script became it.
        const GameStart how =
            command.exec ? (command.offered ? GameStart::OwnExec : GameStart::Exec) : GameStart::Beside;
        for (GameStart& start : game.starts) start = Through(how, start);
        games.push_back(std::move(game));
    }

    LauncherScript script;
    script.isScript = true;
    script.tooLarge = tooLarge;
    script.startsBeside = end.startsBeside;
    script.files.push_back(platform::FileIdentityOf(path));
    for (LauncherScript& game : games) {
        for (size_t i = 0; i < game.commands.size(); ++i) {
            script.commands.push_back(std::move(game.commands[i]));
            script.starts.push_back(others ? Through(GameStart::OwnExec, game.starts[i]) : game.starts[i]);
        }
        script.files.insert(script.files.end(), game.files.begin(), game.files.end());
        script.startsBeside = script.startsBeside || game.startsBeside;
        if (script.workingFolder.empty()) script.workingFolder = game.workingFolder;
        script.gameKnown = true;
    }
    if (script.commands.empty() && !interpreter.empty()) script.commands.push_back(std::move(interpreter));
    return script;
}

}  // namespace

bool InWordList(std::string_view list, std::string_view word)
{
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find(' ', start), list.size());
        if (list.substr(start, end - start) == word) return true;
        start = end + 1;
    }
    return false;
}

ScriptEnd ReadScriptEnd(std::string_view text, bool bash, bool cdPathSet, const SourcedFile& sourced)
{
    ScriptEnd end;
    end.tooLarge = text.size() > LargestScript;
    if (end.tooLarge) return end;
    ShellWords split = SplitShellWords(text, bash);
    if (!split.complete) return end;
    const size_t count = split.words.size();
    ScriptWalk walk(std::move(split.words), bash, cdPathSet, sourced);
    walk.Walk(0, count, 0);
    end.commands = walk.Result();
    end.searchPathChanged = walk.SearchPathChanged();
    end.tooLarge = walk.TooLarge();
    end.startsBeside = walk.StartsBeside();
    return end;
}

LauncherScript ReadLauncherScript(const std::string& path)
{
    return ReadLauncherScript(path, platform::ProgramSearchPath());
}

LauncherScript ReadLauncherScript(const std::string& path, const std::string& searchPath)
{
    return ReadScript(path, SearchPath{searchPath, true}, "", 0);
}
