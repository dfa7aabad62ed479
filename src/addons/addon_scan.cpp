/*
 * Keeps the entries in step with the add-on folders on disk and keeps the user's choice of which
 * add-ons may load. Scan lists the folders, removes entries whose folder is gone, and refreshes
 * the description, problem and state of those that aren't loaded. It starts nothing itself: like
 * the trust functions, it sets reevaluate, and the next Upkeep acts on it. Choices are stored by
 * Id in the settings file and answered from trustCache once known.
 */
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <system_error>

#include "addons/addons.hpp"
#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "core/settings_file.hpp"
#include "effects/effect.hpp"
#include "platform/escaped_text.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/held_folder.hpp"
#include "platform/files/judged_files.hpp"
#include "platform/files/other_users.hpp"
#include "platform/files/own_files.hpp"
#include "platform/files/regular_files.hpp"

namespace fs = std::filesystem;

namespace {

// Each key in this section is an add-on's Id, with "1" for load and "0" for leave.
constexpr const char* kTrustSection = "ADDONS";

// One folder that was opened and had something to say in addon.ini, good or bad. An empty problem
// means no fault was found so far; held keeps the judged folder open, so later checks look inside
// that very folder instead of following its path again.
struct FoundFolder {
    std::string folder;
    AddonIni ini;
    std::string problem;
    platform::HeldFolder held;
};

// A file of the add-on's that the judged open refused, named with why and where a link led, and
// how the user mends it where it is their own.
std::string LeftOut(const platform::FolderProblem& problem)
{
    return problem.WithRemedy(problem.Text() + ", so Corvanta leaves it out.");
}

bool IsRegularFileBeneath(const platform::HeldFolder& folder, const std::string& relative)
{
    // A folder or another special file under the given name counts as no file.
    struct stat facts {};
    return platform::LookBeneath(folder, relative, facts) && S_ISREG(facts.st_mode);
}

// The add-on folders, each judged along its whole path and held: a folder of another user's, or
// one that others can change, is left out and named in refused. The "Addons" folder itself may
// be a shared one that the user's own link leads to, as every folder in it is judged alone.
std::vector<FoundFolder> ListAddonFolders(const fs::path& addonsFolder, std::vector<platform::FolderProblem>& refused)
{
    std::vector<FoundFolder> found;
    platform::FolderProblem problem;
    const platform::HeldFolder addons =
        platform::HeldFolder::Open(addonsFolder, problem, platform::FolderUse::NewFilesOnly);
    // Just a refusal is reported; other failures, such as a missing folder, pass quietly.
    if (problem.error == std::errc::operation_not_permitted) refused.push_back(problem);
    std::vector<std::string> names;
    // An empty list makes Scan remove every entry.
    if (!addons || !platform::ListNames(addons.Descriptor(), names)) return found;
    for (const std::string& name : names) {
        FoundFolder record;
        record.held = addons.OpenBelow(name, problem);
        if (problem.error == std::errc::operation_not_permitted) refused.push_back(problem);
        if (!record.held) continue;
        std::string text;
        const bool read = platform::ReadOwnFile(record.held, "addon.ini", kLargestIniFile, text, problem);
        // A read that fails without naming a problem means the folder is passed over silently.
        // With a problem it is kept, so that the user sees the entry and why it can't be used.
        if (!read && !problem) continue;
        record.folder = name;
        record.problem = read ? ReadAddonIni(text, kAddonPlatform, record.ini) : LeftOut(problem);
        found.push_back(std::move(record));
    }
    // Byte order, a prefix first.
    std::sort(found.begin(), found.end(),
              [](const FoundFolder& a, const FoundFolder& b) { return a.folder < b.folder; });
    // The first folder in name order keeps an Id.
    for (size_t i = 0; i < found.size(); ++i) {
        // A folder with a problem of its own neither claims an Id nor is checked for a clash.
        if (!found[i].problem.empty()) continue;
        for (size_t j = 0; j < i; ++j) {
            // With folders a, b and c all using one Id, a keeps it; b gets a problem naming a, and
            // so does c, since the search starts from the first folder. The sort above makes this
            // the same on every scan, whatever order the system lists the folders in.
            if (found[j].problem.empty() && found[j].ini.Id == found[i].ini.Id) {
                found[i].problem = "The add-on in the folder " + platform::EscapedText(found[j].folder) +
                                   " has the same Id, " + platform::EscapedText(found[i].ini.Id) + ".";
                break;
            }
        }
    }
    return found;
}

// The problem found beyond addon.ini itself, or empty.
std::string LibraryProblem(const AddonIni& ini, const platform::HeldFolder& folder)
{
    if (ini.Library.empty()) return "It isn't made for this system.";
    if (ini.Api < 2) {
        platform::FolderProblem problem;
        // Opened merely to learn whether it can be; the descriptor closes on return and nothing is
        // loaded.
        const platform::UniqueDescriptor file(platform::OpenJudgedFile(folder, ini.Library, problem));
        if (file.fd >= 0) return {};
        // A refused library gets the reason it was refused, so it isn't mistaken for a missing
        // one.
        if (problem.error == std::errc::operation_not_permitted) return LeftOut(problem);
        return "Its library, " + platform::EscapedText(ini.Library) + ", is missing.";
    }
    return "It was built for version " + std::to_string(ini.Api) +
           " of Corvanta's add-ons, and this Corvanta has versions 1 to " + std::to_string(kAddonApiVersion) +
           ". Update Corvanta to use it.";
}

}  // namespace

