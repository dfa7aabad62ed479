// The add-ons page: the official add-ons and the installed ones with what can be done with each,
// the installs started from it, the watch of the Addons folder, and the Host's add-on
// operations.

#include <algorithm>
#include <array>
#include <cmath>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "addons/addons.hpp"
#include "addons/official_releases.hpp"
#include "app/app.hpp"
#include "core/data_folder.hpp"
#include "core/http_client.hpp"
#include "core/log.hpp"
#include "core/online_address.hpp"
#include "launcher/model/addon_install.hpp"
#include "launcher/model/addons_access.hpp"
#include "launcher/model/app_host.hpp"
#include "launcher/model/describe.hpp"
#include "launcher/model/launcher_state.hpp"
#include "platform/files/new_files.hpp"

namespace launcher {

namespace {

// Why the official list is missing: a server that answered is not a connection to check. The
// server is named as it was asked, which a test server may stand in for.
std::string LookUpFailureNotice(const Addons& addons)
{
    constexpr const char* again = "Corvanta asks again in a minute while this page is open.";
    const std::string server = ServerOf(CurrentOfficialAddonSources().releasesUrl);
    // The causes are tried from the most exact to the least: a status code the server sent, then a
    // problem text, and with neither of them the server counts as unreachable.
    if (addons.lastLookUpRefusal != 0)
        return "Corvanta's own add-ons aren't listed, since " + server + " answered " +
               HttpStatusText(addons.lastLookUpRefusal) + ". " + again;
    if (!addons.lastLookUpProblem.empty())
        return "Corvanta's own add-ons aren't listed: " + addons.lastLookUpProblem + " " + again;
    return "Corvanta's own add-ons aren't listed, since " + server + " couldn't be reached. Check your connection. " +
           again;
}

int32_t RoundedValue(float value)
{
    // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3. A
    // plain cast would cut 2.9999 down to 2.
    return static_cast<int32_t>(std::lround(value));
}

std::string ChoiceItems(const std::vector<std::string>& choices)
{
    std::string items;
    // Each choice ends with a null character, so "Low" and "High" become "Low\0High\0". The
    // string's own terminator then makes the double null that marks the end of the list; an empty
    // vector gives an empty string.
    for (const std::string& choice : choices) items += choice + '\0';
    return items;
}

// Whether the official add-on's folder holds its addon.ini and every file of its release.
bool OfficialAddonInstalled(App& app, const Addons::Official& official, const std::string& folder)
{
    // The page is described again and again, so the answer is kept per folder instead of asking
    // the disk each time. Nothing here renews an entry: while it is in the memo, a file deleted
    // later goes unnoticed.
    auto& memo = TheLauncherState().official_complete;
    const auto found = memo.find(folder);
    if (found != memo.end()) return found->second;
    const std::filesystem::path root = app.addons.AddonsPath() / folder;
    std::error_code error;
    // The error_code overloads turn a failed disk query into false instead of an exception, so an
    // unreadable folder counts as incomplete. After the first missing file the && skips the
    // remaining disk queries.
    bool complete = std::filesystem::is_regular_file(root / "addon.ini", error);
    for (const OfficialFile& file : official.files)
        complete = complete && std::filesystem::exists(root / file.name, error);
    memo.emplace(folder, complete);
    return complete;
}

const AddonInstall* InstallInto(const std::string& folder)
{
    // The result is borrowed from the list, which owns the installs: it must not be kept past
    // FollowInstalls, which erases finished ones. Null means that no install is aimed at this
    // folder.
    for (const auto& install : TheLauncherState().installs)
        if (install->folder == folder) return install.get();
    return nullptr;
}

void DescribeAddonEntry(const Addons::Entry& entry, AddonEntry& row)
{
    row.name = entry.ini.Name;
    row.version = entry.ini.Version;
    row.author = entry.ini.Author;
    row.description = entry.ini.Description;
    row.folder = entry.folder;
    if (!entry.iconPath.empty()) row.icon = entry.iconPath;
    row.official = entry.official;
    row.update_available = entry.differsFromOfficial;
    const bool running = entry.state == Addons::Running;
    // These numbers go on from the two that DescribeAddonsPage sets itself, 0 for an official
    // add-on that can be installed and 1 for one being installed: 2 is waiting, 3 running, 5
    // failed, and 4 any other state.
    row.state = entry.state == Addons::Waiting ? 2 : running ? 3 : entry.state == Addons::Failed ? 5 : 4;
    row.message = entry.message;
    row.is_picture_running = running && IsPictureAddon(entry);
    row.off_in_preset = entry.offInPreset;
    // Settings and controls are described for a running add-on alone; the other rows keep the
    // empty defaults.
    if (!running) return;
    for (const Addons::SettingDecl& setting : entry.settings)
        row.settings.push_back(DescribeAddonDeclaredSetting(setting));
    row.has_controls = HasControls(entry);
}

// The add-on key behind a row index; null when out of range.
const std::string* RowFolder(size_t addon)
{
    // The pointer leads into the list that DescribeAddonsPage clears and refills, so it is good
    // until the page is next described. An index from an older page would name whatever add-on now
    // has that row.
    const auto& folders = TheLauncherState().addon_row_folders;
    return addon < folders.size() ? &folders[addon] : nullptr;
}

const Addons::Official* FindOfficialAddon(App& app, size_t official)
{
    // This list has ids for the official rows alone. They come first on the page, so one index
    // fits both this list and the folder list, and the row of any other add-on is out of range
    // here and gives null.
    const auto& ids = TheLauncherState().addon_row_ids;
    return official < ids.size() ? app.addons.FindOfficial(ids[official]) : nullptr;
}

std::array<float, 4> RowValues(const EffectSetting& row)
{
    std::array<float, 4> values{};
    // The inverse of the describing functions below: is_float tells which of the two arrays holds
    // the edited values, and whole numbers go back to the add-on as floats.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = row.is_float ? row.float_values[i] : static_cast<float>(row.int_values[i]);
    return values;
}

}  // namespace

EffectSetting DescribeAddonDeclaredSetting(const Addons::SettingDecl& setting)
{
    EffectSetting row;
    row.label = setting.label;
    row.tooltip = setting.tooltip;
    row.category = setting.group;
    row.units = setting.units;
    row.resettable = false;
    row.has_range = true;
    row.min = setting.min;
    row.max = setting.max;
    row.components = static_cast<int32_t>(setting.components);
    // More than one component makes the row a float row whatever its type, so an integer setting
    // with 3 components is edited and read back through float_values. RowValues relies on this
    // same flag.
    row.is_float = setting.type == ADDON_SETTING_FLOAT || setting.components > 1;
    // Both arrays are filled, so the row is right whichever one is_float selects.
    for (size_t i = 0; i < 4; ++i) {
        row.float_values[i] = setting.values[i];
        row.int_values[i] = RoundedValue(setting.values[i]);
    }
    switch (setting.type) {
    case ADDON_SETTING_SWITCH: row.kind = 0; break;
    case ADDON_SETTING_FLOAT:
    case ADDON_SETTING_INTEGER: row.kind = 3; break;
    case ADDON_SETTING_CHOICE:
        row.kind = 1;
        row.items = ChoiceItems(setting.choices);
        break;
    case ADDON_SETTING_BUTTON: row.kind = 6; break;
    case ADDON_SETTING_COLOUR_RGB:
    case ADDON_SETTING_COLOUR_RGBA:
        // Colour components run from 0 to 1, so the range taken from the declaration above is
        // replaced.
        row.kind = 2;
        row.min = 0;
        row.max = 1;
        break;
    default: break;
    }
    return row;
}

EffectSetting DescribeAddonSetting(const AddonControl& control)
{
    // Kinds of the add-on's own controls, in their order.
    constexpr int32_t Kinds[] = {7, 8, 9, 6, 0, 3, 3, 1, 2};
    EffectSetting row;
    row.label = control.label;
    row.tooltip = control.tooltip;
    row.resettable = false;
    row.has_range = true;
    row.min = control.min;
    row.max = control.max;
    row.components = static_cast<int32_t>(control.components);
    // Unlike for declared settings, the component count plays no part here: the control's kind
    // alone decides between floats and whole numbers.
    row.is_float = control.kind == AddonControl::Progress || control.kind == AddonControl::FloatSlider ||
                   control.kind == AddonControl::Colour;
    for (size_t i = 0; i < 4; ++i) {
        row.float_values[i] = control.values[i];
        row.int_values[i] = RoundedValue(control.values[i]);
    }
    // The kind is used as an index, so the table must keep the order of the control kinds. A kind
    // past its end falls back to 7, the same as the first entry, instead of reading outside the
    // table.
    row.kind = control.kind < std::size(Kinds) ? Kinds[control.kind] : 7;
    if (control.kind == AddonControl::List) row.items = ChoiceItems(control.choices);
    if (control.kind == AddonControl::Colour) {
        row.min = 0;
        row.max = 1;
    }
    return row;
}

std::vector<std::string> PresetAddonNames(App& app)
{
    return app.addons.PresetAddons();
}

void DescribeAddonsPage(App& app, Model& model)
{
    // Finished installs are settled before any row is built, so their outcome shows in this same
    // description rather than in the next one.
    FollowInstalls(app);
    LauncherState& state = TheLauncherState();
    Addons& addons = app.addons;
    // A changed generation means that the entries are no longer those the caches were filled from,
    // so the caches are refreshed before the rows below use them.
    if (addons.entriesGeneration != state.addons_change_count) {
        state.addons_change_count = addons.entriesGeneration;
        RefreshLauncherCaches();
    }
    std::vector<AddonEntry>& rows = model.addons.emplace();
    // Both lists are rebuilt in step with the rows, since the Host's add-on calls name an add-on
    // by its row index and look it up here.
    state.addon_row_folders.clear();
    state.addon_row_ids.clear();
    if (addons.official.empty()) {
        if (addons.look)
            model.addons_notice = "Looking for Corvanta's own add-ons.";
        else if (addons.lastLookUpFailed)
            model.addons_notice = LookUpFailureNotice(addons);
    }
    if (!app.folders.dataFolderWritable)
        model.addons_refusal = "You cannot change files in " + fx::PathUtf8(app.folders.dataFolder) +
                               ", so add-ons cannot be installed or added there. " +
                               UnwritableFolderRemedy(app.folders.dataFolder);
    CollectOpenProblem();
    // The open error may belong to some other folder, so it is shown here only if the target is
    // the very path that OpenAddonsFolder asks for.
    if (state.open_target == fx::PathUtf8(app.folders.dataFolder / "Addons"))
        model.addons_open_error = state.open_error;

    // Remembers which installed entries an official row already stands for, so that the second
    // loop does not list them again. It holds addresses into addons.entries, which must therefore
    // not change until that loop is over.
    std::vector<const Addons::Entry*> matched;
    for (const Addons::Official& official : addons.official) {
        AddonEntry& row = rows.emplace_back();
        row.folder = addons.FolderOf(official);
        state.addon_row_folders.push_back(row.folder);
        state.addon_row_ids.push_back(official.description.Id);
        row.id = official.description.Id;
        row.name = official.description.Name;
        row.description = official.description.Description;
        row.version = official.description.Version;
        row.author = official.description.Author;
        row.icon = official.iconPath;
        row.official = true;
        // The match goes by the id in the add-on's own description, not by its folder name. It
        // stops at the first hit, so a second copy with the same id gets a row of its own in the
        // loop below.
        const auto installed = std::find_if(addons.entries.begin(), addons.entries.end(),
                                            [&](const Addons::Entry& entry) { return entry.ini.Id == row.id; });
        if (installed != addons.entries.end()) matched.push_back(&*installed);
        // A listed install wins over an entry already found, so a row shows progress even while an
        // older copy is still in place.
        if (const AddonInstall* install = InstallInto(row.folder)) {
            row.state = 1;
            row.progress = install->progress;
        } else if (installed == addons.entries.end() ||
                   (installed->official && !OfficialAddonInstalled(app, official, installed->folder))) {
            // Reached without an installed copy, or with an official one that lacks a file of the
            // release, which can then be installed again. A copy not marked official is not
            // checked for files. The message is that of the last failed attempt, if there was one.
            row.state = 0;
            const auto error = state.install_errors.find(row.id);
            if (error != state.install_errors.end()) row.message = error->second;
        } else {
            // The installed copy's details replace the release's, so the version shown is the one
            // on disk. The release's icon stays if the copy has none.
            DescribeAddonEntry(*installed, row);
        }
    }
    for (const Addons::Entry& entry : addons.entries) {
        if (std::find(matched.begin(), matched.end(), &entry) != matched.end() || InstallInto(entry.folder)) continue;
        AddonEntry& row = rows.emplace_back();
        state.addon_row_folders.push_back(entry.folder);
        // The prefix sets these ids apart from the official ones: a folder "Glow" becomes
        // "folder:Glow". Nothing is added to addon_row_ids, which serves the official rows alone.
        row.id = "folder:" + entry.folder;
        DescribeAddonEntry(entry, row);
    }
}

void FollowInstalls(App& app)
{
    auto& installs = TheLauncherState().installs;
    for (size_t i = 0; i < installs.size();) {
        AddonInstall& install = *installs[i];
        // Not started yet. Cancelled at this point, the install is done without ever having a
        // thread; otherwise it starts once the add-on is no longer loaded, and until then each
        // call asks again.
        if (!install.thread.joinable() && !install.done) {
            if (install.cancel)
                install.done = true;
            else if (!app.addons.IsLoaded(install.folder))
                install.thread = std::thread(RunAddonInstall, std::ref(install));
        }
        if (!install.done) {
            ++i;
            continue;
        }
        // After done the worker has just its wake-up event left to post, so this join is short. An
        // install cancelled before it started has no thread to join.
        if (install.thread.joinable()) install.thread.join();
        // Ends what InstallAddon began with BeginInstall. It comes before the outcome is looked
        // at, so success, failure and cancelling all pass through it.
        app.addons.EndInstall(install.folder);
        // Cancelling is asked about first, so an exception thrown because of the cancel is not
        // reported as a failed install.
        if (install.cancel) {
            Log(LogInfo, "Installing the add-on %s was cancelled.", platform::Name(install.name));
        } else if (!install.error.empty()) {
            Log(LogWarning, "Could not install the add-on %s: %s", platform::Name(install.name),
                platform::Said(install.error));
            // Kept by id, because the install itself is erased below; the official row shows this
            // text until InstallAddon clears it for a new attempt.
            TheLauncherState().install_errors[install.id] = install.error;
        } else {
            Log(LogInfo, "Installed the add-on %s.", platform::Name(install.name));
            app.addons.SetLoad(install.folder, true);
        }
        // Erasing moves the next install to index i, so i is not advanced here.
        installs.erase(installs.begin() + static_cast<std::ptrdiff_t>(i));
        RefreshLauncherCaches();
    }
}

std::string AddonsFolderListing(const std::filesystem::path& folder)
{
    std::string listing;
    std::error_code error;
    for (std::filesystem::directory_iterator addon(folder, error), end; !error && addon != end;
         addon.increment(error)) {
        // Each add-on folder has an error of its own, so one that cannot be read is passed over
        // and does not end the outer loop. Files in deeper folders are not listed, so changes
        // there go unseen.
        std::error_code entryError;
        if (!addon->is_directory(entryError)) continue;
        const std::string name = addon->path().filename().string();
        for (std::filesystem::directory_iterator file(addon->path(), entryError); !entryError && file != end;
             file.increment(entryError)) {
            std::error_code fileError;
            if (!file->is_regular_file(fileError)) continue;
            const uintmax_t size = file->file_size(fileError);
            const auto written = file->last_write_time(fileError).time_since_epoch().count();
            listing += name + "/" + file->path().filename().string() + " " + std::to_string(size) + " " +
                       std::to_string(written) + "\n";
        }
    }
    return listing;
}

void WatchAddonsFolder(App& app)
{
    LauncherState& state = TheLauncherState();
    // Files that an install is still writing must not set off a scan. The old listing is kept
    // meanwhile, so the first call after the last install compares against it and notices the new
    // files.
    if (!state.installs.empty()) return;
    std::string listing = AddonsFolderListing(app.addons.AddonsPath());
    // Names, sizes and write times are compared as one text, so a file added, removed, resized or
    // rewritten with a new time leads to a scan, and an unchanged folder costs just the listing.
    if (listing == state.addons_listing) return;
    state.addons_listing = std::move(listing);
    app.addons.Scan();
}

void AppHost::InstallAddon(size_t official)
{
    App& app = *app_;
    const Addons::Official* release = FindOfficialAddon(app, official);
    if (!release || !app.folders.dataFolderWritable) return;
    LauncherState& state = TheLauncherState();
    const std::string& id = release->description.Id;
    // Asking again while the same add-on is in the list does nothing, so there is no second
    // install with that id.
    if (std::any_of(state.installs.begin(), state.installs.end(),
                    [&](const std::unique_ptr<AddonInstall>& install) { return install->id == id; }))
        return;
    Log(LogInfo, "Installing the add-on %s.", platform::Name(id));
    auto install = std::make_unique<AddonInstall>();
    install->id = id;
    install->name = release->description.Name;
    install->files = release->files.size();
    install->folder = app.addons.FolderOf(*release);
    // The function runs on the worker thread, so it owns copies of the release, the folder and the
    // path instead of referring to the App, whose list of releases may change meanwhile.
    install->install = [copy = *release, folder = install->folder, unloaded = app.addons.UnloadedCheck(install->folder),
                        addonsFolder = app.addons.AddonsPath()](const std::atomic<bool>& cancel,
                                                                const AddonInstall::Progress& progress) {
        Addons::Install(copy, folder, cancel, progress, unloaded, addonsFolder);
    };
    state.install_errors.erase(id);
    // No thread is started here: the install is announced and queued, and FollowInstalls starts it
    // when the add-on is not loaded.
    app.addons.BeginInstall(install->folder);
    state.installs.push_back(std::move(install));
}

void AppHost::CancelAddonInstall(size_t official)
{
    const auto& ids = TheLauncherState().addon_row_ids;
    if (official >= ids.size()) return;
    // This just raises the flag. The install stays in the list until FollowInstalls finds it done,
    // so the row goes on showing it for a while.
    for (const auto& install : TheLauncherState().installs)
        if (install->id == ids[official]) install->cancel = true;
}

void AppHost::AnswerAddonTrust(size_t addon, bool load)
{
    if (const std::string* folder = RowFolder(addon)) app_->addons.AnswerTrust(*folder, load);
}

void AppHost::SetAddonEnabled(size_t addon, bool load)
{
    if (const std::string* folder = RowFolder(addon)) app_->addons.SetLoad(*folder, load);
}

void AppHost::SetAddonActive(size_t addon, bool off)
{
    if (const std::string* folder = RowFolder(addon)) app_->addons.SetActive(*folder, off);
}

void AppHost::SetAddonSetting(size_t addon, size_t setting, const EffectSetting& row)
{
    const std::string* folder = RowFolder(addon);
    if (!folder) return;
    const std::array<float, 4> values = RowValues(row);
    app_->addons.SetSetting(*folder, setting, values.data(), true);
}

const std::vector<EffectSetting>* AppHost::AddonSettings(size_t addon)
{
    const std::string* folder = RowFolder(addon);
    if (!folder) return nullptr;
    LauncherState& state = TheLauncherState();
    // One slot per row, so the index that RowFolder accepted is in range. The pointer returned
    // stays good until the number of rows changes, and asking for the same add-on again replaces
    // the contents.
    state.addon_controls.resize(state.addon_row_folders.size());
    std::vector<EffectSetting>& rows = state.addon_controls[addon];
    rows.clear();
    for (const AddonControl& control : app_->addons.DescribeControls(*folder))
        rows.push_back(DescribeAddonSetting(control));
    return &rows;
}

void AppHost::SetAddonControl(size_t addon, size_t control, const EffectSetting& row)
{
    const std::string* folder = RowFolder(addon);
    if (!folder) return;
    const std::array<float, 4> values = RowValues(row);
    app_->addons.SetControl(*folder, control, values.data());
}

void AppHost::OpenAddonsFolder()
{
    if (!app_->folders.dataFolderWritable) return;
    const std::filesystem::path folder = app_->folders.dataFolder / "Addons";
    platform::FolderProblem problem;
    // The folder is made before it is opened, since it may not exist before the first add-on is
    // installed.
    platform::HeldFolder::Make(folder, 0777, problem);
    TheLauncherState().open(fx::PathUtf8(folder));
}

void AppHost::ShowingAddons()
{
    // The callback posts an empty event, which GLFW allows from any thread, so a main loop waiting
    // for events wakes up and can show the result.
    app_->addons.LookForOfficial([] { glfwPostEmptyEvent(); });
}

}  // namespace launcher
