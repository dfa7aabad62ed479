#pragma once

namespace platform {

// Gives the calling thread the lowest scheduling priority, for background work that must not
// slow the game down. Best effort: a refusal leaves the priority as it was.
void LowerThreadPriority();

}  // namespace platform
