/*
 * Maintains the run list of techniques and its order. A loaded effect is appended to the effect
 * list, then its techniques, or placeholders if it did not compile, join the run list before the
 * preset is applied to them. Techniques refer to their effect by index, so that index must stay in
 * step with the effect list. Sorting follows a stored list of ids, and changes to order or state
 * mark the preset as changed. The rest words compile failures for the log.
 */
#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/comma_list.hpp"
#include "core/log.hpp"
#include "core/text_helpers.hpp"
#include "effects/runtime.hpp"
#include "effects/preset_document.hpp"
#include "platform/escaped_text.hpp"

namespace fx {

namespace {

// Only a to z change, so the bytes of other UTF-8 characters stay intact. It makes the group names
// sort without regard to ASCII case.
std::string UpperAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The enabled annotation is only recorded here; enabled itself stays false. A negative timeout
// becomes 0, which means no time limit.
Technique MakeTechnique(const fxlang::fx_technique& declared, uint64_t effectIndex, uint64_t techniqueIndex)
{
    const std::vector<fxlang::fx_annotation>& a = declared.annotations;
    Technique technique;
    technique.name = declared.name;
    technique.label = AnnotationString(a, "ui_label");
    technique.tooltip = AnnotationString(a, "ui_tooltip");
    technique.effect_index = effectIndex;
    technique.technique_index = techniqueIndex;
    technique.hidden = AnnotationInt(a, "hidden", 0) != 0;
    technique.enabled_by_annotation = AnnotationInt(a, "enabled", 0) != 0;
    technique.enabled_in_screenshot = AnnotationInt(a, "enabled_in_screenshot", 1) != 0;
    technique.timeout = std::max(0, AnnotationInt(a, "timeout", 0));
    return technique;
}

std::string IdOf(const Technique& technique, const std::vector<Effect>& effectList)
{
    // An index past the list yields an id with an empty file name instead of reading outside the
    // vector.
    if (technique.effect_index >= effectList.size()) return technique.name + "@";
    return TechniqueId(technique, effectList[technique.effect_index]);
}

}  // namespace

// Returns the first line that is not a warning. If every line is one, the first line of all serves
// instead, and empty messages give an empty string, which DidNotCompile words differently.
std::string FirstError(const Effect& effect)
{
    const std::string& messages = effect.messages;
    std::string error = messages.substr(0, messages.find('\n'));
    for (size_t start = 0; start < messages.size();) {
        // Without a further newline find returns npos, the largest size_t, so min ends the last
        // line at the end of the text.
        const size_t end = std::min(messages.find('\n', start), messages.size());
        const std::string line = messages.substr(start, end - start);
        if (line.find(": warning") == std::string::npos && line.find(": preprocessor warning:") == std::string::npos) {
            error = line;
            break;
        }
        start = end + 1;
    }
    // Told beside the effect's name, its own folder says nothing: what went wrong fits a line. The
    // compiler names files escaped, so that each message stays one line.
    if (effect.path.has_parent_path()) {
        // The folder is escaped too, since it is compared with text that already is. An error
        // starting "/fx/A.fx" in folder /fx then starts "A.fx".
        const std::string folder = platform::EscapedText(PathUtf8(effect.path.parent_path()) + "/");
        if (error.rfind(folder, 0) == 0) error.erase(0, folder.size());
    }
    return error;
}

std::string DidNotCompile(const std::string& name, const std::string& error)
{
    const std::string shown = platform::EscapedText(name);
    return error.empty() ? shown + " did not compile." : shown + " did not compile: " + error;
}

std::string TechniqueId(const Technique& technique, const Effect& effect)
{
    return technique.name + "@" + effect.file_name;
}

void Runtime::NameFolderLeftOut(const std::filesystem::path& folder, const platform::FolderProblem& problem)
{
    load_warnings.Name(PathUtf8(folder), FolderLeftOutSentence(problem, folder));
}

// The effect is moved into the list, so everything read from the parameter comes before that. The
// preset is applied last because the techniques must already be in the run list.
void Runtime::AddLoadedEffect(Effect&& effect)
{
    for (const fxlang::folder_left_out& left : effect.folders_left_out) NameFolderLeftOut(left.folder, left.problem);
    // One that the preset uses is named by the preset's report, as a warning: the log says it once.
    const bool reported = report_preset && PresetNamesFile(effect.file_name) &&
                          !(pending_revert && EqualsIgnoreCase(pending_revert->file_name, effect.file_name));
    // An effect named by pending_revert is logged here even when the preset uses it.
    if (!effect.compiled && !reported)
        Log(LogInfo, "%s", platform::Said(DidNotCompile(effect.file_name, FirstError(effect))));
    const uint64_t index = effects.size();
    effects.push_back(std::move(effect));
    ++effects_revision;
    // The reference is taken only after push_back, which may move all the elements to new storage.
    Effect& added = effects.back();
    if (!added.compiled) {
        AddPlaceHolders(index);
        return;
    }
    ShareTextures(added, index);
    const std::vector<fxlang::fx_technique>& declared = added.module.techniques;
    for (uint64_t i = 0; i < declared.size(); ++i) {
        Technique technique = MakeTechnique(declared[i], index, i);
        // Remembers what AddPlaceHolders shows if a later compile of this effect fails. It must
        // come before the move below, which empties the strings.
        known_techniques[TechniqueId(technique, added)] = {technique.label, technique.tooltip, technique.hidden};
        techniques.push_back(std::move(technique));
    }
    ApplyPresetToEffect(added, index);
}

// An effect that did not compile has no usable declarations, so its technique names come from the
// preset's two lists. Each gets a record that keeps its place in the run list, with the label,
// tooltip and hidden flag of the last good compile where there was one.
void Runtime::AddPlaceHolders(uint64_t effectIndex)
{
    const Effect& effect = effects[effectIndex];
    // Entries compare exactly, as they do for a compiled effect's techniques.
    std::vector<std::string> names;
    for (const char* key : {"Techniques", "TechniquesOff"}) {
        for (const std::string& entry : SplitTechniqueList(PresetValue("", key))) {
            const std::size_t at = entry.find('@');
            if (at == 0 || at == std::string::npos || entry.compare(at + 1, std::string::npos, effect.file_name) != 0)
                continue;
            std::string name = entry.substr(0, at);
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
        }
    }
    for (uint64_t i = 0; i < names.size(); ++i) {
        Technique technique;
        technique.name = names[i];
        technique.effect_index = effectIndex;
        // Here the index counts names in the preset's lists, not declarations in a module.
        technique.technique_index = i;
        const auto known = known_techniques.find(TechniqueId(technique, effect));
        if (known != known_techniques.end()) {
            technique.label = known->second.label;
            technique.tooltip = known->second.tooltip;
            technique.hidden = known->second.hidden;
        }
        techniques.push_back(std::move(technique));
    }
    ApplyPresetToEffect(effects[effectIndex], effectIndex);
}

// Orders the list by stored position. Techniques without one follow all the stored ones, gathered
// by effect and ordered by the name of each group.
void Runtime::SortTechniques(std::vector<Technique>& runList, const std::vector<Effect>& effectList,
                             const std::vector<std::string>& storedOrder)
{
    std::unordered_map<std::string, uint64_t> stored;
    for (uint64_t i = 0; i < storedOrder.size(); ++i) stored.emplace(storedOrder[i], i);  // first place wins

    std::vector<uint64_t> positions(runList.size());
    for (uint64_t i = 0; i < runList.size(); ++i) {
        auto found = stored.find(IdOf(runList[i], effectList));
        // A stored entry may also be a bare name without a file. Techniques of several effects can
        // then share one position, which the later sort keys settle.
        if (found == stored.end()) found = stored.find(runList[i].name);
        // With three stored entries, a technique that is not among them gets position 3, after 0
        // to 2.
        positions[i] = found == stored.end() ? storedOrder.size() : found->second;
    }

    // Techniques of one effect at one position sort as a group, named after the first declared.
    struct Group {
        uint64_t technique_index = UINT64_MAX;
        std::string name;
    };
    std::map<std::pair<uint64_t, uint64_t>, Group> groups;
    for (uint64_t i = 0; i < runList.size(); ++i) {
        Group& group = groups[{runList[i].effect_index, positions[i]}];
        if (runList[i].technique_index < group.technique_index) {
            group.technique_index = runList[i].technique_index;
            group.name = UpperAscii(runList[i].label.empty() ? runList[i].name : runList[i].label);
        }
    }

    // Pointers into the map stay valid because its nodes do not move, and each key looked up here
    // was already inserted above.
    std::vector<const std::string*> groupNames(runList.size());
    for (uint64_t i = 0; i < runList.size(); ++i) groupNames[i] = &groups[{runList[i].effect_index, positions[i]}].name;

    // Indices are sorted instead of the techniques, because the key reads the run list, positions
    // and group names by original index.
    std::vector<uint64_t> order(runList.size());
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](uint64_t i) {
        // The effect index keeps two effects with equal group names apart, and the technique index
        // then restores the declared order within each effect.
        return std::tie(positions[i], *groupNames[i], runList[i].effect_index, runList[i].technique_index);
    };
    std::sort(order.begin(), order.end(), [&](uint64_t a, uint64_t b) { return key(a) < key(b); });

