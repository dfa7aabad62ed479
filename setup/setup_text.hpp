#pragma once

// The setup program's version and the helpers its sentences are made with.

#include <string>

#include "core/version.hpp"

namespace setup {

// The setup program carries the main program of the same build, so both name one version.
inline constexpr const char* kSetupVersion = CorvantaVersion;

// The system's text for an error number, without a final full stop: callers put it after a
// colon inside their own sentences. "error N" when the system has none.
std::string ErrorText(int code);

}  // namespace setup
