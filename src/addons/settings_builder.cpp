// The builder with which an add-on describes its own settings controls. The user's input reaches
// a control as a pending value under the control's id, which the callback of the next
// description with that id takes. Every callback catches everything: no exception may cross
// into the add-on's code.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "addons/addons.hpp"

namespace {

using Library = Addons::Library;
using Values = std::array<float, 4>;

// The record handed to the add-on, with the host data it leads to.
struct SettingsUiRecord {
    // Must stay the first member: LibraryOf turns a pointer to it back into a pointer to the whole
    // record.
    AddonSettingsUi ui;
    Library* library;
};

Library* LibraryOf(const AddonSettingsUi* ui)
{
    // Works only for the very pointer DescribeControls passed on. A copy of the ui made by the
    // add-on has no library behind it.
    return ui ? reinterpret_cast<const SettingsUiRecord*>(ui)->library : nullptr;
}

// The returned reference holds only until the next control is added, since push_back may move the
// vector's contents.
AddonControl& AddControl(Library& library, uint32_t kind, const char* label)
{
    AddonControl control;
    control.kind = kind;
    control.id = label ? label : "";
    // "##" lets controls share a visible label: "Size##2" keeps its full text as id and shows
    // "Size". Without the marks, find gives npos and the label is the whole id.
    const size_t marks = control.id.find("##");
    control.label = control.id.substr(0, marks);
    library.controls.push_back(std::move(control));
    return library.controls.back();
}

bool TakePending(Library& library, const char* id, Values& values)
{
    const auto found = library.pending.find(id ? id : "");
    if (found == library.pending.end()) return false;
    values = found->second;
    // Erasing makes each input count once. If two controls have the same id, the first one
    // described takes it.
    library.pending.erase(found);
    return true;
}

template <typename Body>
bool Guarded(const AddonSettingsUi* ui, Body body) noexcept
{
    try {
        Library* library = LibraryOf(ui);
        return library ? body(*library) : false;
    } catch (...) {
        return false;
    }
}

float ClampBetween(float value, float a, float b)
{
    // Sorting the bounds first allows an add-on to pass them swapped; std::clamp needs the lower
    // one first.
    return std::clamp(value, std::min(a, b), std::max(a, b));
}

void Label(const AddonSettingsUi* ui, const char* label)
{
    Guarded(ui, [&](Library& library) {
        AddControl(library, AddonControl::Label, label);
        return true;
    });
}

void Text(const AddonSettingsUi* ui, const char* text)
{
    Guarded(ui, [&](Library& library) {
        // The null label leaves the id empty, and the text is set afterwards so that a "##" in it
        // is shown and not cut off.
        AddControl(library, AddonControl::Text, nullptr).label = text ? text : "";
        return true;
    });
}

void Progress(const AddonSettingsUi* ui, const char* label, float fraction)
{
    Guarded(ui, [&](Library& library) {
        float value = 0.0f;
        if (std::isfinite(fraction)) value = std::clamp(fraction, 0.0f, 1.0f);
        AddControl(library, AddonControl::Progress, label).values[0] = value;
        return true;
    });
}

bool Button(const AddonSettingsUi* ui, const char* label)
{
    return Guarded(ui, [&](Library& library) {
        AddControl(library, AddonControl::Button, label);
        // The numbers are ignored: that an entry is pending at all is the press.
        Values pending{};
        return TakePending(library, label, pending);
    });
}

bool Checkbox(const AddonSettingsUi* ui, const char* label, bool* value)
{
    return Guarded(ui, [&](Library& library) {
        AddonControl& control = AddControl(library, AddonControl::Switch, label);
        Values pending{};
        const bool changed = value && TakePending(library, label, pending);
        if (changed) *value = !(pending[0] == 0.0f);
        // Read after the pending value is stored, so the control shows the new state in the same
        // description.
        control.values[0] = value && *value ? 1.0f : 0.0f;
        return changed;
    });
}

bool SliderFloat(const AddonSettingsUi* ui, const char* label, float* value, float min, float max)
{
    return Guarded(ui, [&](Library& library) {
        AddonControl& control = AddControl(library, AddonControl::FloatSlider, label);
        control.min = std::min(min, max);
        control.max = std::max(min, max);
        Values pending{};
        // The value is taken before it is tested, so input that is not finite is used up without a
        // change.
        const bool changed = value && TakePending(library, label, pending) && std::isfinite(pending[0]);
        if (changed) *value = ClampBetween(pending[0], min, max);
        control.values[0] = value ? *value : 0.0f;
        return changed;
    });
}

bool SliderInt(const AddonSettingsUi* ui, const char* label, int32_t* value, int32_t min, int32_t max)
{
    return Guarded(ui, [&](Library& library) {
        AddonControl& control = AddControl(library, AddonControl::IntSlider, label);
        const int32_t low = std::min(min, max);
        const int32_t high = std::max(min, max);
        control.min = static_cast<float>(low);
        control.max = static_cast<float>(high);
        Values pending{};
        const bool changed = value && TakePending(library, label, pending) && std::isfinite(pending[0]);
        // The clamp runs in double because a float cannot hold every int32_t. With a max of
        // 2147483647, a pending 2147483648.0f becomes exactly that max, where a float bound would
        // round up and overflow the cast.
        if (changed) *value = static_cast<int32_t>(std::clamp<double>(std::round(pending[0]), low, high));
        control.values[0] = value ? static_cast<float>(*value) : 0.0f;
        return changed;
    });
}

std::vector<std::string> SplitChoices(const char* choices)
{
    std::vector<std::string> list;
    if (!choices) return list;
    // The items lie one after another, each ended by a zero byte, and an empty item ends the list:
    // "Low\0High\0" as a literal gives two items, its implied final zero being the end.
    for (const char* item = choices; *item; item += std::strlen(item) + 1) list.emplace_back(item);
    return list;
}

bool Combo(const AddonSettingsUi* ui, const char* label, int32_t* index, const char* choices)
{
    return Guarded(ui, [&](Library& library) {
        AddonControl& control = AddControl(library, AddonControl::List, label);
        control.choices = SplitChoices(choices);
        Values pending{};
        // The test for an empty list comes before size() - 1 below, which would otherwise wrap.
        const bool changed =
            index && TakePending(library, label, pending) && std::isfinite(pending[0]) && !control.choices.empty();
        if (changed) {
            const double last = static_cast<double>(control.choices.size() - 1);
            *index = static_cast<int32_t>(std::clamp<double>(std::round(pending[0]), 0.0, last));
        }
        control.values[0] = index ? static_cast<float>(*index) : 0.0f;
        return changed;
    });
}

bool Colour(const AddonSettingsUi* ui, const char* label, float* value, bool alpha)
{
    return Guarded(ui, [&](Library& library) {
        AddonControl& control = AddControl(library, AddonControl::Colour, label);
        // Without alpha the add-on's array needs only three floats; the fourth is neither read nor
        // written.
        control.components = alpha ? 4 : 3;
        Values pending{};
        const bool changed = value && TakePending(library, label, pending);
        for (uint32_t c = 0; c < control.components; ++c) {
            // A component that is not finite keeps the add-on's own value, while the others still
            // change.
            if (changed && std::isfinite(pending[c])) value[c] = std::clamp(pending[c], 0.0f, 1.0f);
            control.values[c] = value ? value[c] : 0.0f;
        }
        return changed;
    });
}

void Tooltip(const AddonSettingsUi* ui, const char* text)
{
    Guarded(ui, [&](Library& library) {
        // Belongs to the control added last, so it must be called right after that control; before
        // the first control it does nothing.
        if (!library.controls.empty() && text) library.controls.back().tooltip = text;
        return true;
    });
}

const std::vector<AddonControl>& NoControls()
{
    // Static, because DescribeControls returns a reference that must outlive the call.
    static const std::vector<AddonControl> empty;
    return empty;
}

}  // namespace

