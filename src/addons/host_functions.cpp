// The functions the host lends to each add-on through its host table. Every one of them checks
// its pointers and indexes and catches everything, since no exception may cross into the
// add-on's code.

#include <cstring>
#include <vector>

#include "addons/addons.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "core/version.hpp"
#include "effects/effect.hpp"
#include "effects/runtime.hpp"

namespace {

using HostState = Addons::HostState;

// The pointer is read as the start of a HostContext, so it has to be the very table
// FillHostContext filled. A copy an add-on made of its table has no state beside it, and reading
// through one would pick up unrelated memory. A null table gives a null state.
HostState* StateOf(const AddonHostTable* table)
{
    return table ? reinterpret_cast<const Addons::HostContext*>(table)->state : nullptr;
}

// Result is deduced from the fallback alone, and what the body returns is converted to it. That is
// why callers spell out a typed null pointer or 0u. The fallback answers for three cases alike: a
// null table, a missing state and an exception in the body.
template <typename Result, typename Body>
Result Guarded(const AddonHostTable* table, Result fallback, Body body) noexcept
{
    try {
        HostState* state = StateOf(table);
        return state ? body(*state) : fallback;
    } catch (...) {
        return fallback;
    }
}

// An exception ends the body where it was thrown, so whatever the body had changed by then stays
// changed, and the add-on is told nothing.
template <typename Body>
void GuardedVoid(const AddonHostTable* table, Body body) noexcept
{
    try {
        if (HostState* state = StateOf(table)) body(*state);
    } catch (...) {
    }
}

// "/a" becomes "/a/", "/a/" stays as it is and an empty text becomes "/". The empty test has to
// come first, as back() may not be called on an empty string.
std::string WithSlash(std::string text)
{
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// This decides which settings have an index at all: those with an empty source and a numeric base
// type. UniformAt, UniformCount and FindUniform all have to count with this same test, or an index
// from one would point at a different uniform in another.
bool IsAddressable(const fx::UniformSetting& setting)
{
    return setting.source.empty() && setting.type.numeric_base();
}

// The pointer leads into the runtime's own vector, so it holds only until that vector changes. Use
// it within the call and don't store it.
const fx::Effect* EffectAt(const HostState& state, uint32_t effect)
{
    return effect < state.runtime->effects.size() ? &state.runtime->effects[effect] : nullptr;
}

// The effect's addressable uniform with that index among the addressable ones.
const fx::UniformSetting* UniformAt(const HostState& state, uint32_t effect, uint32_t uniform)
{
    const fx::Effect* found = EffectAt(state, effect);
    if (!found) return nullptr;
    // Settings that fail the test take up no index. With settings A (has a source), B and C, index
    // 0 gives B, 1 gives C and 2 gives null.
    uint32_t index = 0;
    for (const fx::UniformSetting& setting : found->settings) {
        if (!IsAddressable(setting)) continue;
        if (index++ == uniform) return &setting;
    }
    return nullptr;
}

// The numbers are part of what add-ons see in AddonUniformInfo, so they must not be reordered. The
// min16 types are reported like their full-size counterparts, and every base type not named here
// falls to 3.
uint32_t UniformKind(unsigned base)
{
    using T = fxlang::fx_type;
    if (base == T::t_bool) return 0;
    if (base == T::t_int || base == T::t_min16int) return 1;
    if (base == T::t_uint || base == T::t_min16uint) return 2;
    return 3;
}

// Named apart from the manager's operations of the same names.
namespace calls {

// It does not use GuardedVoid, because that would drop the message when there is no state; here
// the line is still written, under the name "An add-on". A level other than error or warning is
// logged as information.
void HostLog(const AddonHostTable* table, int32_t level, const char* text)
{
    try {
        const HostState* state = StateOf(table);
        const LogLevel logLevel = level == ADDON_LOG_ERROR     ? LogError
                                  : level == ADDON_LOG_WARNING ? LogWarning
                                                               : LogInfo;
        // The add-on's text is an argument to a fixed format, so percent signs in it are not taken
        // as format directives.
        Log(logLevel, "%s: %s", platform::Name(state ? state->name : "An add-on"), platform::Said(text ? text : ""));
    } catch (...) {
    }
}

// The record and the texts it points to live in the add-on's HostState. The next call through the
// same table overwrites them, so an add-on that wants to keep a value has to copy it.
const AddonStatus* GetStatus(const AddonHostTable* table)
{
    return Guarded(table, static_cast<const AddonStatus*>(nullptr), [](HostState& state) {
        const AddonHostStatus status = state.host->GetStatus();
        const fx::Runtime& runtime = *state.runtime;
        // The texts are moved into the state before the record is filled, since the record holds
        // bare c_str() pointers and the local status is gone once the body returns.
        state.game = status.gameName;
        state.executable = status.executable;
        state.presetPath = fx::PathUtf8(runtime.preset_path);
        state.presetName = fx::PathUtf8(runtime.preset_path.stem());
        AddonStatus& record = state.status;
        record = AddonStatus{};
        record.size = sizeof record;
        record.attached = status.attached;
        record.effectsOn = status.effectsOn;
        record.menuOpen = status.menuOpen;
        // The runtime can hold values while nothing is attached, so HDR and the image size are
        // reported as false and 0 then.
        record.hdr = status.attached && runtime.hdr;
        record.width = status.attached ? runtime.image_width : 0;
        record.height = status.attached ? runtime.image_height : 0;
        record.framesPerSecond = status.framesPerSecond;
        record.game = state.game.c_str();
        record.executable = state.executable.c_str();
        record.presetName = state.presetName.c_str();
        record.presetPath = state.presetPath.c_str();
        record.time = status.time;
        return static_cast<const AddonStatus*>(&record);
    });
}

void ShowNotice(const AddonHostTable* table, const char* text)
{
    GuardedVoid(table, [&](HostState& state) {
        // Null and empty texts are both ignored, and the null test must come before the character
        // is read.
        if (text && *text) state.host->ShowNotice(text);
    });
}

void SetEffectsOn(const AddonHostTable* table, bool on)
{
    GuardedVoid(table, [&](HostState& state) { state.host->SetEffectsOn(on); });
}

void RequestScreenshot(const AddonHostTable* table)
{
    GuardedVoid(table, [](HostState& state) { state.host->RequestScreenshot(); });
}

bool IsKeyDown(const AddonHostTable* table, uint32_t key)
{
    // The range test comes first and short-circuits, so a key of 256 or more answers false without
    // touching the array.
    return Guarded(table, false, [&](HostState& state) { return key < 256 && state.runtime->keys_down[key] != 0; });
}

void SetSetting(const AddonHostTable* table, uint32_t index, const float* values)
{
    GuardedVoid(table, [&](HostState& state) {
        // The folder comes from the state and not from the caller, so an add-on has no way to name
        // another one's folder here.
        if (values) state.manager->SetSetting(state.folder, index, values, false);
    });
}

// The list is kept in the state as a snapshot, and GetPresetInfo and LoadPreset index into it.
// Until the first call it is empty and both of them refuse every index. Each new call replaces it,
// so indexes from an earlier call may then mean other presets.
uint32_t ListPresets(const AddonHostTable* table)
{
    return Guarded(table, 0u, [](HostState& state) {
        state.presets = state.host->ListPresets();
        return static_cast<uint32_t>(state.presets.size());
    });
}

const AddonPresetInfo* GetPresetInfo(const AddonHostTable* table, uint32_t index)
{
    return Guarded(table, static_cast<const AddonPresetInfo*>(nullptr),
                   [&](HostState& state) -> const AddonPresetInfo* {
                       if (index >= state.presets.size()) return nullptr;
                       const std::filesystem::path& path = state.presets[index];
                       // The stem drops folder and extension: "/presets/Warm.ini" is shown as
                       // "Warm". These strings are separate from the ones GetStatus uses, so
                       // asking for a preset does not spoil a status record the add-on still
                       // holds.
                       state.presetInfoName = fx::PathUtf8(path.stem());
                       state.presetInfoPath = fx::PathUtf8(path);
                       AddonPresetInfo& info = state.presetInfo;
                       info = AddonPresetInfo{};
                       info.size = sizeof info;
                       // This compares the paths as written, not the files on disk, so the same
                       // file reached by another spelling is not marked as current.
                       info.current = path.compare(state.runtime->preset_path) == 0;
                       info.name = state.presetInfoName.c_str();
                       info.path = state.presetInfoPath.c_str();
                       return &info;
                   });
}

// The add-on picks a preset by its place in the last snapshot and cannot pass a path of its own.
// False means a bad index, a failed load or an exception.
bool LoadPreset(const AddonHostTable* table, uint32_t index)
{
    return Guarded(table, false, [&](HostState& state) {
        return index < state.presets.size() && state.host->LoadPreset(state.presets[index]);
    });
}

// Zero is also the fallback, so a zero alone does not tell a failed call from a count that stands
// at zero.
uint64_t ChangeCount(const AddonHostTable* table)
{
    return Guarded(table, uint64_t{0}, [](HostState& state) { return state.runtime->technique_version; });
}

uint32_t TechniqueCount(const AddonHostTable* table)
{
    return Guarded(table, 0u, [](HostState& state) { return static_cast<uint32_t>(state.runtime->techniques.size()); });
}

const AddonTechniqueInfo* GetTechniqueInfo(const AddonHostTable* table, uint32_t technique)
{
    return Guarded(table, static_cast<const AddonTechniqueInfo*>(nullptr),
                   [&](HostState& state) -> const AddonTechniqueInfo* {
                       const fx::Runtime& runtime = *state.runtime;
                       if (technique >= runtime.techniques.size()) return nullptr;
                       const fx::Technique& found = runtime.techniques[technique];
                       const fx::Effect* effect = EffectAt(state, static_cast<uint32_t>(found.effect_index));
                       AddonTechniqueInfo& info = state.techniqueInfo;
                       info = AddonTechniqueInfo{};
                       info.size = sizeof info;
                       info.effect = static_cast<uint32_t>(found.effect_index);
                       // The names point straight into the runtime's strings, with no copy in the
                       // state as for presets. They hold only as long as the runtime keeps this
                       // technique and this effect unchanged.
                       info.name = found.name.c_str();
                       // An effect index out of range gives an empty name, not a null pointer, so
                       // an add-on can read the text without a test.
                       info.effectName = effect ? effect->file_name.c_str() : "";
                       info.enabled = found.enabled;
                       return &info;
                   });
}

// Technique names can repeat across effects. With a null effectName the first match in runtime
// order wins; with a name given, the technique's effect file must match as well. No match and a
// null name both give -1.
int32_t FindTechnique(const AddonHostTable* table, const char* name, const char* effectName)
{
    return Guarded(table, -1, [&](HostState& state) {
        if (!name) return -1;
        const fx::Runtime& runtime = *state.runtime;
        for (size_t i = 0; i < runtime.techniques.size(); ++i) {
            const fx::Technique& technique = runtime.techniques[i];
            if (technique.name != name) continue;
            const fx::Effect* effect = EffectAt(state, static_cast<uint32_t>(technique.effect_index));
            // A technique whose effect cannot be found is passed over only when an effect was
            // asked for.
            if (effectName && (!effect || effect->file_name != effectName)) continue;
            return static_cast<int32_t>(i);
        }
        return -1;
    });
}

void SetTechniqueEnabled(const AddonHostTable* table, uint32_t technique, bool enabled)
{
    GuardedVoid(table, [&](HostState& state) {
        if (technique < state.runtime->techniques.size()) state.runtime->SetTechniqueEnabled(technique, enabled);
    });
}

// The comparison is exact, against the effect's file name. The result is the index the uniform
// functions expect as their effect argument, so -1 has to be tested for before it is passed on as
// an unsigned number.
int32_t FindEffect(const AddonHostTable* table, const char* effectName)
{
    return Guarded(table, -1, [&](HostState& state) {
        if (!effectName) return -1;
        const std::vector<fx::Effect>& effects = state.runtime->effects;
        for (size_t i = 0; i < effects.size(); ++i) {
            if (effects[i].file_name == effectName) return static_cast<int32_t>(i);
        }
        return -1;
    });
}

// An effect index out of range answers 0, the same as an effect with no addressable uniform.
uint32_t UniformCount(const AddonHostTable* table, uint32_t effect)
{
    return Guarded(table, 0u, [&](HostState& state) {
        const fx::Effect* found = EffectAt(state, effect);
        uint32_t count = 0;
        if (found) {
            for (const fx::UniformSetting& setting : found->settings) count += IsAddressable(setting) ? 1 : 0;
        }
        return count;
    });
}

const AddonUniformInfo* GetUniformInfo(const AddonHostTable* table, uint32_t effect, uint32_t uniform)
{
    return Guarded(table, static_cast<const AddonUniformInfo*>(nullptr),
                   [&](HostState& state) -> const AddonUniformInfo* {
                       const fx::UniformSetting* setting = UniformAt(state, effect, uniform);
                       if (!setting) return nullptr;
                       AddonUniformInfo& info = state.uniformInfo;
                       info = AddonUniformInfo{};
                       info.size = sizeof info;
                       info.kind = UniformKind(setting->type.base);
                       // As with techniques, the name belongs to the runtime, while the record
                       // itself is shared by all calls through this table and overwritten by the
                       // next one.
                       info.name = setting->name.c_str();
                       info.components = setting->ComponentCount();
                       info.min = setting->min;
                       info.max = setting->max;
                       return &info;
                   });
}

int32_t FindUniform(const AddonHostTable* table, uint32_t effect, const char* name)
{
    return Guarded(table, -1, [&](HostState& state) {
        const fx::Effect* found = EffectAt(state, effect);
        if (!found || !name) return -1;
        int32_t index = 0;
        for (const fx::UniformSetting& setting : found->settings) {
            if (!IsAddressable(setting)) continue;
            if (setting.name == name) return index;
            // Counted only after the addressable test and the name comparison, so the index
            // returned is the one UniformAt resolves to the same setting.
            ++index;
        }
        return -1;
    });
}

// The result is the uniform's component count, not how many values were written, and it may exceed
// count. A null out therefore serves to ask for the size first. Zero means there is no such
// uniform.
uint32_t GetUniformFloats(const AddonHostTable* table, uint32_t effect, uint32_t uniform, float* out, uint32_t count)
{
    return Guarded(table, 0u, [&](HostState& state) {
        const fx::UniformSetting* setting = UniformAt(state, effect, uniform);
        if (!setting) return 0u;
        // The effect needs no second range test here: UniformAt has already returned null for an
        // index out of range.
        if (out) state.runtime->GetUniformFloats(state.runtime->effects[effect], *setting, out, count);
        return setting->ComponentCount();
    });
}

uint32_t GetUniformInts(const AddonHostTable* table, uint32_t effect, uint32_t uniform, int32_t* out, uint32_t count)
{
    return Guarded(table, 0u, [&](HostState& state) {
        const fx::UniformSetting* setting = UniformAt(state, effect, uniform);
        if (!setting) return 0u;
        if (out) {
            // The whole buffer is copied out, so all count entries of out are overwritten, and any
            // the runtime leaves alone arrive as 0. If count is too large to allocate, the
            // exception comes before out is touched and the caller gets 0.
            std::vector<int32_t> buffer(count, 0);
            state.runtime->GetUniformInts(state.runtime->effects[effect], *setting, buffer.data(), count);
            std::memcpy(out, buffer.data(), buffer.size() * sizeof(int32_t));
        }
        return setting->ComponentCount();
    });
}

// True means that the uniform exists. A null in or a count of 0 changes nothing, leaves the preset
// unmarked and still answers true.
bool SetUniformFloats(const AddonHostTable* table, uint32_t effect, uint32_t uniform, const float* in, uint32_t count)
{
    return Guarded(table, false, [&](HostState& state) {
        const fx::UniformSetting* setting = UniformAt(state, effect, uniform);
        if (!setting) return false;
        if (in && count > 0) {
            state.runtime->SetUniformFloats(state.runtime->effects[effect], *setting, in, count);
            // Marks the preset as changed whenever values are passed on, even if they equal the
            // old ones.
            state.runtime->preset_changed = true;
        }
        return true;
    });
}

bool SetUniformInts(const AddonHostTable* table, uint32_t effect, uint32_t uniform, const int32_t* in, uint32_t count)
{
    return Guarded(table, false, [&](HostState& state) {
        const fx::UniformSetting* setting = UniformAt(state, effect, uniform);
        if (!setting) return false;
        if (in && count > 0) {
            const std::vector<int32_t> buffer(in, in + count);
            state.runtime->SetUniformInts(state.runtime->effects[effect], *setting, buffer.data(), count);
            state.runtime->preset_changed = true;
        }
        return true;
    });
}

// This only raises a flag in the add-on's state; nothing is read or checked at this point.
void MarkMotionWritten(const AddonHostTable* table)
{
    GuardedVoid(table, [](HostState& state) { state.motionWritten = true; });
}

}  // namespace calls

// Zero stands for "not known": either no physical device has been chosen yet or the driver reports
// no valid LUID.
uint64_t DeviceLuid()
{
    if (!gVulkan.physicalDevice) return 0;
    VkPhysicalDeviceIDProperties id{};
    id.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ID_PROPERTIES;
    VkPhysicalDeviceProperties2 properties{};
    properties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
    // The LUID is not part of the basic properties. Vulkan fills the chained structure during the
    // query, which needs its sType set beforehand.
    properties.pNext = &id;
    vkGetPhysicalDeviceProperties2(gVulkan.physicalDevice, &properties);
    if (!id.deviceLUIDValid) return 0;
    uint64_t luid = 0;
    // The LUID is an array of eight bytes, as large as the integer. Copying it keeps the bytes in
    // memory order, so the number depends on the machine's byte order.
    std::memcpy(&luid, id.deviceLUID, sizeof luid);
    return luid;
}

}  // namespace

// The table holds bare pointers to strings in the library and its state, so those strings are set
// first and must not be reassigned or moved while the add-on can use the table. Filling again
// resets the state, which ends every record and preset snapshot handed out before.
void Addons::FillHostContext(Entry& entry)
{
    Library& library = *entry.library;
    library.addonFolder = WithSlash(fx::PathUtf8(AddonsPath() / entry.folder));
    library.dataFolder = WithSlash(fx::PathUtf8(dataFolder));
    HostState& state = library.hostState;
    state = HostState{};
    // One byte is held back for the terminator. The copy below writes none itself; it relies on
    // the fresh HostState having left the array zeroed.
    const std::string name = CutUtf8(entry.ini.Name, sizeof state.name - 1);
    std::memcpy(state.name, name.data(), name.size());
    state.runtime = runtime;
    state.host = host;
    state.manager = this;
    state.folder = entry.folder;
    state.version = CorvantaVersion;

    AddonHostTable& table = library.context.table;
    // Starting from a blank table keeps nothing from an earlier fill in any entry that is not
    // assigned below.
    table = AddonHostTable{};
    table.size = sizeof table;
    table.api = CORVANTA_ADDON_API;
    table.hostVersion = state.version.c_str();
    table.addonFolder = library.addonFolder.c_str();
    table.dataFolder = library.dataFolder.c_str();
    table.gpuLuid = DeviceLuid();
    table.Log = calls::HostLog;
    table.GetStatus = calls::GetStatus;
    table.ShowNotice = calls::ShowNotice;
    table.SetEffectsOn = calls::SetEffectsOn;
    table.RequestScreenshot = calls::RequestScreenshot;
    table.IsKeyDown = calls::IsKeyDown;
    table.SetSetting = calls::SetSetting;
    table.ListPresets = calls::ListPresets;
    table.GetPresetInfo = calls::GetPresetInfo;
    table.LoadPreset = calls::LoadPreset;
    table.ChangeCount = calls::ChangeCount;
    table.TechniqueCount = calls::TechniqueCount;
    table.GetTechniqueInfo = calls::GetTechniqueInfo;
    table.FindTechnique = calls::FindTechnique;
    table.SetTechniqueEnabled = calls::SetTechniqueEnabled;
    table.FindEffect = calls::FindEffect;
    table.UniformCount = calls::UniformCount;
    table.GetUniformInfo = calls::GetUniformInfo;
    table.FindUniform = calls::FindUniform;
    table.GetUniformFloats = calls::GetUniformFloats;
    table.GetUniformInts = calls::GetUniformInts;
    table.SetUniformFloats = calls::SetUniformFloats;
    table.SetUniformInts = calls::SetUniformInts;
    table.MarkMotionWritten = calls::MarkMotionWritten;
    // Without this link StateOf could not find the state. It is set last, once the state and the
    // table are complete.
    library.context.state = &state;
}
