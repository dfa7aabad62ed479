#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the presence shows; no activity is an absent value.
struct PresenceActivity {
    std::string details;     // the attached game window's title
    std::string state;       // the current preset's file name without folder and extension
    std::string executable;  // the game process's executable; may be empty
    int64_t start = 0;       // seconds since 1970 (UTC) at which the attached window last changed
};

inline bool operator==(const PresenceActivity& a, const PresenceActivity& b)
{
    return a.details == b.details && a.state == b.state && a.executable == b.executable && a.start == b.start;
}

// Two absent activities are the same; present ones when all fields are equal.
inline bool SameActivity(const std::optional<PresenceActivity>& a, const std::optional<PresenceActivity>& b)
{
    return a == b;
}
