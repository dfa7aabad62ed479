#include "app/shell_words.hpp"

#include <algorithm>
#include <iterator>

namespace {

constexpr size_t None = std::string_view::npos;
// Substitutions within substitutions; deeper text is refused rather than read on the stack.
constexpr int DeepestNesting = 64;

struct HereDocument {
    std::string delimiter;
    bool tabsStripped = false;
};

bool IsOperatorCharacter(char c)
{
    return c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' || c == ')';
}

class Splitter {
public:
    Splitter(std::string_view text, bool bash, int depth) : text_(text), bash_(bash), depth_(depth) {}

    // Splits from at to the text's end or, inside "$(", to just past its closing ")", which at is
    // left at. False where the shell refuses the text.
    bool Split(size_t& at, bool substitution);

    std::vector<ShellWord> words;

private:
    void Finish();
    void Take(size_t from, size_t to, bool plain);
    void Escaped(size_t& i);
    bool SingleQuoted(size_t& i);
    bool DoubleQuoted(size_t& i);
    bool Expansion(size_t& i);
    bool Redirection(size_t& i);
    bool Operator(size_t& i, bool substitution, bool& closed);
    bool ReadHereDocuments(size_t& i);

    size_t EndOfCommandSubstitution(size_t open, int depth) const;
    size_t EndOfEnclosed(size_t open, char closing, int depth) const;
    size_t EndOfBackquotes(size_t open) const;
    size_t EndOfDollar(size_t dollar, int depth) const;

    std::string_view text_;
    bool bash_;
    int depth_;
    ShellWord word_;
    bool inWord_ = false;
    std::vector<HereDocument> documents_;  // opened on this line; their bodies follow its end
    int delimiterWanted_ = 0;              // after "<<" 1, after "<<-" 2
    int parentheses_ = 0;                  // "(" open inside a substitution
    // Cases, whose patterns end in a ")" that closes no substitution.
    int cases_ = 0;             // open
    int caseHead_ = 0;          // words of the latest before its patterns: its word and "in"
    bool patterns_ = false;     // among the patterns of one, up to their ")"
    bool commandStart_ = true;  // the next word may begin a command, where reserved words count
};

// Reserved words after which a command follows.
constexpr std::string_view BeforeCommands[] = {"if", "then", "else", "elif", "while", "until", "do", "{", "!"};

void Splitter::Finish()
{
    if (!inWord_) return;
    if (delimiterWanted_ != 0) documents_.push_back({word_.text, delimiterWanted_ == 2});
    delimiterWanted_ = 0;
    // Only at a command's start are "case" and "esac" reserved words ("echo case" is none), and
    // "esac" also where a pattern may stand.
    const bool commandStart = commandStart_;
    commandStart_ = commandStart && std::find(std::begin(BeforeCommands), std::end(BeforeCommands), word_.raw) !=
                                        std::end(BeforeCommands);
    if (caseHead_ > 0) {
        patterns_ = --caseHead_ == 0;
    } else if ((patterns_ || commandStart) && word_.raw == "esac" && cases_ > 0) {
        --cases_;
        patterns_ = false;
    } else if (!patterns_ && commandStart && word_.raw == "case") {
        ++cases_;
        caseHead_ = 2;
    }
    words.push_back(std::move(word_));
    word_ = ShellWord();
    inWord_ = false;
}

// Text the shell changes at run time: kept as written, and the word is no longer plain.
void Splitter::Take(size_t from, size_t to, bool plain)
{
    word_.text += text_.substr(from, to - from);
    word_.raw += text_.substr(from, to - from);
    word_.plain = word_.plain && plain;
    inWord_ = true;
}

void Splitter::Escaped(size_t& i)
{
    if (i + 1 < text_.size() && text_[i + 1] == '\n') {
        i += 2;  // a continued line
        return;
    }
    if (i + 1 == text_.size()) {
        Take(i, i + 1, true);
        ++i;
        return;
    }
    word_.text += text_[i + 1];
    word_.raw += text_.substr(i, 2);
    inWord_ = true;
    i += 2;
}

