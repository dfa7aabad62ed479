#pragma once

// The setup program's command line.

#include <string>
#include <vector>

namespace setup {

struct SetupOptions {
    bool silent = false;
    bool uninstall = false;
    bool deleteUserFiles = false;
    bool portable = false;
    bool launch = false;
    bool help = false;       // --help or -h: print the usage text, and nothing else
    std::string dir;         // the folder as typed
    std::string components;  // comma-separated
    std::string log;
    std::string error;  // the last fault of the command line; empty when none
};

// The addresses of "--effects-url" and "--presets-url", handed on to the effects download in
// either run; empty when not given.
extern std::string EffectListAddress;
extern std::string PresetListAddress;

// Reads the arguments (without the program's name). Option names are matched exactly; a value
// option takes the next argument whatever it is. Reading goes on after a fault, and the last
// fault found is the one kept.
SetupOptions ParseSetupOptions(const std::vector<std::string>& arguments);
// What the options do and the exit codes, for --help.
std::string SetupUsageText();
// Stores the argument after the value option at index into the target and moves past it, or
// records "<name> needs a value." when none follows.
void TakeOptionValue(const std::vector<std::string>& arguments, size_t& index, std::string& target, std::string& error);

}  // namespace setup
