#pragma once

// Shell text split as the POSIX shell reads a script: quotes and backslashes, substitutions,
// comments, continued lines and here-documents, so that what a reader of scripts takes for a
// command is one that the shell runs.

#include <string>
#include <string_view>
#include <vector>

struct ShellWord {
    enum class Kind { Word, Operator, Redirection };
    Kind kind = Kind::Word;
    std::string text;   // a word as the program gets it, quotes and escapes taken off
    std::string raw;    // as written
    bool plain = true;  // nothing that the shell expands: text is exactly what the program gets
};

struct ShellWords {
    std::vector<ShellWord> words;
    // False when the text ends inside a quote or a substitution, or a here-document has no
    // delimiter: the shell refuses the command there, and the words stop before it.
    bool complete = true;
};

// Operators: ";", "&", "|", "&&", "||", ";;", "(", ")" and the line end "\n". A redirection
// ("<", ">>", "2>&", "<<-" ...) holds its descriptor number; its target is the next word. The
// bodies of here-documents are left out. For bash, "&>" and "&>>" redirect and "|&" pipes.
ShellWords SplitShellWords(std::string_view text, bool bash);
