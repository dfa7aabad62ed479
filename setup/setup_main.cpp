// Corvanta Setup: installs, updates and removes Corvanta for the current user, in its window or
// silently from the command line.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "online/version_note.hpp"
#include "platform/platform_log.hpp"
#include "setup/embedded_resources.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_options.hpp"
#include "setup/setup_text.hpp"
#include "setup/silent_run.hpp"
#include "setup/setup_window.hpp"
#include "platform/escaped_text.hpp"
#include "platform/sentence.hpp"

// The self-update of the main program reads this program's version here without running it.
CORVANTA_EMBED_VERSION_NOTE("Corvanta", CORVANTA_VERSION_TEXT);

// Linked in at build time (see setup/CMakeLists.txt).
extern const std::span<const unsigned char> kSetupProgramFile;
extern const std::span<const unsigned char> kSetupLicenceText;
extern const std::span<const unsigned char> kSetupNoticesText;
extern const std::span<const unsigned char> kSetupLogoPicture;

namespace {

// The log the user named, or the default one; why a folder was passed over goes into it.
void OpenLog(const setup::SetupOptions& options)
{
    platform::FolderProblem refused;
    if (options.log.empty()) {
        refused = setup::OpenDefaultSetupLog();
    } else {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(options.log, error);
        setup::OpenSetupLog(error ? std::filesystem::path(options.log) : absolute);
    }
    // A run without its log must say so where someone can see it: the log is where its
    // failures would be read.
    if (const std::string failure = setup::SetupLogFailure(); !failure.empty())
        platform::PrintLine(stderr, "%s", platform::Said(failure));
    setup::SetupLog("Corvanta Setup %s", platform::Said(setup::kSetupVersion));
    if (refused)
        setup::SetupLog("Setup did not keep its log where the environment says: %s.", platform::Said(refused.Text()));
}

// The platform layer's warnings (a folder dialog that cannot open, say) go to the setup log.
void LogPlatformMessage(int, bool, const std::string& sentence)
{
    setup::SetupLogSentence(sentence);
}

}  // namespace

int main(int argc, char** argv)
{
    platform::SetLogSink(LogPlatformMessage);
    setup::SetEmbeddedResources({
        {setup::kProgramResource, kSetupProgramFile},
        {setup::kLicenceResource, kSetupLicenceText},
        {setup::kNoticesResource, kSetupNoticesText},
        {setup::kLogoResource, kSetupLogoPicture},
    });
    const setup::SetupOptions options =
        setup::ParseSetupOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    // Before the log opens, which would replace the last run's log.
    if (options.help) {
        const std::string usage = setup::SetupUsageText();
        for (size_t start = 0; start < usage.size();) {
            const size_t end = std::min(usage.find('\n', start), usage.size());
            platform::PrintLine(stdout, "%s", platform::Said(usage.substr(start, end - start)));
            start = end + 1;
        }
        return 0;
    }
    OpenLog(options);
    if (!options.error.empty()) {
        setup::SetupLog("%s", platform::Said(options.error));
        platform::PrintLine(stderr, "%s", platform::Said(options.error));
        return 1;
    }
    return options.silent ? setup::RunSilent(options) : setup::RunWindow(options);
}