bool Splitter::SingleQuoted(size_t& i)
{
    const size_t end = text_.find('\'', i + 1);
    if (end == None) return false;
    word_.text += text_.substr(i + 1, end - i - 1);
    word_.raw += text_.substr(i, end - i + 1);
    inWord_ = true;
    i = end + 1;
    return true;
}

// Inside double quotes a backslash escapes only "$", "`", '"', "\" and a line end.
bool Splitter::DoubleQuoted(size_t& i)
{
    const size_t open = i;
    inWord_ = true;
    for (size_t j = i + 1; j < text_.size();) {
        const char c = text_[j];
        if (c == '"') {
            word_.raw += text_.substr(open, j + 1 - open);
            i = j + 1;
            return true;
        }
        if (c == '\\' && j + 1 < text_.size() && std::string_view("$`\"\\\n").find(text_[j + 1]) != None) {
            if (text_[j + 1] != '\n') word_.text += text_[j + 1];
            j += 2;
        } else if (c == '$' || c == '`') {
            const size_t end = c == '$' ? EndOfDollar(j, depth_) : EndOfBackquotes(j);
            if (end == None) return false;
            word_.text += text_.substr(j, end - j);
            word_.plain = false;
            j = end;
        } else {
            word_.text += c;
            ++j;
        }
    }
    return false;
}

bool Splitter::Expansion(size_t& i)
{
    const size_t end = text_[i] == '$' ? EndOfDollar(i, depth_) : EndOfBackquotes(i);
    if (end == None) return false;
    Take(i, end, false);
    i = end;
    return true;
}

// "<", ">", ">>", "<&", ">&", "<>", ">|", "<<", "<<-", bash's "<<<", "&>" and "&>>", with the
// descriptor number written right before them.
bool Splitter::Redirection(size_t& i)
{
    std::string number;
    if (inWord_ && !word_.raw.empty() && word_.raw.find_first_not_of("0123456789") == std::string::npos) {
        number = word_.raw;
        word_ = ShellWord();
        inWord_ = false;
    }
    Finish();
    if (delimiterWanted_ != 0) return false;
    static constexpr std::string_view forms[] = {"&>>", "&>", "<<<", "<<-", "<<", "<&",
                                                 "<>",  ">>", ">&",  ">|",  "<",  ">"};
    for (std::string_view form : forms) {
        if (text_.substr(i, form.size()) != form || ((form.front() == '&' || form == "<<<") && !bash_)) continue;
        words.push_back({ShellWord::Kind::Redirection, number + std::string(form), number + std::string(form), true});
        if (form == "<<") delimiterWanted_ = 1;
        if (form == "<<-") delimiterWanted_ = 2;
        i += form.size();
        return true;
    }
    return false;
}

bool Splitter::Operator(size_t& i, bool substitution, bool& closed)
{
    Finish();
    const char c = text_[i];
    std::string op(1, c);
    const char next = i + 1 < text_.size() ? text_[i + 1] : '\0';
    if ((next == c && (c == '&' || c == '|' || c == ';')) || (bash_ && c == '|' && next == '&')) op += next;
    i += op.size();
    commandStart_ = true;
    if (delimiterWanted_ != 0) return false;
    if (patterns_) {
        // "(" may open the patterns and "|" join two; ")" ends them, and a command follows.
        patterns_ = op != ")";
    } else if (op == ";;" && cases_ > 0) {
        patterns_ = true;
    } else if (substitution && op == "(") {
        ++parentheses_;
    } else if (substitution && op == ")") {
        if (parentheses_ == 0) {
            closed = true;
            return true;
        }
        --parentheses_;
    }
    words.push_back({ShellWord::Kind::Operator, op, op, true});
    return op != "\n" || ReadHereDocuments(i);
}

