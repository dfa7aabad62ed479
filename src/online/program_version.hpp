#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A program version: major.minor.patch, and the number of the beta before that release (0 for
// the release itself).
struct ProgramVersion {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    int32_t beta = 0;
};

// "1.4.0" or "1.4.0-beta.3", each number 1 to 9 digits, nothing before or after.
std::optional<ProgramVersion> ParseVersion(std::string_view text);
// Betas sort before their release and by their number.
bool VersionLess(const ProgramVersion& a, const ProgramVersion& b);
std::string VersionText(const ProgramVersion& version);
// This build's version; 0.0.0 should its text ever not parse.
ProgramVersion CurrentProgramVersion();
