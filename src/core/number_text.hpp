#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Numbers in the program's own files are read and written with a dot as the decimal mark,
// whatever the process locale says.

// The longest leading decimal floating-point number after leading white space (sign, digits,
// point, exponent, infinity and not-a-number forms); 0 when there is none. The count of bytes
// read, white space included, goes to consumed (0 when there is no number).
double LeadingNumber(std::string_view text, std::size_t* consumed = nullptr);
// The leading decimal integer after leading white space, sign included; 0 when there is none.
// Values beyond int are clamped.
int LeadingInteger(std::string_view text);
// The value with the given count of decimals, as printf's "%.Nf" writes it.
std::string FixedText(double value, int decimals);
