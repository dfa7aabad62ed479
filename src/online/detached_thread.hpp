#pragma once

#include <functional>

// Runs the body on a new detached thread that has its own signal stack for its whole life.
// Throws std::system_error when no thread can be started.
void StartDetachedThread(std::function<void()> body);
