/*
 * Drives the life of the add-ons: it starts, updates, notifies and stops them, and frees their
 * modules. Init stores the runtime and host that later calls use, so it has to come first; it then
 * scans the folders and runs a first Upkeep. Upkeep compares the present status with the one kept
 * in last, tells running add-ons what changed, updates them, and calls Reevaluate when something
 * may have altered which of them run. An add-on that fails is merely marked, and Reevaluate stops
 * it once the graphics card is idle. Changes to entries or their states move entriesGeneration, so
 * cached views know to refresh.
 */
#include <algorithm>
#include <cstring>
#include <system_error>

#include "addons/addons.hpp"
#include "addons/official_releases.hpp"
#include "addons/vulkan_addon_exchange.hpp"
#include "core/gpu/gpu_barriers.hpp"
#include "core/comma_list.hpp"
#include "core/data_folder.hpp"
#include "platform/files/held_folder.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "effects/effect.hpp"
#include "effects/runtime.hpp"
#include "platform/shared_library.hpp"

namespace {

constexpr const char* kHdrMessage = "It doesn't take HDR pictures, so it's off while the game's picture is HDR.";

// The text an add-on wrote into its error buffer, never read past the buffer.
std::string BufferText(const char (&buffer)[ADDON_ERROR_SIZE])
{
    // An add-on may fill the whole buffer and leave no terminator; strnlen then yields the full
    // ADDON_ERROR_SIZE bytes.
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

// Holding back leaves the state at Running, and a change in the result is what Reevaluate acts on.
// An add-on with ADDON_WRITES_PICTURE_AFTER alone is held in HDR; with ADDON_TAKES_HDR as well it
// is not.
bool IsHeldBackByHdr(const Addons::Entry& entry, bool hdr)
{
    const AddonDescriptor* descriptor = entry.library->descriptor;
    return hdr && entry.state == Addons::Running && descriptor &&
           (descriptor->flags & (ADDON_WRITES_PICTURE_BEFORE | ADDON_WRITES_PICTURE_AFTER)) != 0 &&
           (descriptor->flags & ADDON_TAKES_HDR) == 0;
}

}  // namespace

Addons::Addons() : makeExchange(MakeVulkanAddonExchange), dataFolder(DataFolder()) {}

Addons::~Addons()
{
    StopAll();
}

// Has to come before Stop or unloading, as commands already submitted may still use what an add-on
// made. Without a device there is nothing to wait for.
void Addons::WaitForDeviceIdle()
{
    if (gVulkan.device) vkDeviceWaitIdle(gVulkan.device);
}

void Addons::Init(fx::Runtime& effectRuntime, AddonHost& addonHost)
{
    runtime = &effectRuntime;
    host = &addonHost;
    // The steps capture this, which works because the manager can't be copied, and they read
    // runtime at the time of the call.
    effectSteps.setInput = [this](VkCommandBuffer commands, const fx::InputPicture& picture) {
        runtime->SetInput(commands, picture, true);
    };
    effectSteps.render = [this](VkCommandBuffer commands) { runtime->Render(commands, true); };
    effectSteps.barrier = FullBarrier;
    // The present status becomes the baseline, so the first Upkeep doesn't report as news what was
    // already true before Init.
    const AddonHostStatus status = host->GetStatus();
    last = status;
    lastChangeCount = runtime->technique_version;

    official = LoadCachedOfficialAddons(dataFolder);
    for (const Official& addon : official) {
        Log(LogInfo, "Official add-on: %s %s, %s.", platform::Name(addon.description.Id),
            platform::Name(addon.description.Version), platform::Name(addon.description.Library));
    }

    // Made along a way that is judged; the scan judges it again, as it does every time.
    platform::FolderProblem problem;
    // The outcome isn't read here: if the folder can't be opened afterwards, Scan simply finds no
    // add-ons.
    platform::HeldFolder::Make(AddonsPath(), 0777, problem, platform::FolderUse::NewFilesOnly);
    Scan();
    Upkeep();
}

void Addons::Upkeep()
{
    CollectOfficial();
    const uint64_t presetLoads = runtime->preset_version;
    const bool presetLoaded = presetLoads != lastPresetLoads;
    lastPresetLoads = presetLoads;
    // The flag is cleared before add-ons are called, so a request raised during this pass survives
    // for the next one.
    bool ask = reevaluate;
    reevaluate = false;
    if (runtime->hdr != lastHdr) ask = true;
    lastHdr = runtime->hdr;

    // The preset's values are loaded before the event goes out, so an add-on reacting to it
    // doesn't work with the former preset's values.
    if (presetLoaded) {
        for (Entry& entry : entries) {
            if (entry.library->descriptor) LoadSettingValues(entry);
        }
    }
    const AddonHostStatus status = host->GetStatus();
    if (status.attached != last.attached) {
        if (status.attached) {
            Broadcast(ADDON_EVENT_ATTACHED, 0, status.gameName);
        } else {
            // The game is already gone from the new status, so its name comes from the last pass.
            Broadcast(ADDON_EVENT_DETACHED, 0, last.gameName);
        }
    }
    if (presetLoaded) Broadcast(ADDON_EVENT_PRESET_LOADED, 0, fx::PathUtf8(runtime->preset_path));
    if (runtime->technique_version != lastChangeCount) {
        Broadcast(ADDON_EVENT_EFFECTS_CHANGED, 0, "");
        lastChangeCount = runtime->technique_version;
    }
    if (status.effectsOn != last.effectsOn) Broadcast(ADDON_EVENT_EFFECTS_SHOWN, status.effectsOn ? 1 : 0, "");
    if (status.menuOpen != last.menuOpen) Broadcast(ADDON_EVENT_MENU_OPEN, status.menuOpen ? 1 : 0, "");
    // Replaced after all comparisons, yet before UpdateAddons and Reevaluate, which read last.time
    // and last.attached.
    last = status;

    UpdateAddons();
    // An Update that failed just now leaves a stop pending, and this lets Reevaluate carry it out
    // in the same pass.
    if (std::any_of(entries.begin(), entries.end(), [](const Entry& entry) { return entry.library->stopPending; })) {
        ask = true;
    }
    if (ask) Reevaluate();
}

void Addons::UpdateAddons()
{
    for (Entry& entry : entries) {
        Library& library = *entry.library;
        // An add-on that is off in the preset keeps its instance and still gets events through
        // SendEvent; it just isn't updated.
        if (entry.state != Running || entry.offInPreset || !library.instance || library.stopPending ||
            !library.descriptor->Update) {
            continue;
        }
        AddonUpdateInfo info{};
        info.size = sizeof info;
        info.values = library.values.data();
        info.time = last.time;
        char error[ADDON_ERROR_SIZE] = {};
        if (!library.descriptor->Update(library.instance, &info, error, ADDON_ERROR_SIZE)) {
            const std::string text = BufferText(error);
            MarkFailed(entry, text.empty() ? "Its update failed, and it did not say why." : text);
        }
        // A button press lasts for one Update, even one that failed. Each setting owns four
        // floats, so the button at index 3 is reset at values[12].
        for (size_t i = 0; i < entry.settings.size(); ++i) {
            if (entry.settings[i].type == ADDON_SETTING_BUTTON) library.values[i * 4] = 0.0f;
        }
    }
}

// Works in two passes: the first brings each entry to what the user's choice allows, the second
// derives the HDR hold and the need for a depth image from the resulting states. It may call Start
// and Stop, so it mustn't run inside an add-on's own call.
void Addons::Reevaluate()
{
    for (Entry& entry : entries) {
        Library& library = *entry.library;
        if (!entry.problem.empty()) {
            entry.state = Failed;
            entry.message = entry.problem;
            continue;
        }
        const int answer = TrustChoice(entry);
        // TrustChoice gives 1, 0 or -1 for no answer. With -1 an official add-on runs and another
        // one waits for the user; an explicit 0 stops both kinds. A folder being installed may not
        // run whatever the answer.
        const bool mayRun = installing.count(entry.folder) == 0 && (entry.official ? answer != 0 : answer == 1);
        const int32_t restingState = entry.official || answer >= 0 ? Ready : Waiting;
        // Nothing needs tearing down here: no stop is pending, and the add-on is either allowed or
        // not loaded. An allowed one that has Failed stays so, as Start is tried from Ready alone.
        if (!library.stopPending && (mayRun || !library.module)) {
            if (mayRun && entry.state == Ready) {
                StartAddon(entry);
            } else if (!mayRun) {
                entry.state = restingState;
            }
            continue;
        }
        // Reached with a stop pending or with a loaded add-on that is no longer allowed. A failed
        // one that is still allowed keeps its module and its Failed state, unless SetLoad has made
        // it Ready since; then it starts again at once.
        WaitForDeviceIdle();
        StopAddon(entry, false);
        if (mayRun) {
            if (entry.state == Ready) StartAddon(entry);
        } else {
            StopAddon(entry, true);
            entry.state = restingState;
        }
    }
    bool depthWanted = false;
    for (Entry& entry : entries) {
        const bool held = IsHeldBackByHdr(entry, runtime->hdr);
        // Message and log change just when the hold begins or ends, not on every evaluation.
        if (held != entry.heldBackByHdr) {
            entry.heldBackByHdr = held;
            if (held) {
                entry.message = kHdrMessage;
                LogToMessages(LogInfo, "%s doesn't take HDR pictures, so it's off while the game's picture is HDR.",
                              platform::Name(entry.ini.Name));
            } else if (entry.state != Failed) {
                // A failure also ends the hold, since a hold needs Running; the check above keeps
                // the failure's text from being wiped.
                entry.message.clear();
            }
        }
        const AddonDescriptor* descriptor = entry.library->descriptor;
        if (entry.state == Running && !held && descriptor && (descriptor->flags & ADDON_WRITES_DEPTH) != 0) {
            depthWanted = true;
        }
    }
    runtime->SetDepthImageWanted(depthWanted);
    ++entriesGeneration;
}

// Expects a Ready entry without an instance. The module may still be loaded from an earlier run,
// and is then used again. If loading leaves no descriptor, there is nothing to start.
void Addons::StartAddon(Entry& entry)
{
    Library& library = *entry.library;
    if (!library.module) LoadAddon(entry);
    if (!library.descriptor) return;
    // Start receives the table, so it must be filled by then. The table lives in the Library
    // behind a shared pointer, so its address holds even when the entries vector moves its
    // elements.
    FillHostContext(entry);
    char error[ADDON_ERROR_SIZE] = {};
    library.instance = library.descriptor->Start(&library.context.table, error, ADDON_ERROR_SIZE);
    if (!library.instance) {
        const std::string text = BufferText(error);
        entry.state = Failed;
        entry.message = text.empty() ? "It did not start, and did not say why." : text;
        library.stopPending = false;
        LogToMessages(LogError, "%s stopped: %s", platform::Name(entry.ini.Name), platform::Said(entry.message));
        ++entriesGeneration;
        return;
    }
    entry.state = Running;
    entry.message.clear();
    ++entriesGeneration;
    Log(LogInfo, "Add-on started: %s.", platform::Name(entry.ini.Id));
    // The add-on missed earlier broadcasts, so it is told about the current game and preset now.
    // SendEvent drops events for entries that aren't Running, hence the state is set first.
    if (last.attached) SendEvent(entry, ADDON_EVENT_ATTACHED, 0, last.gameName);
    if (!runtime->preset_path.empty())
        SendEvent(entry, ADDON_EVENT_PRESET_LOADED, 0, fx::PathUtf8(runtime->preset_path));
}

// The caller waits for the device beforehand and sets the entry's state afterwards. Calling it
// again without an instance is fine: a second call with unload set just frees the module.
void Addons::StopAddon(Entry& entry, bool unload)
{
    Library& library = *entry.library;
    if (library.instance) {
        library.descriptor->Stop(library.instance);
        library.instance = nullptr;
        Log(LogInfo, "Add-on stopped: %s.", platform::Name(entry.ini.Id));
    }
    library.stopPending = false;
    if (unload) FreeModule(entry);
    ++entriesGeneration;
}

// Needs the instance stopped already, because the descriptor's functions live in the module.
void Addons::FreeModule(Entry& entry)
{
    Library& library = *entry.library;
    if (!library.module) return;
    platform::FreeSharedLibrary(library.module, std::exchange(library.moduleFolder, -1), library.moduleName);
    library.module = nullptr;
    library.descriptor = nullptr;
    // The folder is struck off after the module is freed, so a check from an install's thread
    // can't report it unloaded too early.
    std::lock_guard<std::mutex> lock(loadedFolders->mutex);
    loadedFolders->folders.erase(entry.folder);
}

std::function<bool()> Addons::UnloadedCheck(const std::string& folder) const
{
    // Holds the shared set and a copy of the name instead of the manager, so the check can be
    // called from another thread and can outlive the manager.
    return [loaded = loadedFolders, folder] {
        std::lock_guard<std::mutex> lock(loaded->mutex);
        return loaded->folders.count(folder) == 0;
    };
}

// Doesn't call Stop itself, as the graphics card may still be busy with the add-on's work. The
// pending stop shuts the instance out of updates, events and overlays until Reevaluate ends it;
// without an instance there is nothing to stop.
void Addons::MarkFailed(Entry& entry, const std::string& text)
{
    entry.state = Failed;
    entry.message = text;
    entry.library->stopPending = entry.library->instance != nullptr;
    LogToMessages(LogError, "%s stopped: %s", platform::Name(entry.ini.Name), platform::Said(text));
    ++entriesGeneration;
}

void Addons::SendEvent(Entry& entry, uint32_t kind, uint32_t value, const std::string& text)
{
    Library& library = *entry.library;
    if (entry.state != Running || !library.instance || library.stopPending || !library.descriptor->OnEvent) return;
    AddonEvent event{};
    event.size = sizeof event;
    event.kind = kind;
    event.value = value;
    // Points into the caller's string, so the event's text is good just for the length of the
    // call.
    event.text = text.c_str();
    library.descriptor->OnEvent(library.instance, &event);
}

void Addons::Broadcast(uint32_t kind, uint32_t value, const std::string& text)
{
    for (Entry& entry : entries) SendEvent(entry, kind, value, text);
}

bool Addons::WantsInput() const
{
    return std::any_of(entries.begin(), entries.end(), [](const Entry& entry) {
        const AddonDescriptor* descriptor = entry.library->descriptor;
        return entry.state == Running && descriptor && (descriptor->flags & ADDON_WANTS_INPUT) != 0;
    });
}

// One wait serves all the add-ons. A second call, such as the destructor's after an explicit one,
// finds no entries left.
void Addons::StopAll()
{
    WaitForDeviceIdle();
    for (Entry& entry : entries) StopAddon(entry, true);
    exchange.reset();
    entries.clear();
    ++entriesGeneration;
}

void Addons::DrawOverlays(AddonOverlay& overlay)
{
    for (Entry& entry : entries) {
        Library& library = *entry.library;
        if (entry.state != Running || entry.offInPreset || !library.instance || library.stopPending ||
            !library.descriptor->DrawOverlay) {
            continue;
        }
        // The one record is shared by all add-ons, so its values must be pointed at the current
        // add-on's before each call.
        overlay.values = library.values.data();
        overlay.time = last.time;
        library.descriptor->DrawOverlay(library.instance, &overlay);
    }
}

// Tells whether the module is loaded, not whether it runs: a failed add-on can stay loaded.
bool Addons::IsLoaded(const std::string& folder) const
{
    const Entry* entry = Find(folder);
    return entry && entry->library->module;
}

// Names the add-ons the preset lists that aren't running now. If it lists A and B, and A runs
// while B isn't installed, the result is B's official name, or the bare Id when no official add-on
// has it.
std::vector<std::string> Addons::PresetAddons() const
{
    std::vector<std::string> names;
    for (const std::string& id : SplitCommaList(runtime->PresetValue("", "Addons"))) {
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const Entry& candidate) { return candidate.ini.Id == id; });
        if (entry != entries.end() && entry->state == Running) continue;
        if (entry != entries.end()) {
            names.push_back(entry->ini.Name);
        } else if (const Official* addon = FindOfficial(AsciiLower(id))) {
            names.push_back(addon->description.Name);
        } else {
            names.push_back(id);
        }
    }
    return names;
}

// The pointer goes stale once entries grows or loses an element, so don't keep it across a Scan.
Addons::Entry* Addons::Find(const std::string& folder)
{
    for (Entry& entry : entries) {
        if (entry.folder == folder) return &entry;
    }
    return nullptr;
}

const Addons::Entry* Addons::Find(const std::string& folder) const
{
    // Shares the one search; the other Find must go on changing nothing for this cast to hold.
    return const_cast<Addons*>(this)->Find(folder);
}
