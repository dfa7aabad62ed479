#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <unordered_set>

#include "addons/addon_library_file.hpp"
#include "addons/addons.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "effects/effect.hpp"
#include "platform/sha256.hpp"
#include "platform/shared_library.hpp"

namespace {

constexpr uint32_t kDescriptorSize = sizeof(AddonDescriptor);
constexpr uint32_t kSettingRecordSize = sizeof(AddonSettingDecl);
constexpr uint32_t kFrameFlags = ADDON_READS_PICTURE_BEFORE | ADDON_WRITES_PICTURE_BEFORE | ADDON_WRITES_DEPTH |
                                 ADDON_READS_PICTURE_AFTER | ADDON_WRITES_PICTURE_AFTER | ADDON_WRITES_MOTION;

std::string TextOrEmpty(const char* text)
{
    return text ? text : "";
}

uint32_t ComponentsOf(uint32_t type)
{
    if (type == ADDON_SETTING_COLOUR_RGBA) return 4;
    if (type == ADDON_SETTING_COLOUR_RGB) return 3;
    return 1;
}

bool TakesFloatDefaults(uint32_t type)
{
    return type != ADDON_SETTING_SWITCH && type != ADDON_SETTING_INTEGER && type != ADDON_SETTING_CHOICE &&
           type != ADDON_SETTING_BUTTON;
}

// The choice texts one after another, each NUL-terminated, up to the empty one.
std::vector<std::string> SplitChoices(const char* choices)
{
    std::vector<std::string> list;
    if (!choices) return list;
    for (const char* item = choices; *item; item += std::strlen(item) + 1) list.emplace_back(item);
    return list;
}

Addons::SettingDecl KeptSetting(const AddonSettingDecl& declared)
{
    Addons::SettingDecl setting;
    setting.id = TextOrEmpty(declared.id);
    setting.label = declared.label ? declared.label : setting.id;
    setting.tooltip = TextOrEmpty(declared.tooltip);
    setting.group = TextOrEmpty(declared.group);
    setting.units = TextOrEmpty(declared.units);
    setting.type = declared.type;
    setting.min = declared.min;
    setting.max = declared.max;
    setting.components = ComponentsOf(declared.type);
    setting.choices = SplitChoices(declared.choices);
    for (uint32_t c = 0; c < setting.components; ++c) {
        float value = declared.defaults[c];
        if (TakesFloatDefaults(declared.type) && !std::isfinite(value)) value = 0.0f;
        setting.defaults[c] = value;
    }
    // Each default made valid against the defaults as they stand.
    for (uint32_t c = 0; c < setting.components; ++c) {
        setting.defaults[c] = ClampSettingValue(setting, c, setting.defaults[c]);
    }
    setting.values = setting.defaults;
    return setting;
}

// Setting ids become keys of INI files: a key holding "=" or a line break, or one that begins
// like a section line, would write lines that read back as something else, and the reader
// trims spaces and tabs off keys, so one with them at an end would never be found again.
bool IsStorableKey(const std::string& id)
{
    return id.find_first_of("=\r\n") == std::string::npos && (id.empty() || id.front() != '[') &&
           TrimBlanksView(id) == id;
}

// The reason the descriptor cannot be used, or empty.
std::string DescriptorProblem(const AddonDescriptor& copy)
{
    if (copy.api != CORVANTA_ADDON_API) {
        return "It was built for version " + std::to_string(copy.api) +
               " of Corvanta's add-ons, and this Corvanta has versions 1 to " + std::to_string(kAddonApiVersion) + ".";
    }
    const bool framesWithoutCall = (copy.flags & kFrameFlags) != 0 && !copy.ProcessFrame;
    const bool badTable = copy.settingCount > 0 && (!copy.settings || copy.settingRecordSize < kSettingRecordSize);
    if (!copy.Start || !copy.Stop || framesWithoutCall || badTable) return "It does not say what to call.";
    return {};
}

// The descriptor the library declares, copied; why it cannot be used, or empty.
std::string ReadDescriptor(void* module, AddonDescriptor& copy)
{
    const auto getAddon =
        reinterpret_cast<CorvantaGetAddonFunction>(platform::SharedLibrarySymbol(module, "CorvantaGetAddon"));
    const AddonDescriptor* declared = getAddon ? getAddon() : nullptr;
    if (!declared) return "It is not a Corvanta add-on: it has no CorvantaGetAddon.";
    if (declared->size < kDescriptorSize)
        return "It is not an add-on this Corvanta can use: what it says of itself is too short.";
    std::memcpy(&copy, declared, kDescriptorSize);
    return DescriptorProblem(copy);
}

const AddonSettingDecl& TableEntry(const AddonDescriptor& copy, uint32_t index, AddonSettingDecl& place)
{
    const char* base = reinterpret_cast<const char*>(copy.settings);
    std::memcpy(&place, base + static_cast<size_t>(index) * copy.settingRecordSize, kSettingRecordSize);
    return place;
}

}  // namespace

