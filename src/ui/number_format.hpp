#pragma once

// Printing one number with a caller's printf format, safely: the format comes from settings
// of effects and add-ons, and a stray conversion would read arguments that are not there.

#include <string>

namespace ui {

// True when the format holds exactly one conversion, for an int ("d", "i") when integer,
// else for a double ("f", "F", "e", "E", "g", "G"), with flags, width and precision as
// digits only; "%%" may appear anywhere.
bool IsNumberFormat(const std::string& format, bool integer);
// The value printed with the format, or with "%d" or "%.3f" when the format is not one;
// integers rounded half away from zero. At most 63 characters.
std::string FormatNumber(const std::string& format, float value, bool integer);

}  // namespace ui
