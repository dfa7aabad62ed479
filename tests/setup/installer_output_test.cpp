/*
 * Feeds single lines of the effect installer's output to ParseInstallerOutput and checks where
 * each one lands: percentage lines move the progress, skipped lines fill the state's lists, and a
 * plain line becomes lastLine. The state carries over from call to call, so the order of the lines
 * within a test matters. The later tests need no state: they check the sentences built from the
 * names of skipped packages and presets, and how a local path becomes a file address.
 */
#include "setup/effects_download.hpp"

#include <gtest/gtest.h>

namespace {

using setup::InstallerOutputState;
using setup::ParseInstallerOutput;

// The state reaches its progress through a pointer to the member beside it, so the two must live
// together. Each test makes its own pair and so starts with nothing parsed.
struct Parsed {
    setup::SetupProgress progress;
    InstallerOutputState state;
    Parsed() { state.progress = &progress; }
};

TEST(InstallerOutput, PercentageLinesSetStepDetailAndFraction)
{
    Parsed parsed;
    ParseInstallerOutput(parsed.state, "  5%  Downloading - Shaders.zip");
    setup::ProgressSnapshot snapshot = parsed.progress.Snapshot();
    EXPECT_EQ(snapshot.step, "Downloading");
    EXPECT_EQ(snapshot.detail, "Shaders.zip");
    // The installer's percentage fills the upper nine tenths of the range: 0.1 + 0.9 * 0.05 =
    // 0.145, and the 40 below gives 0.1 + 0.9 * 0.40 = 0.46.
    EXPECT_FLOAT_EQ(snapshot.fraction, 0.145f);

    // The carriage return must not end up in the detail. Two lines of the same step leave it in
    // the history once.
    ParseInstallerOutput(parsed.state, " 40%  Downloading - Textures.zip\r");
    snapshot = parsed.progress.Snapshot();
    EXPECT_EQ(snapshot.history, std::vector<std::string>{"Downloading"});
    EXPECT_EQ(snapshot.detail, "Textures.zip");
    EXPECT_FLOAT_EQ(snapshot.fraction, 0.46f);

    // Without " - " the whole text after the percentage is the step, and the detail of the line
    // before is cleared.
    ParseInstallerOutput(parsed.state, "100%  Effects and presets are installed.");
    snapshot = parsed.progress.Snapshot();
    EXPECT_EQ(snapshot.step, "Effects and presets are installed.");
    EXPECT_EQ(snapshot.detail, "");
    EXPECT_EQ(snapshot.history.size(), 2u);

    // Percentages outside 0 to 100 are held to the ends of the range: 250 gives 1.0, and -7 gives
    // 0.1, the same as 0 would.
    ParseInstallerOutput(parsed.state, "250%  Over");
    EXPECT_FLOAT_EQ(parsed.progress.Snapshot().fraction, 1.0f);
    ParseInstallerOutput(parsed.state, "-7%  Under");
    EXPECT_FLOAT_EQ(parsed.progress.Snapshot().fraction, 0.1f);
}

TEST(InstallerOutput, SkippedAndPlainLinesAreKeptApart)
{
    Parsed parsed;
    ParseInstallerOutput(parsed.state, "Skipped Good Effects: The download failed.");
    // Without a colon the rest of the line is the name.
    ParseInstallerOutput(parsed.state, "Skipped NoReason");
    ParseInstallerOutput(parsed.state, "");
    ParseInstallerOutput(parsed.state, "\r");
    ParseInstallerOutput(parsed.state, "The list of effects is empty.\r");
    // A leading number without a percent sign makes this plain text, so it takes lastLine over
    // from the sentence before it.
    ParseInstallerOutput(parsed.state, "5 percent is no percentage line");
    // The program's log lines come through the same pipe and are never the reason.
    ParseInstallerOutput(parsed.state, "2026-12-14 22:55:48.093 INFO    [tid=42 +200ms] Session ended: exit_code=1.");
    EXPECT_EQ(parsed.state.skipped, (std::vector<std::string>{"Good Effects", "NoReason"}));
    EXPECT_EQ(parsed.state.lastLine, "5 percent is no percentage line");
    EXPECT_TRUE(parsed.progress.Snapshot().history.empty());
}

// The three forms differ only in their opening words, so the longer ones must be told apart before
// the rest is taken for a package's name. A name ends at the first colon, while presetsError keeps
// the later one before 404.
TEST(InstallerOutput, SkippedPresetsAreKeptApartFromPackages)
{
    Parsed parsed;
    ParseInstallerOutput(parsed.state, "Skipped Good Effects: The download failed.");
    ParseInstallerOutput(parsed.state, "Skipped the preset Blue Stripes.ini: Could not download it.");
    ParseInstallerOutput(parsed.state, "Skipped the preset sub/a.ini: A preset's name cannot hold \"/\".\r");
    ParseInstallerOutput(parsed.state, "Skipped the presets: Could not download downloads.ini: 404.");
    EXPECT_EQ(parsed.state.skipped, std::vector<std::string>{"Good Effects"});
    EXPECT_EQ(parsed.state.skippedPresets, (std::vector<std::string>{"Blue Stripes.ini", "sub/a.ini"}));
    EXPECT_EQ(parsed.state.presetsError, "Could not download downloads.ini: 404.");
    EXPECT_EQ(parsed.state.lastLine, "");
}

TEST(InstallerOutput, SkippedPackagesAreNamedInOneSentence)
{
    EXPECT_EQ(setup::SkippedPackagesMessage({"A"}),
              "The effect package A was not installed. Download again in Corvanta's settings adds it.");
    EXPECT_EQ(setup::SkippedPackagesMessage({"A", "B"}),
              "The effect packages A and B were not installed. Download again in Corvanta's settings adds them.");
    EXPECT_EQ(setup::SkippedPackagesMessage({"A", "B", "C"}),
              "The effect packages A, B and C were not installed. Download again in Corvanta's settings adds them.");
}

// Where every package arrived the sentence says so; after the packages' own sentence it adds to it.
TEST(InstallerOutput, SkippedPresetsSaySoOnceBesideWhatWasInstalled)
{
    const std::string again = " Download again in Corvanta's settings tries again.";
    // The reason stands in for the names: it is given where the list is empty, when no preset
    // could be fetched at all.
    const struct {
        std::vector<std::string> names;
        std::string reason;
        bool effectsInstalled;
        std::string sentence;
    } cases[] = {
        {{"Blue Stripes.ini"}, "", true, "The effects are installed, but the preset Blue Stripes.ini is not." + again},
        {{"A.ini", "B.ini", "C.ini"}, "", true,
         "The effects are installed, but the presets A.ini, B.ini and C.ini are not." + again},
        {{}, "Could not download x.", true,
         "The effects are installed, but the presets are not: Could not download x." + again},
        {{"A.ini"}, "", false, "The preset A.ini was not installed either." + again},
        {{"A.ini", "B.ini"}, "", false, "The presets A.ini and B.ini were not installed either." + again},
        {{}, "Could not download x.", false, "The presets were not installed either: Could not download x." + again},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::SkippedPresetsMessage(c.names, c.reason, c.effectsInstalled), c.sentence) << c.sentence;
}

TEST(InstallerOutput, LocalAddressesBecomeFileAddresses)
{
    EXPECT_EQ(setup::DownloadAddressArgument("/srv/packs/../packs/EffectPackages.ini"),
              "file:///srv/packs/EffectPackages.ini");
    EXPECT_EQ(setup::DownloadAddressArgument("https://example.org/EffectPackages.ini"),
              "https://example.org/EffectPackages.ini");
    EXPECT_EQ(setup::DownloadAddressArgument("packs/EffectPackages.ini"), "packs/EffectPackages.ini");
}

}  // namespace