Addons::Library::~Library()
{
    if (module) platform::FreeSharedLibrary(module, moduleFolder, moduleName);
}

// Why the library that is open now may not be loaded, although the add-on was let load: it is no
// longer the file that was found official, and the user did not allow it themselves.
std::string Addons::ChangedSinceChecked(Entry& entry, const std::string& digest)
{
    if (digest == entry.libraryDigest) return {};
    const bool wasOfficial = entry.official;
    entry.libraryDigest = digest;
    CheckOfficial(entry);
    if (!wasOfficial || entry.official || TrustChoice(entry) == 1) return {};
    return "Its library changed after Corvanta found it official. It loads once you allow it on the Add-ons page.";
}

void Addons::LoadAddon(Entry& entry)
{
    Library& library = *entry.library;
    const std::filesystem::path path = AddonsPath() / entry.folder / entry.ini.Library;
    // Opened once and loaded through the folder it was opened in: what was judged and hashed is
    // what runs.
    AddonLibraryFile opened;
    std::string failure = OpenAddonLibrary(AddonsPath() / entry.folder, entry.ini.Library, opened);
    if (failure.empty()) failure = ChangedSinceChecked(entry, platform::Sha256OfFile(opened.file.fd));
    struct stat named {
    }, held{};
    if (failure.empty() &&
        (fstatat(opened.folder.fd, opened.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
         fstat(opened.file.fd, &held) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino))
        failure = "Its library changed while Corvanta loaded it.";
    std::string reason;
    void* module = failure.empty() ? platform::LoadSharedLibrary(opened.folder.fd, opened.name, reason) : nullptr;
    if (failure.empty() && !module) failure = "The system could not load it (" + reason + ").";
    AddonDescriptor copy{};
    if (failure.empty()) failure = ReadDescriptor(module, copy);
    std::vector<SettingDecl> settings;
    // INI keys ignore ASCII case, so ids that differ only in case would share one value.
    std::unordered_set<std::string> keys;
    for (uint32_t i = 0; failure.empty() && i < copy.settingCount; ++i) {
        AddonSettingDecl place;
        settings.push_back(KeptSetting(TableEntry(copy, i, place)));
        const std::string& id = settings.back().id;
        if (!IsStorableKey(id) || !keys.insert(AsciiLower(id)).second) {
            failure =
                "One of its setting ids cannot be stored: ids hold no \"=\" or line breaks, do not begin "
                "with \"[\" and do not begin or end with a space or tab.";
        }
    }
    if (!failure.empty()) {
        if (module) platform::FreeSharedLibrary(module, opened.folder.Release(), opened.name);
        MarkFailed(entry, failure);
        return;
    }

    library.module = module;
    library.moduleFolder = opened.folder.Release();
    library.moduleName = opened.name;
    library.descriptorCopy = copy;
    library.descriptor = &library.descriptorCopy;
    {
        std::lock_guard<std::mutex> lock(loadedFolders->mutex);
        loadedFolders->folders.insert(entry.folder);
    }
    entry.settings = std::move(settings);
    LoadSettingValues(entry);
    Log(LogInfo, "Add-on loaded: %s from %s, api=%u, flags=%u, settings=%u.", platform::Name(entry.ini.Id),
        platform::Name(fx::PathUtf8(path)), copy.api, copy.flags, copy.settingCount);
}
