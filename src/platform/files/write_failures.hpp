#pragma once

// Why a file could not be written, in words for a sentence to the user.

#include <string>
#include <system_error>

#include "platform/files/held_folder.hpp"

namespace platform {

// The cause of the error of a write of the name in the folder, such as "the file is marked
// immutable", "the disk is full" or "the folder is read-only"; the file and the folder are looked
// at where the error alone does not tell (an immutable file refuses as a denied one does).
std::string WhyNotWritten(const HeldFolder& folder, const std::string& name, const std::error_code& error);

}  // namespace platform
