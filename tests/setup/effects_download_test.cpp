// The effects download against stand-ins for the installed program: shell scripts named
// "Corvanta" that print what the real console mode prints, fail, or hang until cancelled.

#include "setup/effects_download.hpp"

#include "setup/setup_log.hpp"
#include "setup/setup_options.hpp"
#include "setup_test_folder.hpp"
#include "support/test_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;

using testing_support::ReadAll;

// Each test gets a folder that stands for the installation. Program puts the script there,
// DownloadEffects gets the folder through Held(), and the results are read back from progress_,
// the setup log and the file list. The script also runs with that folder as its working directory,
// so its relative paths land in it.
class EffectsDownloadTest : public testing::Test {
protected:
    void SetUp() override { setup::OpenSetupLog(folder_.Path() / "setup.log"); }
    void TearDown() override
    {
        // Both addresses are globals, so a value set by one test would still be there for the next
        // one in the same process.
        setup::EffectListAddress.clear();
        setup::PresetListAddress.clear();
        setup::OpenSetupLog(folder_.Path() / "closing.log");
    }

    // The stand-in program: the script's body after "#!/bin/sh".
    void Program(const std::string& body)
    {
        const fs::path program = folder_.Path() / "Corvanta";
        testing_support::WriteFile(program, "#!/bin/sh\n" + body);
        // A file written as text cannot be started as a program until it has its execute bits.
        chmod(program.c_str(), 0755);
    }

    std::string Log() const { return ReadAll(folder_.Path() / "setup.log"); }

    SetupTestFolder folder_;
    setup::SetupProgress progress_;
};

TEST_F(EffectsDownloadTest, OutputDrivesTheProgressAndNewFilesAreListed)
{
    setup::EffectListAddress = (folder_.Path() / "packs" / "a list.ini").string();
    setup::PresetListAddress = "https://example.org/presets";
    // The quotes around $@ make the loop print each argument on one line, even one that holds a
    // space.
    Program("for a in \"$@\"; do echo \"arg $a\"; done\n"
            "echo ' 50%  Downloading effects - 1 of 2: A'\n"
            "mkdir -p lumivane-shaders/Shaders && echo x > lumivane-shaders/Shaders/new.fx\n"
            "echo 'Skipped A: The download failed.'\n"
            "echo 'Skipped B: The archive is damaged.'\n"
            "printf 'Effects and presets are installed, with some packages skipped.'\n");
    // The script ends with printf's status 0, yet the result is false because packages were
    // skipped.
    EXPECT_FALSE(setup::DownloadEffects(folder_.Held(), progress_));
    const setup::ProgressSnapshot snapshot = progress_.Snapshot();
    // The script prints nothing like the first entry, so DownloadEffects adds that one itself. The
    // second is the progress line's text up to " - ", and what follows the dash becomes the
    // detail.
    EXPECT_EQ(snapshot.history,
              (std::vector<std::string>{"Downloading effects and presets", "Downloading effects"}));
    EXPECT_EQ(snapshot.detail, "1 of 2: A");
    // The last percentage printed was 50, so the full bar comes from the program's end and not
    // from its output.
    EXPECT_FLOAT_EQ(snapshot.fraction, 1.0f);
    // Two Skipped lines become one warning that joins the names and leaves out the reasons.
    EXPECT_EQ(snapshot.warnings, std::vector<std::string>{"The effect packages A and B were not installed. Download "
                                                          "again in Corvanta's settings adds them."});
    // Each address is an argument of its own, a local path as a file address.
    const std::string log = Log();
    const std::string arguments[] = {"--effects-url", "file://" + (folder_.Path() / "packs" / "a list.ini").string(),
                                     "--presets-url", "https://example.org/presets", "--install-effects"};
    // The line end is part of the searched text. A path split at the space of "a list.ini" would
    // be logged as two arguments, and neither would match.
    for (const std::string& argument : arguments)
        EXPECT_NE(log.find("Corvanta: arg " + argument + "\r\n"), std::string::npos) << argument << "\n" << log;
    // printf writes no newline after this sentence, so this also holds that an unfinished last
    // line reaches the log.
    EXPECT_NE(log.find("Corvanta: Effects and presets are installed, with some packages skipped.\r\n"),
              std::string::npos);
    // The script and setup.log were in the folder before the run and are not listed. Only the file
    // the run made is, by its path relative to the folder.
    EXPECT_EQ(ReadAll(folder_.Path() / "Halvorind-Setup.files"), "lumivane-shaders/Shaders/new.fx\r\n");
}

