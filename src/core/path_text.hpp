#pragma once

#include <string>
#include <string_view>

// Path rules applied to text, so that stored paths in either slash style read the same on every
// platform: both slashes separate elements, and a drive letter with a colon, a network root
// (two separators and a server name) and the device forms "\\?\" and "\\.\" are roots.

// A drive letter, colon and separator, or a network or device root.
bool IsAbsolutePathText(std::string_view text);
// The standard joining rule: an absolute text or one with another root replaces the base, a text
// that begins with a separator keeps only the base's root, anything else is appended with a
// separator. Joined onto a base without a Windows root, a relative text's backslashes become
// slashes.
std::string JoinPathText(std::string_view base, std::string_view text);
// The standard lexically-relative rule, element by element; empty for different roots.
std::string RelativePathText(std::string_view path, std::string_view base);
