#include "setup/setup_options.hpp"

#include <string_view>

namespace setup {

std::string EffectListAddress;
std::string PresetListAddress;

namespace {

struct SwitchOption {
    std::string_view name;
    bool SetupOptions::*field;
};

constexpr SwitchOption kSwitches[] = {
    {"--silent", &SetupOptions::silent},
    {"--uninstall", &SetupOptions::uninstall},
    {"--delete-user-files", &SetupOptions::deleteUserFiles},
    {"--portable", &SetupOptions::portable},
    {"--launch", &SetupOptions::launch},
};

struct ValueOption {
    std::string_view name;
    std::string SetupOptions::*field;  // null: one of the two download addresses
    std::string* address;
};

const ValueOption kValues[] = {
    {"--dir", &SetupOptions::dir, nullptr},         {"--components", &SetupOptions::components, nullptr},
    {"--log", &SetupOptions::log, nullptr},         {"--effects-url", nullptr, &EffectListAddress},
    {"--presets-url", nullptr, &PresetListAddress},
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

}  // namespace

void TakeOptionValue(const std::vector<std::string>& arguments, size_t& index, std::string& target, std::string& error)
{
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
        if (ReadSwitch(arguments[index], options) || ReadValue(arguments, index, options)) continue;
        options.error = "Unknown option: " + arguments[index];
    }
    return options;
}

}  // namespace setup
