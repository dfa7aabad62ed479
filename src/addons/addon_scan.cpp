#include <algorithm>
#include <system_error>

#include "addons/addons.hpp"
#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "core/settings_file.hpp"
#include "effects/effect.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTrustSection = "ADDONS";

struct FoundFolder {
    std::string folder;
    AddonIni ini;
    std::string problem;
};

bool IsRegularFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::vector<FoundFolder> ListAddonFolders(const fs::path& addonsFolder)
{
    std::vector<FoundFolder> found;
    std::error_code error;
    fs::directory_iterator it(addonsFolder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        if (!it->is_directory(typeError) || !IsRegularFile(it->path() / "addon.ini")) continue;
        FoundFolder record;
        record.folder = fx::PathUtf8(it->path().filename());
        record.problem = ReadAddonIni(ReadIniText(it->path() / "addon.ini"), kAddonPlatform, record.ini);
        found.push_back(std::move(record));
    }
    // Byte order, a prefix first.
    std::sort(found.begin(), found.end(),
              [](const FoundFolder& a, const FoundFolder& b) { return a.folder < b.folder; });
    // The first folder in name order keeps an Id.
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i].problem.empty()) continue;
        for (size_t j = 0; j < i; ++j) {
            if (found[j].problem.empty() && found[j].ini.Id == found[i].ini.Id) {
                found[i].problem =
                    "The add-on in the folder " + found[j].folder + " has the same Id, " + found[i].ini.Id + ".";
                break;
            }
        }
    }
    return found;
}

// The problem found beyond addon.ini itself, or empty.
std::string LibraryProblem(const AddonIni& ini, const fs::path& folder)
{
    if (ini.Library.empty()) return "It isn't made for this system.";
    if (ini.Api < 2) {
        if (IsRegularFile(folder / ini.Library)) return {};
        return "Its library, " + ini.Library + ", is missing.";
    }
    return "It was built for version " + std::to_string(ini.Api) +
           " of Corvanta's add-ons, and this Corvanta has versions 1 to " + std::to_string(kAddonApiVersion) +
           ". Update Corvanta to use it.";
}

}  // namespace

void Addons::RemoveEntry(size_t index)
{
    Entry& entry = entries[index];
    Log(LogInfo, "Add-on removed: %s.", entry.folder.c_str());
    Library& library = *entry.library;
    // The add-on's work on the graphics card may still be running.
    if (library.instance || library.module) WaitForDeviceIdle();
    if (library.instance) {
        library.descriptor->Stop(library.instance);
        library.instance = nullptr;
        Log(LogInfo, "Add-on stopped: %s.", entry.ini.Id.c_str());
    }
    library.stopPending = false;
    FreeModule(entry);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void Addons::Scan()
{
    const std::vector<FoundFolder> found = ListAddonFolders(AddonsPath());
    for (size_t i = entries.size(); i-- > 0;) {
        const bool present = std::any_of(found.begin(), found.end(),
                                         [&](const FoundFolder& record) { return record.folder == entries[i].folder; });
        if (!present) RemoveEntry(i);
    }

    for (const FoundFolder& record : found) {
        Entry* entry = Find(record.folder);
        const bool isNew = entry == nullptr;
        if (entry && entry->library->module) continue;  // a loaded add-on keeps its description
        if (isNew) {
            entries.emplace_back();
            entry = &entries.back();
            entry->folder = record.folder;
        }
        const bool hadProblem = !entry->problem.empty();
        entry->ini = record.ini;
        entry->problem = record.problem;
        entry->iconPath.clear();
        entry->libraryDigest.clear();
        const fs::path folder = AddonsPath() / record.folder;
        if (!entry->ini.Icon.empty() && IsRegularFile(folder / entry->ini.Icon)) {
            entry->iconPath = fx::PathUtf8(folder / entry->ini.Icon);
        }
        if (!entry->problem.empty()) {
            entry->ini.Id.clear();
            if (entry->ini.Name.empty()) entry->ini.Name = record.folder;
        } else {
            entry->problem = LibraryProblem(entry->ini, folder);
        }
        CheckOfficial(*entry);
        if (isNew && entry->problem.empty()) {
            Log(LogInfo, "Add-on found: %s %s in %s, official=%d.", entry->ini.Id.c_str(), entry->ini.Version.c_str(),
                entry->folder.c_str(), entry->official ? 1 : 0);
        } else if (isNew) {
            Log(LogInfo, "The add-on in %s cannot be used: %s", entry->folder.c_str(), entry->problem.c_str());
        }
        if (entry->state == Waiting || entry->state == Ready || (hadProblem && entry->problem.empty())) {
            const int answer = TrustChoice(*entry);
            entry->state = entry->official || answer >= 0 ? Ready : Waiting;
        }
        if (isNew && entry->problem.empty() && entry->state == Waiting) {
            LogToMessages(LogInfo,
                          "%s in the Addons folder isn't an official add-on. It loads once you allow it on the "
                          "Add-ons page.",
                          entry->ini.Name.c_str());
        }
    }
    ++entriesGeneration;
    reevaluate = true;
}

int Addons::TrustChoice(const Entry& entry)
{
    if (!settingsText) settingsText = ReadIniText(SettingsPath());
    if (entry.ini.Id.empty()) return -1;
    const auto cached = trustCache.find(entry.ini.Id);
    if (cached != trustCache.end()) return cached->second;
    std::string value;
    int answer = -1;
    if (IniDocument::Parse(*settingsText).Get(kTrustSection, entry.ini.Id, value)) answer = value == "1" ? 1 : 0;
    trustCache[entry.ini.Id] = answer;
    return answer;
}

void Addons::SaveTrustChoice(const Entry& entry, bool load)
{
    if (entry.ini.Id.empty()) return;
    IniDocument document;
    if (ReadSettingsForEdit(SettingsPath(), document)) {
        document.Set(kTrustSection, entry.ini.Id, load ? "1" : "0");
        WriteSettingsDocument(SettingsPath(), document);
    }
    trustCache[entry.ini.Id] = load ? 1 : 0;
    reevaluate = true;
}

void Addons::AnswerTrust(const std::string& folder, bool load)
{
    Entry* entry = Find(folder);
    if (!entry || entry->state != Waiting) return;
    Log(LogInfo, "Add-on %s: the user said to %s.", entry->ini.Id.c_str(), load ? "load it" : "leave it");
    entry->state = Ready;
    ++entriesGeneration;
    SaveTrustChoice(*entry, load);
}

void Addons::SetLoad(const std::string& folder, bool load)
{
    Entry* entry = Find(folder);
    if (!entry) return;
    if (entry->state == Failed || entry->state == Waiting) entry->state = Ready;
    ++entriesGeneration;
    SaveTrustChoice(*entry, load);
    reevaluate = true;
}
