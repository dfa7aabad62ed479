/*
 * Checks how command-line words become options and a console mode, and how an installer's status
 * becomes one line of console text. Parse turns a row's text into the argument list for
 * ParseCommandLine, and the tests compare the returned fields with the row. The installer rows
 * need no parsing: they fill a status by hand and compare the formatted line.
 */
#include "app/command_line.hpp"
#include "app/install_effects_mode.hpp"
#include "effects/effect_installer.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Splits at whitespace and knows no quoting, so an argument holding a space cannot be written
// here. Empty text gives an empty list, and no program name is put in front.
CommandLine Parse(const std::string& text)
{
    std::vector<std::string> arguments;
    std::istringstream words(text);
    for (std::string word; words >> word;)
        arguments.push_back(word);
    return ParseCommandLine(arguments);
}

TEST(CommandLine, ReadsOptionsLeftToRightUntilAConsoleMode)
{
    struct Case {
        std::string line;
        ConsoleMode mode;
        std::optional<std::string> effectsUrl;
    };
    // The first console mode ends the reading: a URL after --install-effects stays unset, one
    // before it is kept. An option takes the next word whatever it looks like, so "--effects-url
    // --install-effects" yields a URL and no mode.
    const Case cases[] = {
        {"", ConsoleMode::None, std::nullopt},
        {"--unknown", ConsoleMode::None, std::nullopt},
        {"--effects-url", ConsoleMode::None, std::nullopt},
        {"-h --version", ConsoleMode::Help, std::nullopt},
        {"--version --help", ConsoleMode::Version, std::nullopt},
        {"--Version", ConsoleMode::None, std::nullopt},
        {"--install-effects --effects-url http://x/l.ini", ConsoleMode::InstallEffects, std::nullopt},
        {"--effects-url http://x/l.ini --install-effects --help", ConsoleMode::InstallEffects, "http://x/l.ini"},
        {"--effects-url --install-effects", ConsoleMode::None, "--install-effects"},
        {"--render a.png b.ini", ConsoleMode::RenderUsage, std::nullopt},
        {"--render a.png b.ini c.png --help", ConsoleMode::Render, std::nullopt},
    };
    for (const Case& c : cases) {
        CommandLine line = Parse(c.line);
        EXPECT_EQ(line.mode, c.mode) << c.line;
        EXPECT_EQ(line.effectsUrl, c.effectsUrl) << c.line;
    }
    CommandLine flags = Parse("--minimized --relaunch --presets-url http://p");
    EXPECT_TRUE(flags.minimized);
    EXPECT_TRUE(flags.relaunch);
    EXPECT_EQ(flags.presetsUrl, "http://p");
}

TEST(CommandLine, ReadsRenderArguments)
{
    CommandLine line = Parse("--render in.png p.ini out.png --gpu-source --mask 0.1,0.2,0.3,0.4 --mask 0,0,1,0.5");
    EXPECT_TRUE(line.render.valid);
    EXPECT_EQ(line.render.input, "in.png");
    EXPECT_EQ(line.render.preset, "p.ini");
    EXPECT_EQ(line.render.output, "out.png");
    EXPECT_TRUE(line.render.gpuSource);
    ASSERT_EQ(line.render.masks.size(), 2u);
    EXPECT_EQ(line.render.masks[0], (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(line.render.masks[1], (std::array<float, 4>{0.0f, 0.0f, 1.0f, 0.5f}));

    // A mask needs four numbers, and a word unknown after the three paths spoils the render, while
    // a lone --unknown above is passed over.
    for (const char* bad : {"--render a b c --mask 1,2,3", "--render a b c --mask", "--render a b c --other",
                            "--render a b c --mask x,1,2,3"})
        EXPECT_FALSE(Parse(bad).render.valid) << bad;
}

TEST(InstallerOutput, FormatsProgressLines)
{
    struct Case {
        float progress;
        std::string message;
        std::string detail;
        std::string line;
    };
    // The percentage is cut, not rounded: 0.456 gives 45 and 0.999 gives 99, so unfinished work
    // does not read as 100%. Padding to three digits keeps the messages aligned, and the dash
    // appears only with a detail.
    const Case cases[] = {
        {0.456f, "Downloading effects", "2 of 5: Pack", " 45%  Downloading effects - 2 of 5: Pack"},
        {0.0f, "Downloading the list of effects", "", "  0%  Downloading the list of effects"},
        {1.0f, "Effects and presets are installed.", "", "100%  Effects and presets are installed."},
        {0.999f, "Downloading presets", "", " 99%  Downloading presets"},
    };
    for (const Case& c : cases) {
        InstallerStatus status;
        status.progress = c.progress;
        status.message = c.message;
        status.detail = c.detail;
        EXPECT_EQ(InstallerProgressLine(status), c.line);
    }
}

}  // namespace
