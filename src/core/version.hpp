#pragma once

// The program's version text, as --version prints it and the log's banner names it.
// A macro as well, for texts built at compile time (the setup program's version note).
#define CORVANTA_VERSION_TEXT "0.7.1-beta.6"
inline constexpr const char* CorvantaVersion = CORVANTA_VERSION_TEXT;
