#pragma once

#include <string>
#include <string_view>

// A name from a list (a preset's file name, a package's) as one path segment of an address:
// every byte but the unreserved letters, digits, "-", ".", "_" and "~" is written as "%" and two
// upper-case hexadecimal digits, so that a space, "#", "?", "%", "/" or a letter outside ASCII in
// the name stays part of the name instead of ending the path or starting a query.
std::string AddressSegment(std::string_view name);
