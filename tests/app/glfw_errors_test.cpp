/*
 * Checks the full text that GlfwErrorText makes from an error code and GLFW's description, one
 * table row per case, so any change of wording or punctuation there must be made here too.
 */
#include "app/glfw_errors.hpp"

#include <gtest/gtest.h>

namespace {

TEST(GlfwErrors, CorvantasSentenceComesFirstAndGlfwsTextAfterIt)
{
    struct Case {
        int code;
        // May be null, as in the last row: the text then ends at "error 70000." with no colon
        // after the number.
        const char* description;
        // Ends in exactly one full stop: one is added after "string", none after "icon.", and the
        // space left by an empty DISPLAY goes first.
        std::string line;
    };
    // Four rows share 65544 but expect three different openings, so the description decides there
    // as well as the code.
    const Case cases[] = {
        {65544, "X11: Failed to open display :55",
         "Corvanta cannot reach the X display that DISPLAY names, so it cannot open its windows. GLFW error 65544: "
         "X11: Failed to open display :55."},
        // GLFW leaves a space where DISPLAY is empty.
        {65544, "X11: Failed to open display ",
         "Corvanta cannot reach the X display that DISPLAY names, so it cannot open its windows. GLFW error 65544: "
         "X11: Failed to open display."},
        {65544, "X11: Failed to create input context",
         "Corvanta's windows cannot use the desktop's input method, so text composed with it does not reach their "
         "fields; plain typing still does. GLFW error 65544: X11: Failed to create input context."},
        {65544, "X11: Failed to set the window's icon.",
         "The window system refused a request of Corvanta's, so that part of its windows may not work as it should. "
         "GLFW error 65544: X11: Failed to set the window's icon."},
        {65545, "X11: Failed to convert selection to string",
         "The clipboard holds nothing that Corvanta can paste as text, so pasting did nothing. GLFW error 65545: X11: "
         "Failed to convert selection to string."},
        {65539, "Invalid window attribute 0x00020099",
         "Corvanta asked the window system for something it could not do, which is a fault of Corvanta's; the "
         "request was ignored. GLFW error 65539: Invalid window attribute 0x00020099."},
        {70000, nullptr,
         "The window system reported a problem with Corvanta's windows, which may not work as they should. GLFW "
         "error 70000."},
    };
    // EXPECT_EQ lets the later rows run after a mismatch.
    for (const Case& c : cases) EXPECT_EQ(GlfwErrorText(c.code, c.description), c.line) << c.code;
}

}  // namespace
