/*
 * Turns an error code and description from GLFW into one line of text. The code and the start of
 * the description pick a sentence from a constant table, and GLFW's own code and words are
 * appended to it. Nothing is kept between calls, so the result depends on the arguments alone.
 */
#include "app/glfw_errors.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstring>

namespace {

// A request that GLFW refuses as invalid is a fault of Corvanta's, not of the desktop.
constexpr const char* kOurFault =
    "Corvanta asked the window system for something it could not do, which is a fault of Corvanta's; the request "
    "was ignored.";

struct GlfwErrorSentence {
    int code;
    // Matched as a prefix, so it must hold only the fixed beginning of GLFW's text, without a
    // final period.
    const char* start;  // of GLFW's text; null for any text of the code
    const char* sentence;
};

// The first row whose code and start match says it; rows with a start come before the row of
// their code.
constexpr GlfwErrorSentence kSentences[] = {
    {GLFW_PLATFORM_ERROR, "X11: Failed to open display",
     "Corvanta cannot reach the X display that DISPLAY names, so it cannot open its windows."},
    {GLFW_PLATFORM_ERROR, "X11: The DISPLAY environment variable is missing",
     "DISPLAY is not set, so Corvanta cannot open its windows."},
    {GLFW_PLATFORM_ERROR, "X11: Failed to create input context",
     "Corvanta's windows cannot use the desktop's input method, so text composed with it does not reach their "
     "fields; plain typing still does."},
    {GLFW_PLATFORM_ERROR, nullptr,
     "The window system refused a request of Corvanta's, so that part of its windows may not work as it should."},
    {GLFW_API_UNAVAILABLE, nullptr, "The system offers no Vulkan for windows, so Corvanta cannot draw its windows."},
    {GLFW_VERSION_UNAVAILABLE, nullptr,
     "The system's graphics interface is too old for Corvanta's windows, so it cannot draw them."},
    {GLFW_OUT_OF_MEMORY, nullptr, "The window system ran out of memory, so a window of Corvanta's may not update."},
    {GLFW_FORMAT_UNAVAILABLE, nullptr,
     "The clipboard holds nothing that Corvanta can paste as text, so pasting did nothing."},
    {GLFW_NOT_INITIALIZED, nullptr, kOurFault},
    {GLFW_NO_CURRENT_CONTEXT, nullptr, kOurFault},
    {GLFW_INVALID_ENUM, nullptr, kOurFault},
    {GLFW_INVALID_VALUE, nullptr, kOurFault},
    {GLFW_NO_WINDOW_CONTEXT, nullptr, kOurFault},
};

const char* SentenceFor(int code, const char* description)
{
    // Order decides here: the GLFW_PLATFORM_ERROR row with a null start would hide the three X11
    // rows if it stood above them.
    for (const GlfwErrorSentence& row : kSentences) {
        if (row.code != code) continue;
        // Comparing only the length of start lets text that follows, such as a display name, still
        // match. The null test must come first, as strlen cannot take null.
        if (row.start == nullptr || std::strncmp(description, row.start, std::strlen(row.start)) == 0)
            return row.sentence;
    }
    // Reached by a code that has no row.
    return "The window system reported a problem with Corvanta's windows, which may not work as they should.";
}

}  // namespace

std::string GlfwErrorText(int code, const char* description)
{
    // A null description becomes empty text, since std::string cannot be built from null. Trailing
    // spaces and periods go, so the period added below is not doubled.
    std::string text = description != nullptr ? description : "";
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    // For code 65544 and "X11: Failed to open display :0" this gives "GLFW error 65544: X11:
    // Failed to open display :0."; with empty text, "GLFW error 65544."
    const std::string glfw = "GLFW error " + std::to_string(code) + (text.empty() ? "" : ": " + text) + ".";
    return std::string(SentenceFor(code, text.c_str())) + " " + glfw;
}
