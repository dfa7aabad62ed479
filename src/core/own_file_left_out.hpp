#pragma once

#include <string_view>

#include "platform/files/held_folder.hpp"

// Names, once in a run, one of the program's own files that it leaves out because another user
// could have changed it, with a warning on the messages: "<file> can be changed by other users,
// so Corvanta leaves it out" and what follows from that, such as " and writes it anew", then the
// way to mend it where the user can. Safe from any thread.
void WarnOfOwnFileLeftOut(const platform::FolderProblem& problem, std::string_view consequence);