    std::vector<Technique> sorted;
    sorted.reserve(runList.size());
    for (uint64_t i : order) sorted.push_back(std::move(runList[i]));
    runList = std::move(sorted);
}

// The order of the current ids always wins; stored ids that are kept are fitted in between. With
// current A, X, B and stored B, Z, A, where Z keeps its place, B first brings out A, X and B, then
// Z follows, and the stored A is already there: A, X, B, Z.
std::vector<std::string> MergeSortingKeys(const std::vector<std::string>& current,
                                          const std::vector<std::string>& stored,
                                          const std::function<bool(const std::string&)>& keepsPlace)
{
    std::unordered_map<std::string, uint64_t> place;
    for (uint64_t i = 0; i < current.size(); ++i) place.emplace(current[i], i);
    std::unordered_set<std::string> emitted;
    std::vector<std::string> merged;
    const auto emit = [&](const std::string& id) {
        if (emitted.insert(id).second) merged.push_back(id);
    };
    // The cursor only moves forward, which is what preserves the current order.
    uint64_t cursor = 0;
    for (const std::string& id : stored) {
        const auto found = place.find(id);
        if (found == place.end()) {
            if (keepsPlace(id)) emit(id);
            continue;
        }
        if (emitted.count(id) != 0) continue;
        // Current techniques that are not stored keep their place before the next stored one.
        for (; cursor <= found->second; ++cursor) emit(current[cursor]);
    }
    for (; cursor < current.size(); ++cursor) emit(current[cursor]);
    return merged;
}

