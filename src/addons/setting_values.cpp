/*
 * Moves the values of add-on settings between three forms: the declared setting, a flat float
 * array in the add-on's library record, and text. Loading reads text, clamps it and fills both
 * arrays; a change clamps, fills both and then writes text again. Add-ons that write the picture
 * keep their text in the preset, next to a list of the Ids that are on, while the others use a
 * section of the settings file. The flat array holds four floats per setting, so component c of
 * setting i sits at i * 4 + c wherever it is read or written.
 */
#include <algorithm>
#include <cmath>

#include "addons/addons.hpp"
#include "core/comma_list.hpp"
#include "core/number_text.hpp"
#include "core/settings_file.hpp"
#include "effects/preset_document.hpp"
#include "effects/runtime.hpp"

namespace {

constexpr const char* kAddonsKey = "Addons";

// Halves away from zero, as std::round does.
float RoundHalfAway(float value)
{
    return std::round(value);
}

// Above max becomes max even when min is above max.
float ClampRange(float value, float min, float max)
{
    // std::clamp has undefined behaviour when min is above max, while this order gives max: value
    // 5 with min 10 and max 3 becomes 10, then 3.
    return std::min(std::max(value, min), max);
}

bool WritesWholeNumbers(uint32_t type)
{
    return type == ADDON_SETTING_SWITCH || type == ADDON_SETTING_INTEGER || type == ADDON_SETTING_CHOICE;
}

std::string SectionOf(const Addons::Entry& entry)
{
    return "ADDON:" + entry.ini.Id;
}

}  // namespace

float ClampSettingValue(const Addons::SettingDecl& setting, uint32_t component, float value)
{
    switch (setting.type) {
    // NaN is unequal to zero, so it counts as on.
    case ADDON_SETTING_SWITCH: return value == 0.0f ? 0.0f : 1.0f;
    case ADDON_SETTING_INTEGER:
        // NaN falls back to the first default, and to 0 if that is NaN too. Infinities go on and
        // end at a bound.
        if (std::isnan(value)) value = setting.defaults[0];
        if (std::isnan(value)) value = 0.0f;
        // The bounds are rounded as well, so the result is whole: with min 0.5 and max 3.4, a
        // value of 9 gives 3 and -2 gives 1.
        return ClampRange(RoundHalfAway(value), RoundHalfAway(setting.min), RoundHalfAway(setting.max));
    case ADDON_SETTING_CHOICE: {
        if (std::isnan(value)) return 0.0f;
        // Without the check for an empty list, size() - 1 would wrap to a huge number. With three
        // choices, 7 becomes index 2.
        const float last = setting.choices.empty() ? 0.0f : static_cast<float>(setting.choices.size() - 1);
        return ClampRange(RoundHalfAway(value), 0.0f, last);
    }
    case ADDON_SETTING_COLOUR_RGB:
    case ADDON_SETTING_COLOUR_RGBA:
        // Each colour component has a default of its own; the default branch below uses the first
        // default for every component.
        if (!std::isfinite(value)) return setting.defaults[component];
        return ClampRange(value, 0.0f, 1.0f);
    case ADDON_SETTING_BUTTON: return 0.0f;
    default:
        if (!std::isfinite(value)) return setting.defaults[0];
        return ClampRange(value, setting.min, setting.max);
    }
}

std::string FormatSettingValue(const Addons::SettingDecl& setting)
{
    std::string text;
    for (uint32_t i = 0; i < setting.components; ++i) {
        if (i > 0) text += ",";
        const float value = setting.values[i];
        if (WritesWholeNumbers(setting.type)) {
            text += std::to_string(static_cast<long long>(RoundHalfAway(value)));
        } else {
            text += FixedText(value, 6);
        }
    }
    return text;
}

bool IdListContains(const std::string& list, const std::string& id)
{
    // Whole pieces are compared, so an Id that is only a part of a longer one does not match.
    const std::vector<std::string> pieces = SplitCommaList(list);
    return std::find(pieces.begin(), pieces.end(), id) != pieces.end();
}

bool IsPictureAddon(const Addons::Entry& entry)
{
    // The entry must have a library. One without a descriptor counts as not writing the picture,
    // so its values go to the settings file.
    const Addons::Library& library = *entry.library;
    return library.descriptor &&
           (library.descriptor->flags & (ADDON_WRITES_PICTURE_BEFORE | ADDON_WRITES_PICTURE_AFTER)) != 0;
}

bool HasControls(const Addons::Entry& entry)
{
    return entry.library->descriptor && entry.library->descriptor->DescribeSettings;
}