// The bodies of the line's here-documents, one after the other from the start of the next line.
// One that is never closed runs to the text's end.
bool Splitter::ReadHereDocuments(size_t& i)
{
    for (const HereDocument& document : documents_) {
        while (i < text_.size()) {
            const size_t end = std::min(text_.find('\n', i), text_.size());
            std::string_view line = text_.substr(i, end - i);
            if (document.tabsStripped) line.remove_prefix(std::min(line.find_first_not_of('\t'), line.size()));
            i = std::min(end + 1, text_.size());
            if (line == document.delimiter) break;
        }
    }
    documents_.clear();
    return true;
}

bool Splitter::Split(size_t& i, bool substitution)
{
    while (i < text_.size()) {
        const char c = text_[i];
        const char next = i + 1 < text_.size() ? text_[i + 1] : '\0';
        bool done = true;
        if (c == '\\') {
            Escaped(i);
        } else if (c == ' ' || c == '\t') {
            Finish();
            ++i;
        } else if (c == '#' && !inWord_) {
            i = std::min(text_.find('\n', i), text_.size());
        } else if (c == '\'') {
            done = SingleQuoted(i);
        } else if (c == '"') {
            done = DoubleQuoted(i);
        } else if (c == '$' || c == '`') {
            done = Expansion(i);
        } else if (c == '<' || c == '>' || (bash_ && c == '&' && next == '>')) {
            done = Redirection(i);
        } else if (IsOperatorCharacter(c)) {
            bool closed = false;
            done = Operator(i, substitution, closed);
            if (closed) return true;
        } else {
            // Patterns, "~" at a word's start and bash's braces are expanded by the shell.
            Take(i, i + 1, std::string_view("*?[").find(c) == None && !(c == '~' && !inWord_) && !(bash_ && c == '{'));
            ++i;
        }
        if (!done) return false;
    }
    Finish();
    return !substitution && delimiterWanted_ == 0;
}

// Just past the ")" that closes the "$(" whose "(" is at open, read as the shell reads it.
size_t Splitter::EndOfCommandSubstitution(size_t open, int depth) const
{
    if (depth >= DeepestNesting) return None;
    Splitter inner(text_, bash_, depth + 1);
    size_t at = open + 1;
    return inner.Split(at, true) ? at : None;
}

// Just past the closing character of "${...}" (closing "}") or of "..." (closing '"') that opens
// at open; single quotes quote only in the first.
size_t Splitter::EndOfEnclosed(size_t open, char closing, int depth) const
{
    if (depth >= DeepestNesting) return None;
    for (size_t j = open + 1; j < text_.size();) {
        const char c = text_[j];
        size_t end = j + 1;
        if (c == closing) return j + 1;
        if (c == '\\') {
            end = j + 2;
        } else if (c == '\'' && closing == '}') {
            end = text_.find('\'', j + 1);
            end = end == None ? None : end + 1;
        } else if (c == '"') {
            end = EndOfEnclosed(j, '"', depth + 1);
        } else if (c == '$') {
            end = EndOfDollar(j, depth + 1);
        } else if (c == '`') {
            end = EndOfBackquotes(j);
        }
        if (end == None || end > text_.size()) return None;
        j = end;
    }
    return None;
}

size_t Splitter::EndOfBackquotes(size_t open) const
{
    for (size_t j = open + 1; j < text_.size(); ++j) {
        if (text_[j] == '\\') {
            ++j;
        } else if (text_[j] == '`') {
            return j + 1;
        }
    }
    return None;
}

// Past "$(...)", "$((...))" or "${...}"; past the "$" alone before a name or anything else.
size_t Splitter::EndOfDollar(size_t dollar, int depth) const
{
    const char next = dollar + 1 < text_.size() ? text_[dollar + 1] : '\0';
    if (next == '(') return EndOfCommandSubstitution(dollar + 1, depth);
    if (next == '{') return EndOfEnclosed(dollar + 1, '}', depth);
    return dollar + 1;
}

}  // namespace

ShellWords SplitShellWords(std::string_view text, bool bash)
{
    Splitter splitter(text, bash, 0);
    size_t at = 0;
    ShellWords result;
    result.complete = splitter.Split(at, false);
    result.words = std::move(splitter.words);
    return result;
}