const std::vector<AddonControl>& Addons::DescribeControls(const std::string& folder)
{
    Entry* entry = Find(folder);
    if (!entry) return NoControls();
    Library& library = *entry->library;
    if (entry->state != Running || !library.instance || library.stopPending || !library.descriptor->DescribeSettings) {
        return NoControls();
    }
    // Lives on the stack, so the add-on may use the ui pointer only until DescribeSettings
    // returns.
    SettingsUiRecord record{};
    record.ui.size = sizeof record.ui;
    record.ui.Label = Label;
    record.ui.Text = Text;
    record.ui.Progress = Progress;
    record.ui.Button = Button;
    record.ui.Checkbox = Checkbox;
    record.ui.SliderFloat = SliderFloat;
    record.ui.SliderInt = SliderInt;
    record.ui.Combo = Combo;
    record.ui.Colour = Colour;
    record.ui.Tooltip = Tooltip;
    record.library = &library;
    // The list is rebuilt on every call, so references to earlier controls end here.
    library.controls.clear();
    library.descriptor->DescribeSettings(library.instance, &record.ui);
    // Input for a control the add-on no longer describes is dropped.
    library.pending.clear();
    // Refers to the library's own list, which the next description replaces.
    return library.controls;
}

void Addons::SetControl(const std::string& folder, uint64_t index, const float* values)
{
    Entry* entry = Find(folder);
    if (!entry || !values || index >= entry->library->controls.size()) return;
    Values copy{};
    // Four floats are read whatever the control's kind, so the caller must supply four.
    std::copy(values, values + 4, copy.begin());
    // The index refers to the latest description, but the input is stored under the id and so
    // survives a change of order in the next one. A second input before then replaces the first.
    entry->library->pending[entry->library->controls[index].id] = copy;
}
