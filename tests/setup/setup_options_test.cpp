/*
 * Checks how ParseSetupOptions reads the setup's command line and that the usage text covers its
 * options. Most results come back in a SetupOptions, with a fault as a sentence in its error
 * field, but the two list addresses go to variables of the setup namespace, which outlive the
 * call.
 */
#include "setup/setup_options.hpp"

#include <gtest/gtest.h>

namespace {

using setup::ParseSetupOptions;
using setup::SetupOptions;

// One command line and what must come of it; the fields not named here, such as log or portable,
// are left to the last test.
struct OptionCase {
    std::vector<std::string> arguments;
    std::string error;
    bool silent = false;
    std::string dir;
    std::string components;
};

TEST(SetupOptions, ReadsTheCommandLineAsATable)
{
    // Options are matched by exact case, and what was read before a fault stays: "--silent --dir"
    // reports the missing value with silent still true. The components are kept as typed, empty
    // parts included, as splitting them is not the parser's work.
    const OptionCase cases[] = {
        {{}, "", false, "", ""},
        {{"--silent", "--components", "host", "--dir", "/opt/Corvanta"}, "", true, "/opt/Corvanta", "host"},
        {{"--Silent"}, "Unknown option: --Silent", false, "", ""},
        {{"--silent", "--dir"}, "--dir needs a value.", true, "", ""},
        {{"--dir"}, "--dir needs a value.", false, "", ""},
        // A value option takes the next argument whatever it is.
        {{"--dir", "--silent"}, "", false, "--silent", ""},
        {{"--components", "HOST,Effects", "--silent"}, "", true, "", "HOST,Effects"},
        {{"--components", "host,,effects,"}, "", false, "", "host,,effects,"},
        {{"--components", "all"}, "", false, "", "all"},
        // Reading goes on after a fault, and the last fault is the one kept.
        {{"-x", "--silent", "--bogus"}, "Unknown option: --bogus", true, "", ""},
        {{"--bogus", "--log"}, "--log needs a value.", false, "", ""},
        // An unknown argument is shown as one name.
        {{"--b\\n\n\xe2\x80\xae"}, "Unknown option: --b\\\\n\\n\\u202e", false, "", ""},
    };
    for (const OptionCase& c : cases) {
        const SetupOptions options = ParseSetupOptions(c.arguments);
        // Joined only to show in a failure which command line it was.
        std::string line;
        for (const std::string& argument : c.arguments) line += argument + " ";
        EXPECT_EQ(options.error, c.error) << line;
        EXPECT_EQ(options.silent, c.silent) << line;
        EXPECT_EQ(options.dir, c.dir) << line;
        EXPECT_EQ(options.components, c.components) << line;
    }
}

// Every option the parser reads is explained in the usage text, and only those.
TEST(SetupOptions, TheUsageTextExplainsEveryOption)
{
    const std::string usage = setup::SetupUsageText();
    for (const char* option : {"--silent", "--uninstall", "--delete-user-files", "--portable", "--launch", "--help",
                               "--dir FOLDER", "--components host,effects", "--log FILE", "--effects-url ADDRESS",
                               "--presets-url ADDRESS"}) {
        const std::string text = option;
        const size_t space = text.find(' ');
        // A word after the space means that the option takes a value: "--dir FOLDER" is parsed as
        // "--dir" and "value", while "--silent" goes in alone.
        const std::vector<std::string> arguments =
            space == std::string::npos ? std::vector<std::string>{text} : std::vector<std::string>{text.substr(0, space), "value"};
        EXPECT_TRUE(ParseSetupOptions(arguments).error.empty()) << option;
        // The usage text must start a line with two spaces and the option, its placeholder
        // included; the space after it keeps a longer name from matching.
        EXPECT_NE(usage.find("\n  " + std::string(option) + " "), std::string::npos) << option << "\n" << usage;
    }
    for (const char* option : {"--help", "-h"}) EXPECT_TRUE(ParseSetupOptions({option}).help) << option;
    EXPECT_FALSE(ParseSetupOptions({"--silent"}).help);
}

TEST(SetupOptions, SwitchesAndAddressesLandWhereTheyBelong)
{
    const SetupOptions options =
        ParseSetupOptions({"--uninstall", "--delete-user-files", "--portable", "--launch", "--log", "setup.log",
                           "--effects-url", "https://example.org/list.ini", "--presets-url", "/srv/presets"});
    EXPECT_TRUE(options.error.empty());
    EXPECT_TRUE(options.uninstall && options.deleteUserFiles && options.portable && options.launch);
    // None of the other switches may turn silent on by itself.
    EXPECT_FALSE(options.silent);
    EXPECT_EQ(options.log, "setup.log");
    EXPECT_EQ(setup::EffectListAddress, "https://example.org/list.ini");
    EXPECT_EQ(setup::PresetListAddress, "/srv/presets");
    // Emptied so that tests run later in the same process do not find these addresses set.
    setup::EffectListAddress.clear();
    setup::PresetListAddress.clear();
}

}  // namespace
