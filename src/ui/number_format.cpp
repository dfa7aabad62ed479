/*
 * Prints a number with a format it has first checked to take exactly that one argument, and falls
 * back to a fixed format when the check fails.
 */
#include "ui/number_format.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace ui {

bool IsNumberFormat(const std::string& format, bool integer)
{
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        }
        // Length modifiers and * stop here too, so "%ld" and "%*d" are refused: either would make
        // printf read something other than the one argument passed.
        if (i >= format.size() || !std::strchr(integer ? "di" : "fFeEgG", format[i])) return false;
        ++conversions;
    }
    // For a float, "%.1f%%" counts one and passes; "%f %f" counts two and plain text none, so both
    // fail.
    return conversions == 1;
}

std::string FormatNumber(const std::string& format, float value, bool integer)
{
    const bool usable = IsNumberFormat(format, integer);
    const char* chosen = usable ? format.c_str() : integer ? "%d" : "%.3f";
    char text[64];
    // The format was checked above to take exactly this one argument.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (integer) {
        std::snprintf(text, sizeof text, chosen, static_cast<int>(std::lround(value)));
    } else {
        std::snprintf(text, sizeof text, chosen, static_cast<double>(value));
    }
#pragma GCC diagnostic pop
    return text;
}

}  // namespace ui
