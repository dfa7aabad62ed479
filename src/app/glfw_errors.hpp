#pragma once

#include <string>

// The log line for an error that GLFW reports: a sentence that says what failed and what it
// means for the user, then GLFW's own code and text for whoever reads the log.
std::string GlfwErrorText(int code, const char* description);
