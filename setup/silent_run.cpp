/*
 * Runs one install or uninstall to its end on the calling thread and turns the outcome into an
 * exit code. Run picks the folder, checks the request and hands it to RunInstall or RunUninstall;
 * problems travel up as exceptions, which RunSilent logs and answers with 1.
 */
#include "setup/silent_run.hpp"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "platform/ascii_case.hpp"
#include "platform/escaped_text.hpp"
#include "setup/install.hpp"
#include "setup/install_folder_check.hpp"
#include "setup/install_names.hpp"
#include "setup/installation_records.hpp"
#include "setup/setup_log.hpp"
#include "setup/uninstall.hpp"
#include "platform/sentence.hpp"

namespace setup {

namespace fs = std::filesystem;

namespace {

// Starts the installed program when the run leaves, however it leaves.
struct LaunchOnExit {
    bool wanted = false;
    fs::path folder;
    ~LaunchOnExit()
    {
        // RunSilent declares this outside its try block, so it acts after a failure too. The
        // folder stays empty until ChooseFolder has returned, and nothing is started then.
        if (wanted && !folder.empty()) LaunchProgram(folder);
    }
};

fs::path ChooseFolder(const SetupOptions& options)
{
    if (!options.dir.empty()) {
        std::error_code error;
        const fs::path absolute = fs::absolute(options.dir, error);
        // A path that cannot be made absolute gives an empty folder, which also rules out the
        // launch.
        return error ? fs::path() : NormalFolder(absolute);
    }
    if (const std::optional<FoundInstallation> found = FindInstallation()) return found->folder;
    return DefaultInstallFolder();
}

// Whether the components ask for the effects; throws for a component that is neither.
bool WantsEffects(std::string components)
{
    // Nothing given means the effects. "Host,,EFFECTS" gives true, as case and empty pieces do not
    // matter, while "host" alone gives false.
    if (components.empty()) components = "effects";
    bool effects = false;
    std::istringstream pieces(components);
    for (std::string given; std::getline(pieces, given, ',');) {
        std::string piece = given;
        for (char& c : piece) c = platform::FoldAscii(c);
        if (piece == "effects")
            effects = true;
        else if (!piece.empty() && piece != "host")
            throw std::runtime_error(
                platform::Sentence("Unknown component: %s. Use host or effects.", platform::Name(given)));
    }
    return effects;
}

int Run(const SetupOptions& options, LaunchOnExit& launch)
{
    launch.folder = ChooseFolder(options);
    if (options.uninstall) {
        RunUninstall(launch.folder, options.deleteUserFiles);
        return 0;
    }
    // The components are checked here, before the install starts, so an unknown one stops the run
    // early.
    InstallRequest request{launch.folder, WantsEffects(options.components), options.portable};
    if (const std::string problem = CheckInstallFolder(request.folder); !problem.empty())
        throw std::runtime_error(problem);
    SetupProgress progress;
    if (RunInstall(request, progress)) return 0;
    // Someone at a terminal sees what is missing, as the window's last page shows it.
    platform::PrintLine(stderr, "Corvanta is installed in %s, but not all of it:", platform::Name(request.folder));
    for (const std::string& warning : progress.Snapshot().warnings)
        platform::PrintLine(stderr, "%s", platform::Said(warning));
    return 2;
}

}  // namespace

int RunSilent(const SetupOptions& options)
{
    LaunchOnExit launch;
    // An uninstall never starts the program it has just removed.
    launch.wanted = options.launch && !options.uninstall;
    try {
        return Run(options, launch);
    } catch (const Cancelled&) {
        // Cancelled does not derive from std::exception, so the handler below would not catch it.
        SetupLog("Cancelled.");
    } catch (const std::exception& error) {
        SetupLog("Error: %s", platform::ErrorSaid(error));
        // Someone at a terminal sees why, too.
        platform::PrintLine(stderr, "%s", platform::ErrorSaid(error));
    }
    return 1;
}

}  // namespace setup
