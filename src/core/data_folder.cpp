/*
 * Finds the program's folders, turns paths into stored text and back, and words the messages for a
 * data folder that cannot be used. The executable's folder is the base of it all: stored relative
 * paths are resolved against it, and presets lie beneath it. The path functions take both base
 * folders as an argument, so they give the same result for the same input whatever the machine.
 * The folder and whether it is writable are each found once and kept for the run.
 */
#include "core/data_folder.hpp"

#include "core/comma_list.hpp"
#include "core/own_file_left_out.hpp"
#include "core/path_text.hpp"
#include "platform/files/executable_folder.hpp"
#include "platform/folder_access.hpp"
#include "platform/shell_quoting.hpp"
#include "platform/files/known_folders.hpp"
#include "platform/files/held_folder.hpp"
#include "platform/escaped_text.hpp"

namespace {

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Bytes from 0x80 up pass, so UTF-8 characters in a title stay whole.
bool IsUnsafeFileNameByte(unsigned char c)
{
    return c < 0x20 || c == 0x7F ||
           std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

// In UTF-8 these bytes only carry on a character and never begin one. The cast matters where char
// is signed, as 0x80 would compare as negative.
bool IsContinuationByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace

const std::filesystem::path& DataFolder()
{
    // Never destroyed, as the online threads that may outlive the main one read it too.
    static const std::filesystem::path& folder = *new std::filesystem::path(platform::ExecutableFolder());
    return folder;
}

std::string DataFolderProblem()
{
    if (DataFolder().empty()) return "Corvanta cannot find your home folder. Set HOME and try again.";
    platform::FolderProblem problem;
    // Only a refusal by the judgement counts as a problem here; a folder that fails to open for
    // another reason gives an empty text too.
    if (platform::HeldFolder::Open(DataFolder(), problem) || problem.error != std::errc::operation_not_permitted)
        return {};
    // Chooses the wording: "there" when the refused element is the data folder, else the folder is
    // named, as the fault lies elsewhere on its way.
    const bool itself = problem.element == DataFolder().lexically_normal();
    const std::string sentence =
        problem.Text() + ", so Corvanta does not keep its files " +
        (itself ? std::string("there") : "in " + platform::EscapedText(DataFolder().string())) + ".";
    // Another user's folder is never the user's to mend.
    const std::string mended = problem.WithRemedy(sentence);
    return mended != sentence ? mended : sentence + " Install Corvanta in a folder of your own.";
}

std::filesystem::path PresetsRootFolder()
{
    return DataFolder() / "presets";
}

std::filesystem::path UserProfileFolder()
{
    return platform::HomeFolder();
}

std::filesystem::path ScreenshotsFolder()
{
    platform::FolderProblem refused;
    const std::filesystem::path pictures = platform::PicturesFolder(&refused);
    if (refused) WarnOfOwnFileLeftOut(refused, {});
    return ScreenshotsFolderFrom(pictures, UserProfileFolder(), DataFolder());
}

// The first known folder wins: with no Pictures folder and the profile /home/a, the result is
// /home/a/Pictures/Corvanta.
std::filesystem::path ScreenshotsFolderFrom(const std::filesystem::path& picturesFolder,
                                            const std::filesystem::path& profileFolder,
                                            const std::filesystem::path& dataFolder)
{
    if (!picturesFolder.empty()) return picturesFolder / "Corvanta";
    if (!profileFolder.empty()) return profileFolder / "Pictures" / "Corvanta";
    return dataFolder / "Screenshots";
}

SettingsFolders CurrentSettingsFolders()
{
    return {DataFolder(), UserProfileFolder()};
}

std::string SettingsPathText(const std::filesystem::path& path, const SettingsFolders& folders)
{
    const std::string text = path.string();
    const std::string relative = RelativePathText(text, folders.dataFolder.string());
    // Compares with the separator included, so a folder named "..old" inside the data folder still
    // counts as inside, while "../old" is stored as the full path.
    const bool inside = !relative.empty() && relative != ".." && relative.compare(0, 3, "../") != 0 &&
                        relative.compare(0, 3, "..\\") != 0;
    return inside ? relative : text;
}

std::filesystem::path ResolveSettingsPath(std::string_view text, const SettingsFolders& folders)
{
    if (text == "~" || text.substr(0, 2) == "~/") {
        // A lone "~" is one byte long, and substr(2) on it would throw. "~/Shots" leaves "Shots",
        // "~" leaves nothing.
        const std::string_view rest = text.substr(std::min<std::size_t>(2, text.size()));
        if (folders.profileFolder.empty()) return JoinPathText({}, rest);
        return JoinPathText(folders.profileFolder.string(), rest);
    }
    if (IsAbsolutePathText(text)) return std::filesystem::path(text);
    return JoinPathText(folders.dataFolder.string(), text);
}

std::vector<std::filesystem::path> ParsePathList(std::string_view text, const SettingsFolders& folders)
{
    std::vector<std::filesystem::path> paths;
    for (const std::string& piece : SplitCommaList(text)) {
        std::string_view item = piece;
        if (EndsWith(item, "/**")) item.remove_suffix(3);
        if (EndsWith(item, "\\**")) item.remove_suffix(3);
        if (!item.empty()) paths.push_back(ResolveSettingsPath(item, folders));
    }
    return paths;
}

std::string JoinPathList(const std::vector<std::filesystem::path>& paths, const SettingsFolders& folders)
{
    std::string text;
    for (const std::filesystem::path& path : paths) {
        const std::string item = SettingsPathText(path, folders);
        if (item.empty()) continue;
        if (!text.empty()) text += ',';
        text += item;
    }
    return text;
}

std::string FileNameFromTitle(std::string title)
{
    for (char& c : title) {
        if (IsUnsafeFileNameByte(static_cast<unsigned char>(c))) c = ' ';
    }
    // With only dots and spaces in the title the search gives npos, and the whole title is erased.
    title.erase(0, title.find_first_not_of(". "));
    if (title.size() > 80) {
        std::size_t cut = 80;
        while (cut > 0 && IsContinuationByte(title[cut])) --cut;
        title.resize(cut);
    }
    // Trimmed after the cut, which can leave a space or dot at the end. What is empty by now gets
    // the fixed name.
    const std::size_t last = title.find_last_not_of(". ");
    title.resize(last == std::string::npos ? 0 : last + 1);
    return title.empty() ? "Corvanta" : title;
}

bool DataFolderWritable()
{
    // Kept for the run, so a change of the folder's permissions shows only after a restart.
    static const bool writable = platform::MayChangeFilesIn(DataFolder());
    return writable;
}

std::string UnwritableFolderRemedy(const std::filesystem::path& folder, const std::string& purpose)
{
    const std::string forWhat = purpose.empty() ? "" : " " + purpose;
    // chmod is suggested only for the user's own folder, and the path is quoted because the
    // command is meant to be pasted into a shell.
    if (platform::OwnFolderRefusesChanges(folder))
        return "The folder is yours: make it writable" + forWhat + ", for example with chmod u+w " +
               platform::ShellQuoted(folder.string()) + ".";
    // Where the user's link leads into a folder that is not theirs, that is the cause to name.
    const std::string led = platform::LeadsToFolderOfOthers(folder);
    return (led.empty() ? "" : "It " + led + ". ") + "Install Corvanta for yourself with its setup" + forWhat + ".";
}

std::string UnwritableDataFolderText()
{
    return "You cannot change files in " + platform::EscapedText(DataFolder().string()) +
           ", so the settings, presets and effects you add are not kept. " + UnwritableFolderRemedy(DataFolder());
}
