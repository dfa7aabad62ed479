#include "app/program_entry.hpp"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv);
}
