#pragma once

// The program's version text, as --version prints it and the log's banner names it.
inline constexpr const char* CorvantaVersion = "0.7.1-beta.6";
