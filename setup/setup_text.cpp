/*
 * Words an errno value through the C++ generic category, trimmed for use inside a sentence.
 */
#include "setup/setup_text.hpp"

#include <system_error>

namespace setup {

std::string ErrorText(int code)
{
    std::string text = std::generic_category().message(code);
    // glibc words an unknown number as "Unknown error N", so 9999 becomes "error 9999".
    if (text.empty() || text.rfind("Unknown error", 0) == 0)
        text = "error " + std::to_string(static_cast<unsigned>(code));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

}  // namespace setup
