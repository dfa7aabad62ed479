#pragma once

#include <string>
#include <string_view>

namespace platform {

// The running system as the log's first line names it: the kernel's name and version as three
// numbers, then the distribution's name when the system gives one, as in
// "Linux 6.1.0, Debian GNU/Linux 12 (bookworm)".
std::string SystemVersionText();

// The same text made of uname's system name and release and the text of an os-release file
// (empty when there is none).
std::string SystemVersionTextFrom(std::string_view name, std::string_view release, std::string_view osRelease);

// The kernel's version alone as three numbers ("6.1.0"), safe in an address as it is.
std::string SystemVersionNumbers();

}  // namespace platform
