/*
 * Reads the command line into a SetupOptions and writes the usage text, both from the same two
 * tables, so a row added there is understood and, if it has a help text, explained.
 * ParseSetupOptions tries an argument first as a switch and then as an option with a value; what
 * neither knows becomes the error, and reading goes on. The two download addresses do not travel
 * in the SetupOptions but in globals, so an address from one parse stays for the next unless it is
 * given again.
 */
#include "setup/setup_options.hpp"

#include <string_view>

#include "setup/setup_text.hpp"
#include "platform/escaped_text.hpp"

namespace setup {

std::string EffectListAddress;
std::string PresetListAddress;

namespace {

// Each option is one row: how it is read and how the usage text explains it. A line feed in an
// explanation goes on in the explanations' column.
struct SwitchOption {
    std::string_view name;
    bool SetupOptions::*field;
    const char* help;
};

// -h shares the field of --help and has a null help, which keeps it out of the usage text.
constexpr SwitchOption kSwitches[] = {
    {"--silent", &SetupOptions::silent, "Runs without a window."},
    {"--uninstall", &SetupOptions::uninstall, "Uninstalls instead of installing."},
    {"--delete-user-files", &SetupOptions::deleteUserFiles,
     "With --uninstall: also deletes your presets, settings, game list and\nadd-ons."},
    {"--portable", &SetupOptions::portable,
     "Installs without entries in the applications menu, the uninstall\nrecord and Setup's copy of itself."},
    {"--launch", &SetupOptions::launch, "Starts Corvanta when a silent install ends, even after a failure."},
    {"--help", &SetupOptions::help, "Prints this text (also -h)."},
    {"-h", &SetupOptions::help, nullptr},
};

// A row sets either field or address. ReadValue looks at field first and follows address when
// field is null, so a row with neither would make it dereference null.
struct ValueOption {
    std::string_view name;
    const char* value;                 // what the usage text calls it
    std::string SetupOptions::*field;  // null: one of the two download addresses
    std::string* address;
    const char* help;
};

const ValueOption kValues[] = {
    {"--dir", "FOLDER", &SetupOptions::dir, nullptr,
     "The installation folder: by default the installed one, else\n~/.local/share/Programs/Corvanta."},
    {"--components", "host,effects", &SetupOptions::components, nullptr,
     "What a silent install installs: host is Corvanta itself, always\ninstalled; effects are the effect packages "
     "and presets (the default)."},
    {"--log", "FILE", &SetupOptions::log, nullptr,
     "Writes the setup log there instead of\n~/.local/state/Corvanta/Corvanta-Setup.log."},
    {"--effects-url", "ADDRESS", nullptr, &EffectListAddress,
     "The list of effect packages to download from: an http:// or https://\naddress, file:/// and a path, or a full "
     "path."},
    {"--presets-url", "ADDRESS", nullptr, &PresetListAddress,
     "The folder of the presets to download, in the same forms."},
};

bool ReadSwitch(const std::string& argument, SetupOptions& options)
{
    for (const SwitchOption& option : kSwitches) {
        if (argument != option.name) continue;
        options.*option.field = true;
        return true;
    }
    return false;
}

// True means that the name was known, even if its value was missing: TakeOptionValue has then set
// the error, and the caller must not replace it with an unknown option.
bool ReadValue(const std::vector<std::string>& arguments, size_t& index, SetupOptions& options)
{
    for (const ValueOption& option : kValues) {
        if (arguments[index] != option.name) continue;
        std::string& target = option.field != nullptr ? options.*option.field : *option.address;
        TakeOptionValue(arguments, index, target, options.error);
        return true;
    }
    return false;
}

constexpr size_t kExplanationColumn = 32;

// One option of the usage text: its name in the first column, its explanation in the second.
std::string UsageRow(const std::string& option, const std::string& help)
{
    std::string row = "  " + option;
    // Names are padded to column 32, and a longer one still gets one space after it. "
    // --components host,effects" is 27 characters, so 5 spaces follow; an empty option gives 32
    // spaces, which sets a sentence under a command line.
    row.resize(kExplanationColumn > row.size() + 1 ? kExplanationColumn : row.size() + 1, ' ');
    for (char c : help) row += c == '\n' ? "\n" + std::string(kExplanationColumn, ' ') : std::string(1, c);
    return row + "\n";
}

}  // namespace

void TakeOptionValue(const std::vector<std::string>& arguments, size_t& index, std::string& target, std::string& error)
{
    // With "--log" as the last argument the target keeps its old value and the index stays, so the
    // caller's loop ends after it.
    if (index + 1 >= arguments.size()) {
        error = arguments[index] + " needs a value.";
        return;
    }
    target = arguments[++index];
}

SetupOptions ParseSetupOptions(const std::vector<std::string>& arguments)
{
    SetupOptions options;
    for (size_t index = 0; index < arguments.size(); ++index) {
        // A value must be skipped here, or it would be read as an option: for "--dir /a --silent"
        // ReadValue moves the index from 0 to 1 and the loop steps on to 2.
        if (ReadSwitch(arguments[index], options) || ReadValue(arguments, index, options)) continue;
        options.error = "Unknown option: " + platform::EscapedText(arguments[index]);
    }
    return options;
}

std::string SetupUsageText()
{
    std::string text =
        std::string("Corvanta Setup ") + kSetupVersion +
        "\n\n"
        "  corvanta-setup [--dir FOLDER] [--uninstall]\n" +
        UsageRow("", "Opens the setup window, to install, update or uninstall Corvanta.") +
        "  corvanta-setup --silent [--dir FOLDER] [--components host,effects] [--portable] [--launch]\n" +
        UsageRow("", "Installs or updates Corvanta without a window.") +
        "  corvanta-setup --silent --uninstall [--dir FOLDER] [--delete-user-files]\n" +
        UsageRow("", "Uninstalls Corvanta without a window.") + "\nOptions:\n";
    for (const SwitchOption& option : kSwitches)
        if (option.help != nullptr) text += UsageRow(std::string(option.name), option.help);
    for (const ValueOption& option : kValues)
        text += UsageRow(std::string(option.name) + " " + option.value, option.help);
    return text +
           "\nExit codes of a silent run: 0 done; 2 installed, but without some of the effect packages or\n"
           "presets; 1 failed. A silent run that did not do everything says why on its error output.\n";
}

}  // namespace setup
