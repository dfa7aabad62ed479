#pragma once

// The version text of this build, as --version prints it and the user agent carries it.
inline constexpr const char kProgramVersion[] = "0.7.1-beta.6";
