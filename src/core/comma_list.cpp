/*
 * Copies the non-empty pieces between commas in one pass over the text.
 */
#include "core/comma_list.hpp"

std::vector<std::string> SplitCommaList(std::string_view text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        // The last piece ends with the text, which then puts start past the size and stops the
        // loop.
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}
