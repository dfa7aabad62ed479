#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The folder of the executable, which holds every file of the program's own; empty when that
// folder cannot be found, and the program then refuses to run. Computed once, safe from any
// thread.
const std::filesystem::path& DataFolder();
// Why the program cannot keep its files in the data folder: there is none, or users other than
// this one could change it or a folder on its way (see platform::HeldFolder), and swap it or
// plant links in it. Empty when it can; the program then takes every link in the folder for the
// user's own.
std::string DataFolderProblem();
// Where every game's presets folder lies.
std::filesystem::path PresetsRootFolder();
// The user's home folder; empty when unknown.
std::filesystem::path UserProfileFolder();
// Where screenshots and frame-timing files go.
std::filesystem::path ScreenshotsFolder();

// The folders against which stored path texts are read and written.
struct SettingsFolders {
    std::filesystem::path dataFolder;
    std::filesystem::path profileFolder;
};
SettingsFolders CurrentSettingsFolders();

// Paths inside the data folder are stored relative to it, others as given; "~/" at the start
// of a stored text names the user's profile folder.
std::string SettingsPathText(const std::filesystem::path& path,
                             const SettingsFolders& folders = CurrentSettingsFolders());
std::filesystem::path ResolveSettingsPath(std::string_view text,
                                          const SettingsFolders& folders = CurrentSettingsFolders());
// A comma-separated list of stored paths; a trailing "/**" or "\**" is dropped from each item.
std::vector<std::filesystem::path> ParsePathList(std::string_view text,
                                                 const SettingsFolders& folders = CurrentSettingsFolders());
std::string JoinPathList(const std::vector<std::filesystem::path>& paths,
                         const SettingsFolders& folders = CurrentSettingsFolders());

// A safe, never empty file-name stem made of a title, at most 80 bytes long.
std::string FileNameFromTitle(std::string title);

// The screenshots folder chosen from the system's Pictures folder and the profile folder (either
// may be empty).
std::filesystem::path ScreenshotsFolderFrom(const std::filesystem::path& picturesFolder,
                                            const std::filesystem::path& profileFolder,
                                            const std::filesystem::path& dataFolder);

// Whether this user may change files in the data folder. An install that another user made (the
// administrator's in /opt, say) serves that user: anyone may run it, but keeps nothing there.
// Judged once.
bool DataFolderWritable();
// The one sentence that says so at start, naming the folder, what follows and what the user can
// do about it.
std::string UnwritableDataFolderText();
// What the user can do about a data folder they cannot change: make it writable when it is
// their own, else install the program for themselves; a sentence, with the purpose (such as
// "to add them") after the deed when one is given.
std::string UnwritableFolderRemedy(const std::filesystem::path& folder, const std::string& purpose = {});
