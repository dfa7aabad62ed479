/*
 * Parses, orders and prints versions of the form 1.2.3 or 1.2.3-beta.4. A beta number of 0 stands
 * for a final release, so the parser refuses it as input, the printer leaves it out and the
 * comparison ranks it above the betas. ReadNumber advances the caller's position, and ParseVersion
 * accepts a text only when that position reaches its end.
 */
#include "online/program_version.hpp"

#include "core/version.hpp"

#include <climits>
#include <tuple>

namespace {

constexpr size_t kMaxDigits = 9;
constexpr std::string_view kBetaInfix = "-beta.";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads 1 to 9 digits at pos; nothing when there are none or more than nine.
std::optional<int32_t> ReadNumber(std::string_view text, size_t& pos)
{
    size_t start = pos;
    int32_t value = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        // Nine digits are at most 999999999, which fits an int32_t; a tenth is refused before it
        // could overflow.
        if (pos - start == kMaxDigits) return std::nullopt;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos == start) return std::nullopt;
    return value;
}

// With 0 mapped to the top, 1.2.0-beta.3 compares 3 with INT32_MAX and so sorts below 1.2.0.
int32_t BetaOrder(int32_t beta)
{
    return beta == 0 ? INT32_MAX : beta;
}

}  // namespace

std::optional<ProgramVersion> ParseVersion(std::string_view text)
{
    ProgramVersion version;
    int32_t* fields[] = {&version.major, &version.minor, &version.patch};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
        std::optional<int32_t> number = ReadNumber(text, pos);
        if (!number) return std::nullopt;
        *fields[i] = *number;
    }
    if (pos == text.size()) return version;
    if (text.substr(pos, kBetaInfix.size()) != kBetaInfix) return std::nullopt;
    pos += kBetaInfix.size();
    std::optional<int32_t> beta = ReadNumber(text, pos);
    if (!beta || *beta == 0 || pos != text.size()) return std::nullopt;
    version.beta = *beta;
    return version;
}

bool VersionLess(const ProgramVersion& a, const ProgramVersion& b)
{
    return std::make_tuple(a.major, a.minor, a.patch, BetaOrder(a.beta)) <
           std::make_tuple(b.major, b.minor, b.patch, BetaOrder(b.beta));
}

std::string VersionText(const ProgramVersion& version)
{
    std::string text =
        std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
    if (version.beta != 0) text += std::string(kBetaInfix) + std::to_string(version.beta);
    return text;
}

ProgramVersion CurrentProgramVersion()
{
    // A version constant that does not parse yields a default-constructed version instead of an
    // error.
    return ParseVersion(CorvantaVersion).value_or(ProgramVersion{});
}