std::vector<std::string> Runtime::SortingKeys() const
{
    std::vector<std::string> ids;
    ids.reserve(techniques.size());
    for (const Technique& technique : techniques) ids.push_back(IdOf(technique, effects));
    const bool anyFailed =
        std::any_of(effects.begin(), effects.end(), [](const Effect& effect) { return !effect.compiled; });
    // Once everything is loaded and compiled, the run list alone is the order, and stored ids with
    // no technique are dropped.
    if (all_loaded && !anyFailed) return ids;
    // Keeps the stored places of techniques whose effects are still loading, and of those of an
    // effect that did not compile which the preset does not list: mended, they run there again.
    const auto keepsPlace = [this](const std::string& id) {
        const std::size_t at = id.find('@');
        if (at == std::string::npos) {
            // A bare name is kept only while effects are still loading and no technique has taken
            // that name yet.
            return !all_loaded && std::none_of(techniques.begin(), techniques.end(),
                                               [&](const Technique& technique) { return technique.name == id; });
        }
        const std::string file = AsciiLower(id.substr(at + 1));
        const auto effect = std::find_if(effects.begin(), effects.end(), [&](const Effect& candidate) {
            return AsciiLower(candidate.file_name) == file;
        });
        // An unknown file may still arrive until loading ends. A known one keeps its id only if it
        // did not compile; otherwise the technique is no longer declared.
        return effect == effects.end() ? !all_loaded : !effect->compiled;
    };
    return MergeSortingKeys(ids, sorting_keys, keepsPlace);
}

// The target is the index after the move: taking 0 to 2 in A, B, C gives B, C, A. Invalid or equal
// indices change nothing.
void Runtime::MoveTechnique(uint64_t from, uint64_t to)
{
    if (from >= techniques.size() || to >= techniques.size() || from == to) return;
    Technique moved = std::move(techniques[from]);
    techniques.erase(techniques.begin() + static_cast<std::ptrdiff_t>(from));
    techniques.insert(techniques.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    ++technique_version;
    // Must follow the move, since the keys are built from the run list and merged with the
    // previous sorting_keys.
    sorting_keys = SortingKeys();
    preset_changed = true;
}

// Setting the state it already has returns early, so a running timeout is not restarted and the
// preset is not marked as changed.
void Runtime::SetTechniqueEnabled(uint64_t index, bool on)
{
    if (index >= techniques.size() || techniques[index].enabled == on) return;
    Technique& technique = techniques[index];
    technique.enabled = on;
    technique.time_left = on ? static_cast<float>(technique.timeout) : 0.0f;
    // Switched off by this call, a technique still counts as listed; RemoveTechnique clears that
    // as well.
    technique.listed_off = !on;
    preset_changed = true;
}

// The record stays in the run list, so the indices of other techniques do not shift. One that is
// neither enabled nor listed off is already removed, and the preset stays unmarked.
void Runtime::RemoveTechnique(uint64_t index)
{
    if (index >= techniques.size()) return;
    Technique& technique = techniques[index];
    if (!technique.enabled && !technique.listed_off) return;
    technique.enabled = false;
    technique.listed_off = false;
    technique.time_left = 0.0f;
    preset_changed = true;
}

}  // namespace fx