TEST_F(EffectsDownloadTest, AFailureGivesItsLastSentenceOrItsExitCode)
{
    // As the program fails: its progress, then on standard error its log lines around the sentence.
    Program("echo '  0%  Downloading the list of effects'\n"
            "echo '2026-12-14 22:55:48.001 ERROR   [tid=7 +90ms] The list of effects is empty.' >&2\n"
            "echo 'The list of effects is empty.' >&2\n"
            "echo '2026-12-14 22:55:48.093 INFO    [tid=7 +200ms] Session ended: exit_code=1.' >&2\nexit 1\n");
    EXPECT_FALSE(setup::DownloadEffects(folder_.Held(), progress_));
    // The last line on standard error is a log line, so taking simply the last line would report
    // "Session ended". The sentence is found by passing over the lines that start with a time.
    EXPECT_EQ(progress_.Snapshot().warnings,
              std::vector<std::string>{"The effects and presets were not installed: The list of effects is empty. "
                                       "Download again in Corvanta's settings tries again."});

    // A new progress keeps the first run's warning out of this comparison. With no output to
    // quote, the exit code takes the sentence's place.
    setup::SetupProgress silent;
    Program("exit 3\n");
    EXPECT_FALSE(setup::DownloadEffects(folder_.Held(), silent));
    EXPECT_EQ(silent.Snapshot().warnings,
              std::vector<std::string>{"The effects and presets were not installed: Corvanta ended with exit code 3. "
                                       "Download again in Corvanta's settings tries again."});

    setup::SetupProgress clean;
    Program("echo 'Effects and presets are installed.'\n");
    EXPECT_TRUE(setup::DownloadEffects(folder_.Held(), clean));
    EXPECT_TRUE(clean.Snapshot().warnings.empty());
}

// The Done page's sentences when a part did not arrive: each part once, beside what was installed.
TEST_F(EffectsDownloadTest, APartialDownloadSaysWhichPartsArrived)
{
    const std::string again = " Download again in Corvanta's settings tries again.";
    const struct {
        const char* output;  // what the program prints at its end
        // Also decides the expected result: DownloadEffects returns true just for the case with no
        // warnings.
        std::vector<std::string> warnings;
    } cases[] = {
        {"Skipped the preset Blue Stripes.ini: Could not download it.\n"
         "Effects and presets are installed, with some presets skipped.\n",
         {"The effects are installed, but the preset Blue Stripes.ini is not." + again}},
        {"Skipped the presets: Could not download http://127.0.0.1:1/presets/downloads.ini: the server answered 404.\n"
         "Effects are installed, but the presets are not.\n",
         {"The effects are installed, but the presets are not: Could not download "
          "http://127.0.0.1:1/presets/downloads.ini: the server answered 404." + again}},
        {"Skipped A: The download failed.\nSkipped the preset sub/a.ini: A preset's name cannot hold \"/\".\n"
         "Skipped the preset B.ini: Could not write the preset B.ini.\n"
         "Effects and presets are installed, with some packages and presets skipped.\n",
         {"The effect package A was not installed. Download again in Corvanta's settings adds it.",
          "The presets sub/a.ini and B.ini were not installed either." + again}},
        {"Effects and presets are installed.\n", {}},
    };
    for (const auto& c : cases) {
        setup::SetupProgress progress;
        // The quoted END keeps the shell from expanding anything in the text. The script's status
        // is cat's 0, so the false results here come from the printed lines and not from an exit
        // code.
        Program(std::string("cat <<'END'\n") + c.output + "END\n");
        EXPECT_EQ(setup::DownloadEffects(folder_.Held(), progress), c.warnings.empty()) << c.output;
        EXPECT_EQ(progress.Snapshot().warnings, c.warnings) << c.output;
    }
}

TEST_F(EffectsDownloadTest, CancelStopsTheProgramAndKeepsWhatArrived)
{
    // The file is written before the progress line, so it exists by the time the canceller sees
    // that line. With exec, sleep takes over the shell's process, and stopping that process leaves
    // no child asleep with the output still open.
    Program("mkdir -p lumivane-shaders && echo x > lumivane-shaders/first.fx\necho ' 10%  Downloading'\nexec sleep 30\n");
    // DownloadEffects blocks this thread, so another one has to cancel. Two history entries mean
    // the script's own line has arrived after the one DownloadEffects adds.
    std::thread canceller([&] {
        while (progress_.Snapshot().history.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        progress_.cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(setup::DownloadEffects(folder_.Held(), progress_));
    canceller.join();
    // The script would sleep for 30 seconds, so an end within 10 can only come from the cancel.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(progress_.Snapshot().warnings,
              std::vector<std::string>{"Setup stopped before all effects and presets were downloaded. Download again "
                                       "in Corvanta's settings gets them."});
    // A cancelled run still writes the list, so the file that did arrive is recorded.
    EXPECT_EQ(ReadAll(folder_.Path() / "Halvorind-Setup.files"), "lumivane-shaders/first.fx\r\n");
}

// Program is not called, so the folder holds no Corvanta and the start fails. Unlike a failed
// download, which becomes a warning, this is thrown.
TEST_F(EffectsDownloadTest, AProgramThatCannotStartIsAnError)
{
    try {
        setup::DownloadEffects(folder_.Held(), progress_);
        // ADD_FAILURE records the failure without throwing, so the catch below does not take it
        // for the expected error.
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "Could not start Corvanta to download effects: No such file or directory.");
    }
}

}  // namespace