// Erasing shifts the entries after index and makes pointers and references to them stale, so
// callers look entries up again. It leaves entriesGeneration to Scan, which moves it at its end.
void Addons::RemoveEntry(size_t index)
{
    Entry& entry = entries[index];
    Log(LogInfo, "Add-on removed: %s.", platform::Name(entry.folder));
    Library& library = *entry.library;
    // The add-on's work on the graphics card may still be running.
    if (library.instance || library.module) WaitForDeviceIdle();
    if (library.instance) {
        library.descriptor->Stop(library.instance);
        library.instance = nullptr;
        Log(LogInfo, "Add-on stopped: %s.", platform::Name(entry.ini.Id));
    }
    library.stopPending = false;
    // After Stop, whose code lies in the module, and before the erase, as it needs the entry's
    // folder name.
    FreeModule(entry);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

// Safe to repeat at will: unchanged folders keep their entries, and a loaded add-on whose folder
// has vanished is stopped and unloaded.
void Addons::Scan()
{
    // Each scan judges the add-ons' folders with the account databases as they are now.
    platform::RereadAccounts();
    std::vector<platform::FolderProblem> refused;
    const std::vector<FoundFolder> found = ListAddonFolders(AddonsPath(), refused);
    std::set<std::string> stillLeftOut;
    for (const platform::FolderProblem& problem : refused) {
        const std::string text = problem.Text();
        // A warning is given once while its text stays the same. As leftOut is replaced by this
        // scan's set, a folder that was mended and is refused again later is reported anew.
        if (!leftOut.count(text))
            LogToMessages(LogWarning, "%s",
                          platform::Said(problem.WithRemedy(text + ", so Corvanta leaves its add-ons out.")));
        stillLeftOut.insert(text);
    }
    leftOut = std::move(stillLeftOut);
    // Goes backwards because RemoveEntry shifts what follows. With three entries i takes 2, 1 and
    // 0, and removing 2 leaves the places of 0 and 1 as they were.
    for (size_t i = entries.size(); i-- > 0;) {
        const bool present = std::any_of(found.begin(), found.end(),
                                         [&](const FoundFolder& record) { return record.folder == entries[i].folder; });
        if (!present) RemoveEntry(i);
    }

    for (const FoundFolder& record : found) {
        // Looked up afresh in each round, since emplace_back may move all entries.
        Entry* entry = Find(record.folder);
        const bool isNew = entry == nullptr;
        if (entry && entry->library->module) continue;  // a loaded add-on keeps its description
        if (isNew) {
            entries.emplace_back();
            entry = &entries.back();
            entry->folder = record.folder;
        }
        // Noted before the problem is overwritten; the state step below needs to know whether one
        // has just gone away.
        const bool hadProblem = !entry->problem.empty();
        entry->ini = record.ini;
        entry->problem = record.problem;
        entry->iconPath.clear();
        entry->libraryDigest.clear();
        const fs::path folder = AddonsPath() / record.folder;
        if (!entry->ini.Icon.empty() && IsRegularFileBeneath(record.held, entry->ini.Icon)) {
            entry->iconPath = fx::PathUtf8(folder / entry->ini.Icon);
        }
        if (!entry->problem.empty()) {
            // Without an Id the entry has no trust answer and none can be saved for it. The
            // folder's name stands in where addon.ini gave none. A problem found by LibraryProblem
            // leaves the Id in place.
            entry->ini.Id.clear();
            if (entry->ini.Name.empty()) entry->ini.Name = record.folder;
        } else {
            entry->problem = LibraryProblem(entry->ini, record.held);
        }
        // Comes before the state is chosen, because that depends on entry->official.
        CheckOfficial(*entry);
        if (isNew && entry->problem.empty()) {
            Log(LogInfo, "Add-on found: %s %s in %s, official=%d.", platform::Name(entry->ini.Id),
                platform::Name(entry->ini.Version), platform::Name(entry->folder), entry->official ? 1 : 0);
        } else if (isNew) {
            Log(LogInfo, "The add-on in %s cannot be used: %s", platform::Name(entry->folder),
                platform::Said(entry->problem));
        }
        // A Failed entry normally stays Failed over a rescan. If it failed for a missing library
        // and the file is there now, its problem has cleared and it becomes Ready or Waiting
        // again. An entry that still has a problem may pass here too; Reevaluate then sets it to
        // Failed.
        if (entry->state == Waiting || entry->state == Ready || (hadProblem && entry->problem.empty())) {
            const int answer = TrustChoice(*entry);
            entry->state = entry->official || answer >= 0 ? Ready : Waiting;
        }
        if (isNew && entry->problem.empty() && entry->state == Waiting) {
            LogToMessages(LogInfo,
                          "%s in the Addons folder isn't an official add-on. It loads once you allow it on the "
                          "Add-ons page.",
                          platform::Name(entry->ini.Name));
        }
    }
    ++entriesGeneration;
    reevaluate = true;
}

// Returns 1 for load, 0 for leave and -1 for no answer or no Id. The settings text is read on
// first use, and the answer for an Id is cached, -1 included, so the file isn't parsed for it on
// every evaluation.
int Addons::TrustChoice(const Entry& entry)
{
    if (!settingsText) settingsText = ReadIniText(SettingsPath());
    if (entry.ini.Id.empty()) return -1;
    const auto cached = trustCache.find(entry.ini.Id);
    if (cached != trustCache.end()) return cached->second;
    std::string value;
    int answer = -1;
    // Any stored value other than "1" counts as a refusal.
    if (IniDocument::Parse(*settingsText).Get(kTrustSection, entry.ini.Id, value)) answer = value == "1" ? 1 : 0;
    trustCache[entry.ini.Id] = answer;
    return answer;
}

void Addons::SaveTrustChoice(const Entry& entry, bool load)
{
    if (entry.ini.Id.empty()) return;
    IniDocument document;
    // The file is read again instead of using settingsText, so the edit is made on its present
    // content. If that fails nothing is written.
    if (ReadSettingsForEdit(SettingsPath(), document)) {
        document.Set(kTrustSection, entry.ini.Id, load ? "1" : "0");
        WriteSettingsDocument(SettingsPath(), document);
    }
    // Set even when the file could not be edited, so the choice still holds for this run.
    // TrustChoice asks this cache before settingsText, so the older text there does no harm.
    trustCache[entry.ini.Id] = load ? 1 : 0;
    reevaluate = true;
}

void Addons::AnswerTrust(const std::string& folder, bool load)
{
    Entry* entry = Find(folder);
    // Just an open question can be answered; a late or repeated answer changes nothing.
    if (!entry || entry->state != Waiting) return;
    Log(LogInfo, "Add-on %s: the user said to %s.", platform::Name(entry->ini.Id),
        platform::Said(load ? "load it" : "leave it"));
    // Ready also after a refusal: it says the question is settled, while Reevaluate reads the
    // saved answer to decide whether to start.
    entry->state = Ready;
    ++entriesGeneration;
    SaveTrustChoice(*entry, load);
}

// Works in any state, unlike AnswerTrust. Failed turns to Ready so that Reevaluate tries the
// add-on again; a Running one keeps its state here and is stopped by Reevaluate if load is false.
void Addons::SetLoad(const std::string& folder, bool load)
{
    Entry* entry = Find(folder);
    if (!entry) return;
    if (entry->state == Failed || entry->state == Waiting) entry->state = Ready;
    ++entriesGeneration;
    SaveTrustChoice(*entry, load);
    // SaveTrustChoice returns early for an entry without an Id, yet its state may just have
    // changed, and Reevaluate has to set it back to Failed.
    reevaluate = true;
}
