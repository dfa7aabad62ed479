#pragma once

#include <filesystem>
#include <string_view>

#include "platform/files/held_folder.hpp"

// Names, once in a run, one of the program's own files that it leaves out because another user
// could have changed it, with a warning on the messages: "<file> can be changed by other users,
// so Corvanta leaves it out" and what follows from that, such as " and writes it anew", then the
// way to mend it where the user can. Safe from any thread.
void WarnOfOwnFileLeftOut(const platform::FolderProblem& problem, std::string_view consequence);

// Names, once in a run, a file that the program does not write because the judgement refused its
// folder or where the user's link at its name leads: "Corvanta does not write <file>: <problem>.",
// then the way to mend it where the user can. A file written again and again (a cache, the
// settings) is named so once, not at every try. Safe from any thread.
void WarnOfOwnFileNotWritten(const std::filesystem::path& file, const platform::FolderProblem& problem);
