/*
 * Checks how the kernel's name and release and the text of /etc/os-release become one line, with
 * made-up inputs first and then on the running system.
 */
#include "platform/system_version.hpp"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <fstream>
#include <sstream>

namespace {

TEST(SystemVersion, NamesTheKernelWithThreeNumbersAndTheDistribution)
{
    const struct {
        const char* name;
        const char* release;
        const char* osRelease;
        const char* text;
    } cases[] = {
        {"Linux", "6.1.0-18-amd64", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Linux 6.1.0, Debian GNU/Linux 12 (bookworm)"},
        {"Linux", "6.18.44-fc-v1782", "NAME='Arch Linux'\nID=arch\n", "Linux 6.18.44, Arch Linux"},
        {"Linux", "5.15", "PRETTY_NAME=Plain\\ Name\n", "Linux 5.15.0, Plain Name"},
        {"Linux", "", "", "Linux 0.0.0"},
        {"", "4.x", "PRETTY_NAME_OTHER=x\n", "Linux 4.0.0"},
    };
    // The release is cut to its leading numbers and filled up to three: "4.x" gives 4.0.0. Without
    // PRETTY_NAME the distribution's NAME is used, and an empty kernel name reads as Linux.
    for (const auto& c : cases)
        EXPECT_EQ(platform::SystemVersionTextFrom(c.name, c.release, c.osRelease), c.text) << c.release;
}

TEST(SystemVersion, NamesThisSystem)
{
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    const std::string text = platform::SystemVersionText();
    EXPECT_EQ(text.rfind(std::string(system.sysname) + " ", 0), 0u) << text;
    std::ifstream osRelease("/etc/os-release");
    for (std::string line; std::getline(osRelease, line);) {
        if (line.rfind("PRETTY_NAME=\"", 0) == 0) {
            // The key, the equals sign and the opening quote take 13 characters; the 14 also drops
            // the closing quote.
            EXPECT_NE(text.find(", " + line.substr(13, line.size() - 14)), std::string::npos) << text;
        }
    }
}

}  // namespace
