/*
 * Runs one add-on install on its worker thread: the install function gets the cancel flag and a
 * progress callback, an exception becomes the error text, and done is set last, so a thread that
 * sees done can read the error.
 */
#include "launcher/model/addon_install.hpp"

#include <exception>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "platform/crash_handler.hpp"

namespace launcher {

AddonInstall::~AddonInstall()
{
    // The flag goes up before the join, because destroying a std::thread that is still joinable
    // ends the program.
    cancel = true;
    if (thread.joinable()) thread.join();
}

float InstallFraction(size_t files, uint64_t index, uint64_t received, uint64_t total)
{
    const float done = total == 0 ? 0.0f : static_cast<float>(received) / static_cast<float>(total);
    if (files <= 1) return done;
    if (index == 0) return 0.0f;
    // With 5 files, index 3 and half its bytes received, this gives (2 + 0.5) / 4 = 0.625.
    return (static_cast<float>(index - 1) + done) / static_cast<float>(files - 1);
}

void RunAddonInstall(AddonInstall& install)
{
    platform::ThreadSignalStack stack;
    const auto progress = [&install](uint64_t index, uint64_t received, uint64_t total) {
        install.progress = InstallFraction(install.files, index, received, total);
    };
    try {
        install.install(install.cancel, progress);
    } catch (const std::exception& error) {
        install.error = error.what();
    } catch (...) {
        // Nothing says what went wrong, but it did not install.
        install.error = "The install stopped on an unknown error.";
    }
    install.done = true;
    glfwPostEmptyEvent();
}

}  // namespace launcher