void Addons::LoadSettingValues(Entry& entry)
{
    Library& library = *entry.library;
    library.values.assign(entry.settings.size() * 4, 0.0f);
    const bool picture = IsPictureAddon(entry);
    IniDocument settingsFile;
    if (picture) {
        // The preset lists the add-ons that are on, so an Id missing from it means off. For other
        // add-ons the flag is left as it was.
        entry.offInPreset = !IdListContains(runtime->PresetValue("", kAddonsKey), entry.ini.Id);
    } else {
        ReadSettingsForEdit(SettingsPath(), settingsFile);
    }
    for (size_t i = 0; i < entry.settings.size(); ++i) {
        SettingDecl& setting = entry.settings[i];
        std::string text;
        if (picture) {
            text = runtime->PresetValue(entry.ini.Id, setting.id);
        } else {
            settingsFile.Get(SectionOf(entry), setting.id, text);
        }
        // The start of the current component's piece, npos once none is left. With text "1,2" and
        // three components it goes 0, 2, npos, so the third takes its default. A button starts at
        // npos and never reads text.
        size_t position = setting.type == ADDON_SETTING_BUTTON ? std::string::npos : 0;
        for (uint32_t c = 0; c < 4; ++c) {
            float value = c < setting.components ? setting.defaults[c] : 0.0f;
            if (c < setting.components && position < text.size()) {
                value = ClampSettingValue(setting, c, static_cast<float>(LeadingNumber(text.substr(position))));
            }
            if (position != std::string::npos) {
                const size_t comma = text.find(',', position);
                position = comma == std::string::npos ? std::string::npos : comma + 1;
            }
            setting.values[c] = value;
            library.values[i * 4 + c] = value;
        }
    }
}

void Addons::SetSetting(const std::string& folder, uint64_t index, const float* values, bool byUser)
{
    Entry* entry = Find(folder);
    // values must hold at least as many floats as the setting has components.
    if (!entry || !values || index >= entry->settings.size()) return;
    SettingDecl& setting = entry->settings[index];
    Library& library = *entry->library;
    // Growing keeps the values already there and makes room if they were never loaded for all
    // settings.
    if (library.values.size() < entry->settings.size() * 4) library.values.resize(entry->settings.size() * 4);
    if (setting.type == ADDON_SETTING_BUTTON) {
        // A press exists only in the flat array: it is neither saved nor announced by an event.
        library.values[index * 4] = 1.0f;
        return;
    }
    for (uint32_t c = 0; c < 4; ++c) {
        const float value = c < setting.components ? ClampSettingValue(setting, c, values[c]) : 0.0f;
        setting.values[c] = value;
        library.values[index * 4 + c] = value;
    }
    if (IsPictureAddon(*entry)) {
        SaveToPreset(*entry);
    } else {
        IniDocument document;
        // If the file cannot be read for editing, it is not written either; the new value then
        // stays in memory alone.
        if (ReadSettingsForEdit(SettingsPath(), document)) {
            document.Set(SectionOf(*entry), setting.id, FormatSettingValue(setting));
            WriteSettingsDocument(SettingsPath(), document);
        }
    }
    if (byUser) SendEvent(*entry, ADDON_EVENT_SETTING_CHANGED, static_cast<uint32_t>(index), setting.id);
}

void Addons::SaveToPreset(Entry& entry)
{
    const std::string list = runtime->PresetValue("", kAddonsKey);
    if (!entry.offInPreset) {
        // Checking first keeps an Id from being listed twice.
        if (!IdListContains(list, entry.ini.Id)) {
            runtime->SetPresetValue("", kAddonsKey, fx::JoinList(SplitCommaList(list + "," + entry.ini.Id)));
        }
    } else if (!list.empty()) {
        std::vector<std::string> pieces = SplitCommaList(list);
        // Only the Id leaves the list. The values are still written below, so they are there when
        // the add-on is turned on again.
        std::erase(pieces, entry.ini.Id);
        runtime->SetPresetValue("", kAddonsKey, fx::JoinList(pieces));
    }
    for (const SettingDecl& setting : entry.settings) {
        if (setting.type == ADDON_SETTING_BUTTON) continue;
        runtime->SetPresetValue(entry.ini.Id, setting.id, FormatSettingValue(setting));
    }
}

void Addons::SetActive(const std::string& folder, bool off)
{
    Entry* entry = Find(folder);
    if (!entry) return;
    entry->offInPreset = off;
    // The other add-ons have no place in the preset's list, so for them only the flag in memory
    // changes.
    if (IsPictureAddon(*entry)) SaveToPreset(*entry);
}
