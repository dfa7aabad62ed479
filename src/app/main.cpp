/*
 * Hands the command line and the launcher's window interface to RunProgram.
 */
#include "app/program_entry.hpp"
#include "launcher/window_interface.hpp"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv, &launcher::ProgramInterface());
}
