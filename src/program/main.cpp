// Where the pieces meet: the App draws its windows with the launcher's interface. This file
// stands apart from the libraries it wires, so `app` never includes `launcher`.

#include "app/program_entry.hpp"
#include "launcher/interface/window_interface.hpp"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv, &launcher::ProgramInterface());
}
