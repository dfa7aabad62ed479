#pragma once

#include "online/online_settings.hpp"
#include "online/update_state.hpp"

// Asks once, on a detached thread, whether a newer version exists, and publishes what it finds
// in the state. Never throws: a thread that cannot start is logged.
void StartUpdateCheck(UpdateState& state, const OnlineSettings& settings);
void StartUpdateCheck();

// The check itself: the update channel at its primary and then its fallback address, then the
// code host's release list. Throws only when the release list cannot be fetched.
void CheckForUpdate(UpdateState& state, const OnlineSettings& settings);
