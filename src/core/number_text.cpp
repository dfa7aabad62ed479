/*
 * Reads numbers from the start of a text and writes them with fixed decimals, independent of the
 * locale. Both readers skip white space and handle the sign themselves; text after the number is
 * ignored, and LeadingNumber can report where it stopped.
 */
#include "core/number_text.hpp"

#include <charconv>
#include <climits>
#include <limits>

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t SkipWhiteSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    return i;
}

// A number too large or too small for a double: its exponent's sign tells which.
double OutOfRangeValue(std::string_view number)
{
    const std::size_t exponent = number.find_first_of("eE");
    // "1e-400" gives 0 and "1e400" gives infinity.
    const bool tiny = exponent != std::string_view::npos && exponent + 1 < number.size() && number[exponent + 1] == '-';
    return tiny ? 0.0 : std::numeric_limits<double>::infinity();
}

}  // namespace

double LeadingNumber(std::string_view text, std::size_t* consumed)
{
    if (consumed != nullptr) *consumed = 0;
    std::size_t start = SkipWhiteSpace(text);
    bool negative = false;
    // std::from_chars takes a minus but no plus, so both signs are read here.
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        negative = text[start] == '-';
        ++start;
    }
    // Without this check "+-5" would pass, since std::from_chars would read the second sign.
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) return 0.0;
    double value = 0.0;
    const char* first = text.data() + start;
    const std::from_chars_result result =
        std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0.0;
    if (result.ec == std::errc::result_out_of_range) {
        value = OutOfRangeValue(std::string_view(first, static_cast<std::size_t>(result.ptr - first)));
    }
    // Counted from the start of the text, not from the digits: " -2.5x" gives 5.
    if (consumed != nullptr) *consumed = static_cast<std::size_t>(result.ptr - text.data());
    return negative ? -value : value;
}

int LeadingInteger(std::string_view text)
{
    std::size_t i = SkipWhiteSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Held at 2147483648 after each digit, so long input cannot overflow. That is one above
        // INT_MAX, which lets the negated value reach INT_MIN exactly; a positive one is lowered
        // to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

std::string FixedText(double value, int decimals)
{
    // The largest double has 309 digits before the point; with sign and point, 201 decimals still
    // fit.
    char buffer[512];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}
