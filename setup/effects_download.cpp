/*
 * Runs the installed program as a child process that downloads effects and presets, and turns its
 * output into progress and warnings. DownloadEffects notes which files exist, starts the child and
 * lets ReadUntilEnd pass each line to ParseInstallerOutput, which collects the outcome in an
 * InstallerOutputState. Files that are new since the snapshot then join the install's file list,
 * and DownloadWarnings builds its messages from that state, the exit code and the way the reading
 * ended. The snapshot must come before the start, or new files could not be told from old ones.
 */
#include "setup/effects_download.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "core/log_writer.hpp"
#include "platform/processes/child_process.hpp"
#include "setup/install_names.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_options.hpp"
#include "setup/setup_text.hpp"

namespace setup {

namespace fs = std::filesystem;

namespace {

// Handed to each read of the child's output. The cancel flag and the deadline are checked only
// between reads, so a larger value makes a cancel slower to take effect.
constexpr int kPollMilliseconds = 100;
constexpr int kStopMilliseconds = 5000;
// A download that hangs must not hold the install for ever; the packages take minutes at most.
constexpr auto kDownloadTimeLimit = std::chrono::minutes(30);

// This prefix also begins the two below, so the parser has to try those first.
const std::string kSkippedPrefix = "Skipped ";
const std::string kSkippedPresetPrefix = "Skipped the preset ";
const std::string kSkippedPresetsPrefix = "Skipped the presets: ";

// Finished means only that the output came to its end; whether the download worked is decided by
// the exit code and the parsed lines.
enum class DownloadEnd { Finished, Cancelled, TimedOut };

std::vector<std::string> ChildArguments(const fs::path& folder)
{
    std::vector<std::string> arguments = {(folder / kProgramFile).string()};
    // An empty address leaves its option out altogether, and the same goes for the presets below.
    if (!EffectListAddress.empty()) {
        arguments.push_back("--effects-url");
        arguments.push_back(DownloadAddressArgument(EffectListAddress));
    }
    if (!PresetListAddress.empty()) {
        arguments.push_back("--presets-url");
        arguments.push_back(DownloadAddressArgument(PresetListAddress));
    }
    arguments.push_back("--install-effects");
    return arguments;
}

// Hands every whole line of the buffer to the parser.
void TakeLines(std::string& buffer, InstallerOutputState& state)
{
    // Text after the last newline stays in the buffer for the next read to complete: "10% A\n20"
    // hands over "10% A" and keeps "20".
    for (size_t end; (end = buffer.find('\n')) != std::string::npos;) {
        ParseInstallerOutput(state, buffer.substr(0, end));
        buffer.erase(0, end + 1);
    }
}

DownloadEnd ReadUntilEnd(platform::PipedChild& child, InstallerOutputState& state, SetupProgress& progress)
{
    const auto deadline = std::chrono::steady_clock::now() + kDownloadTimeLimit;
    std::string buffer;
    for (;;) {
        const bool running = child.Read(kPollMilliseconds, buffer);
        // Taken before the end is checked, because the last read may still have brought lines.
        TakeLines(buffer, state);
        if (!running) break;
        // Copied once, so the test and the returned result agree even if the flag changes in
        // between. A cancel also wins over a deadline passed in the same round.
        const bool cancelled = progress.cancel;
        if (cancelled || std::chrono::steady_clock::now() >= deadline) {
            child.Stop(kStopMilliseconds);
            // A last line without a newline is still in the buffer; an empty rest is ignored by
            // the parser.
            ParseInstallerOutput(state, buffer);
            return cancelled ? DownloadEnd::Cancelled : DownloadEnd::TimedOut;
        }
    }
    ParseInstallerOutput(state, buffer);
    return DownloadEnd::Finished;
}

// The warnings for the way the download ended; none when it installed everything.
std::vector<std::string> DownloadWarnings(DownloadEnd end, int exitCode, const InstallerOutputState& state)
{
    if (end == DownloadEnd::Cancelled)
        return {
            "Setup stopped before all effects and presets were downloaded. Download again in Corvanta's settings "
            "gets them."};
    if (end == DownloadEnd::TimedOut || exitCode != 0) {
        // The reason is the time limit if that ended the run, else the last line that was neither
        // progress, a skip notice nor log output, else the bare exit code.
        std::string reason = end == DownloadEnd::TimedOut ? "Corvanta did not finish within 30 minutes."
                             : !state.lastLine.empty()
                                 ? state.lastLine
                                 : platform::Sentence("Corvanta ended with exit code %d.", exitCode);
        return {"The effects and presets were not installed: " + reason +
                " Download again in Corvanta's settings tries again."};
    }
    std::vector<std::string> warnings;
    if (!state.skipped.empty()) warnings.push_back(SkippedPackagesMessage(state.skipped));
    // The last argument picks the wording: with no package skipped the message says the effects
    // are installed, otherwise it says the presets were not installed "either".
    if (!state.skippedPresets.empty() || !state.presetsError.empty())
        warnings.push_back(SkippedPresetsMessage(state.skippedPresets, state.presetsError, state.skipped.empty()));
    return warnings;
}

// "A", "A and B", "A, B and C".
std::string JoinedNames(const std::vector<std::string>& names)
{
    // Needs at least one name, as front() on an empty list is undefined. With three names, i = 1
    // adds ", " and i = 2, the last, adds " and ".
    std::string joined = names.front();
    for (size_t i = 1; i < names.size(); ++i) joined += (i + 1 == names.size() ? " and " : ", ") + names[i];
    return joined;
}

// The part of a line after the prefix, when it begins with it.
bool TakePrefix(const std::string& line, const std::string& prefix, std::string& rest)
{
    if (line.compare(0, prefix.size(), prefix) != 0) return false;
    rest = line.substr(prefix.size());
    return true;
}

}  // namespace

void ParseInstallerOutput(InstallerOutputState& state, std::string line)
{
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return;
    SetupLog("Corvanta: %s", platform::Said(line));
    std::string skipped;
    // The longest prefixes go first: tested against "Skipped " alone, this line would be stored as
    // a package called "the presets".
    if (TakePrefix(line, kSkippedPresetsPrefix, skipped)) {
        state.presetsError = skipped;
        return;
    }
    const bool preset = TakePrefix(line, kSkippedPresetPrefix, skipped);
    // After a preset match the second test is not run, so skipped keeps the preset's text. The
    // name ends at the first colon, or is the whole rest without one: "Skipped Foo: no answer"
    // gives "Foo".
    if (preset || TakePrefix(line, kSkippedPrefix, skipped)) {
        (preset ? state.skippedPresets : state.skipped).push_back(skipped.substr(0, skipped.find(':')));
        return;
    }
    int percent = 0;
    int used = 0;
    // sscanf returns 1 for any line that starts with a number, but %n is reached only once the
    // percent sign has matched. So "12 files" leaves used at 0 and counts as plain text, while
    // "45% Foo" sets it to 3.
    if (std::sscanf(line.c_str(), "%d%%%n", &percent, &used) != 1 || used == 0) {
        // The program's log shares the pipe (standard error); its last line is the session's
        // end, never the reason.
        if (!IsLogLine(line)) state.lastLine = line;
        return;
    }
    std::string rest = line.substr(static_cast<size_t>(used));
    // With nothing but blanks left the search gives npos, and the minimum turns that into erasing
    // the whole rest.
    rest.erase(0, std::min(rest.size(), rest.find_first_not_of(' ')));
    // "45% Downloading - a.zip" gives the step "Downloading" and the detail "a.zip"; without a
    // dash the whole rest is the step and the detail is empty.
    const size_t dash = rest.find(" - ");
    const std::string head = rest.substr(0, dash);
    const std::string detail = dash == std::string::npos ? std::string() : rest.substr(dash + 3);
    if (head != state.lastStep) {
        state.lastStep = head;
        state.progress->SetStep(head);
    }
    state.progress->SetDetail(detail);
    // The child's 0 to 100 percent fills the bar from 0.1 to 1.0, so 40% shows as 0.46; values
    // outside that range are clamped.
    state.progress->SetFraction(0.1f + 0.9f * static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f);
}

std::string DownloadAddressArgument(const std::string& address)
{
    if (address.rfind("https://", 0) == 0) return address;
    const fs::path path(address);
    if (path.is_absolute()) return "file://" + path.lexically_normal().generic_string();
    return address;
}

FileList SnapshotFolder(const fs::path& folder)
{
    FileList files;
    std::error_code error;
    // The error code keeps the walk from throwing: a missing folder gives an empty list, and an
    // error midway ends it with what was found so far.
    for (fs::recursive_directory_iterator entry(folder / "lumivane-shaders", error), end; !error && entry != end;
         entry.increment(error)) {
        // Kept apart from the walk's own error, so an entry whose type can't be read is left out
        // without ending the loop.
        std::error_code statusError;
        if (entry->is_regular_file(statusError))
            files.insert(entry->path().lexically_relative(folder).generic_string());
    }
    return files;
}

std::string SkippedPackagesMessage(const std::vector<std::string>& names)
{
    const std::string joined = JoinedNames(names);
    if (names.size() == 1)
        return "The effect package " + joined + " was not installed. Download again in Corvanta's settings adds it.";
    return "The effect packages " + joined + " were not installed. Download again in Corvanta's settings adds them.";
}

std::string SkippedPresetsMessage(const std::vector<std::string>& names, const std::string& reason,
                                  bool effectsInstalled)
{
    const std::string again = " Download again in Corvanta's settings tries again.";
    if (effectsInstalled) {
        // A reason for all presets takes precedence over single names, so names may be empty only
        // when a reason is given.
        if (!reason.empty()) return "The effects are installed, but the presets are not: " + reason + again;
        if (names.size() == 1) return "The effects are installed, but the preset " + names.front() + " is not." + again;
        return "The effects are installed, but the presets " + JoinedNames(names) + " are not." + again;
    }
    if (!reason.empty()) return "The presets were not installed either: " + reason + again;
    if (names.size() == 1) return "The preset " + names.front() + " was not installed either." + again;
    return "The presets " + JoinedNames(names) + " were not installed either." + again;
}

bool DownloadEffects(const platform::HeldFolder& folder, SetupProgress& progress)
{
    progress.SetStep("Downloading effects and presets");
    const FileList before = SnapshotFolder(folder.Path());
    platform::PipedChild child;
    int startError = 0;
    // Started from the folder that was checked and filled, never found again by its name.
    if (!child.Start(folder, kProgramFile, ChildArguments(folder.Path()), startError))
        throw std::runtime_error("Could not start Corvanta to download effects: " + ErrorText(startError) + ".");
    InstallerOutputState state;
    state.progress = &progress;
    const DownloadEnd end = ReadUntilEnd(child, state, progress);

    // Whatever arrived is listed, also after a cancel or a failure, so that the uninstall
    // removes it.
    FileList list = ReadFileList(folder);
    // Files that were there before and are not listed stay unlisted, so only what appeared during
    // the run is added.
    for (const std::string& file : SnapshotFolder(folder.Path()))
        if (!before.count(file)) list.insert(file);
    WriteFileList(folder, list);

    const std::vector<std::string> warnings = DownloadWarnings(end, child.ExitCode(), state);
    for (const std::string& warning : warnings) progress.AddWarning(warning);
    progress.SetFraction(1.0f);
    // True only for a run without warnings. A child that can't be started throws earlier, before
    // the file list is touched.
    return warnings.empty();
}

}  // namespace setup
