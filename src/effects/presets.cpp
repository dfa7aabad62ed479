/*
 * Carries state between preset files and the runtime's techniques, uniform settings and
 * preprocessor definitions. LoadPreset parses a file and either applies it to the effects at hand
 * or asks for a reload, when definitions differ or an effect is missing. Saving goes the other
 * way: BuildPresetFile lays the runtime's state over a base document, and WritePreset takes the
 * result over as the current preset once the file is written. Values set by section and key are
 * also kept in addon_values, since SavePreset starts from the file on disk.
 */
#include "effects/presets.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/atomic_file.hpp"
#include "core/comma_list.hpp"
#include "core/log.hpp"
#include "core/number_text.hpp"
#include "core/text_helpers.hpp"
#include "effects/runtime.hpp"
#include "effects/value_kinds.hpp"
#include "platform/escaped_text.hpp"
#include "platform/files/other_users.hpp"

namespace fx {

namespace {

const std::string kLeading;  // the section before the first header
const std::string kDefinitionsKey = "PreprocessorDefinitions";

// A preset's folder is judged as the presets folders are; one that others can change is left
// out, with its problem.
std::optional<fxlang::folder_left_out> PresetFolderLeftOut(const std::filesystem::path& preset)
{
    std::vector<fxlang::folder_left_out> leftOut;
    // A bare file name has no parent path and is judged by the current folder, ".".
    JudgeFolders({preset.has_parent_path() ? preset.parent_path() : std::filesystem::path(".")}, &leftOut);
    if (leftOut.empty()) return std::nullopt;
    return leftOut.front();
}

std::vector<std::string> ListValue(const PresetIni& document, const std::string& key)
{
    std::string value;
    document.Get(kLeading, key, value);
    return SplitTechniqueList(value);
}

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// strtoul's reading: blanks, an optional sign, digits; saturates at 32 bits, and a minus sign
// negates modulo 2^32.
uint32_t ReadUnsigned(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Held at 2^32, one above the largest result, so that value * 10 cannot overflow 64 bits
        // however many digits follow, and the test below can tell saturation from UINT32_MAX
        // itself.
        value = std::min<uint64_t>(value * 10 + uint64_t(text[i] - '0'), uint64_t(UINT32_MAX) + 1);
    }
    if (value > UINT32_MAX) return UINT32_MAX;
    return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value)) : static_cast<uint32_t>(value);
}

ToggleKey ParseToggleKey(const std::string& text)
{
    // The fields are key code, ctrl, shift and alt, in the order FormatToggleKey writes them.
    // Missing ones stay 0 and further ones are ignored: "112,1" gives 112, 1, 0, 0.
    const std::vector<std::string> parts = SplitCommaList(text);
    uint32_t fields[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && i < parts.size(); ++i) fields[i] = ReadUnsigned(parts[i]);
    return {fields[0], fields[1], fields[2], fields[3]};
}

ToggleKey AnnotatedToggleKey(const std::vector<fxlang::fx_annotation>& annotations)
{
    ToggleKey key;
    // A negative annotation becomes 0 instead of wrapping to a huge unsigned key code.
    key.key_code = static_cast<uint32_t>(std::max(0, AnnotationInt(annotations, "toggle", 0)));
    key.ctrl = AnnotationInt(annotations, "togglectrl", 0) != 0;
    key.shift = AnnotationInt(annotations, "toggleshift", 0) != 0;
    key.alt = AnnotationInt(annotations, "togglealt", 0) != 0;
    return key;
}

// A decimal number with "." as the point and an optional exponent; anything else reads as 0.
float ReadPresetFloat(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Words such as "nan" or "inf" and a lone sign stop here, before LeadingNumber sees the text;
    // "+.5" goes on.
    if (i == text.size() || !(text[i] == '.' || (text[i] >= '0' && text[i] <= '9'))) return 0.0f;
    return static_cast<float>(LeadingNumber(text));
}

int32_t ReadPresetInt(const std::string& text)
{
    if (text == "true") return 1;
    if (text == "false") return 0;
    return LeadingInteger(text);
}

std::string TextAfterAt(const std::string& entry)
{
    const std::size_t at = entry.find('@');
    return at == std::string::npos ? std::string() : entry.substr(at + 1);
}

bool SameDefinitions(const EffectDefinitions& a, const EffectDefinitions& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.first == y.first && x.second == y.second; });
}

}  // namespace

std::string FormatToggleKey(const ToggleKey& key)
{
    char text[64];
    std::snprintf(text, sizeof text, "%u,%u,%u,%u", key.key_code, key.ctrl, key.shift, key.alt);
    return text;
}

std::vector<std::string> ListedEffectFiles(const PresetIni& document)
{
    std::vector<std::string> files;
    std::unordered_set<std::string> seen;  // in lower case, as file names compare
    for (const std::string& entry : ListValue(document, "Techniques")) {
        std::string file = TextAfterAt(entry);
        // For a name of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so the whole
        // text is erased and the entry skipped.
        file.erase(file.find_last_not_of(" \t") + 1);
        if (!file.empty() && seen.insert(AsciiLower(file)).second) files.push_back(std::move(file));
    }
    return files;
}

bool Runtime::LoadPreset(const std::filesystem::path& path)
{
    Log(LogInfo, "Loading preset: %s.", platform::Name(PathUtf8(path)));
    platform::RereadAccounts();
    preset_path = path;
    preset_changed = false;
    std::string presetText;
    // A preset that cannot be read, that others can change, or that lies where others could have
    // put it, loads as empty; saving never writes over it.
    preset_state = FileState::Refused;
    if (const auto leftOut = PresetFolderLeftOut(path))
        NameFolderLeftOut(leftOut->folder, leftOut->problem);
    else
        preset_state = ReadIniFile(path, presetText);
    // A missing file counts as readable: it is a preset with nothing in it yet.
    const bool readable = preset_state == FileState::Read || preset_state == FileState::Missing;
    preset = PresetIni::Parse(presetText);
    // These belonged to the preset being left; if kept, they would be written into the new one on
    // the next save.
    addon_values.clear();
    ++preset_version;

    std::string text;
    std::vector<Definition> newPresetDefinitions;
    if (preset.Get(kLeading, kDefinitionsKey, text)) newPresetDefinitions = ParseDefinitions(text);
    sorting_keys = ListValue(preset, "TechniqueSorting");
    if (sorting_keys.empty()) sorting_keys = ListValue(preset, "Techniques");
    EffectDefinitions newEffectDefinitions;
    for (const std::string& section : preset.SectionNames()) {
        if (preset.Get(section, kDefinitionsKey, text)) newEffectDefinitions[section] = ParseDefinitions(text);
    }

    bool missing = false;
    // While only some effects are loaded, the preset may list a file that is not among them, and
    // then a reload is needed even if the definitions match.
    if (!all_loaded) {
        for (const std::string& file : ListedEffectFiles(preset)) {
            missing = missing || std::none_of(effects.begin(), effects.end(), [&](const Effect& effect) {
                          return EqualsIgnoringAsciiCase(effect.file_name, file);
                      });
        }
    }
    // The same definitions and every effect at hand: no compile is needed.
    if (newPresetDefinitions == preset_definitions && SameDefinitions(newEffectDefinitions, effect_definitions) &&
        !effects.empty() && !missing) {
        // The places an effect that did not compile holds are the new preset's.
        std::erase_if(techniques,
                      [this](const Technique& technique) { return !effects[technique.effect_index].compiled; });
        for (uint64_t i = 0; i < effects.size(); ++i) {
            if (effects[i].compiled)
                ApplyPresetToEffect(effects[i], i);
            else
                AddPlaceHolders(i);
        }
        SortTechniques(techniques, effects, sorting_keys);
        ++technique_version;
        // No load follows to report on this preset.
        ReportPresetEffects();
        return readable;
    }
    // On this path no technique or uniform is touched: the new definitions are only stored, and
    // the rest is left to the reload requested below.
    preset_definitions = std::move(newPresetDefinitions);
    effect_definitions = std::move(newEffectDefinitions);
    reload_requested = true;
    accounts_read_for_reload = true;
    return readable;
}

void Runtime::ApplyPresetToEffect(Effect& effect, uint64_t effectIndex)
{
    const std::vector<std::string> on = ListValue(preset, "Techniques");
    const std::vector<std::string> off = ListValue(preset, "TechniquesOff");
    for (Technique& technique : techniques) {
        if (technique.effect_index != effectIndex) continue;
        const std::string id = TechniqueId(technique, effect);
        // An entry may be the full id or the bare technique name. A hidden technique that its
        // annotation enables is on without being listed, which is also why BuildPresetFile does
        // not list it.
        technique.enabled =
            Contains(on, id) || Contains(on, technique.name) || (technique.hidden && technique.enabled_by_annotation);
        technique.time_left = technique.enabled ? static_cast<float>(technique.timeout) : 0.0f;
        // Remembered so that saving puts the entry back into TechniquesOff; a technique that is
        // merely off is not added there.
        technique.listed_off = !technique.enabled && Contains(off, id);

        std::string keyText;
        // The key stored under the id wins over one under the bare name, because || stops at the
        // first hit and keyText keeps that value.
        technique.toggle_key_from_preset =
            preset.Get(kLeading, "Key" + id, keyText) || preset.Get(kLeading, "Key" + technique.name, keyText);
        if (technique.toggle_key_from_preset) {
            technique.toggle_key = ParseToggleKey(keyText);
        } else if (technique.technique_index < effect.module.techniques.size()) {
            technique.toggle_key = AnnotatedToggleKey(effect.module.techniques[technique.technique_index].annotations);
        }
    }

    for (const UniformSetting& setting : effect.settings) {
        if (!setting.source.empty()) continue;
        // Comes before the lookup, so that a setting the new preset does not mention loses the
        // value the last one gave it.
        ResetUniform(effect, setting);
        std::string text;
        if (!preset.Get(effect.file_name, setting.name, text)) continue;
        const std::vector<std::string> pieces = SplitCommaList(text);
        // Surplus pieces are dropped and missing ones are not made up: three components and the
        // text "0.5,1" give n = 2, and only two values are passed on.
        const std::size_t n = std::min<std::size_t>(pieces.size(), setting.ComponentCount());
        if (IsFloatKind(setting.type.base)) {
            std::vector<float> values(n);
            for (std::size_t i = 0; i < n; ++i) values[i] = ReadPresetFloat(pieces[i]);
            SetUniformFloats(effect, setting, values.data(), n);
        } else {
            std::vector<int32_t> values(n);
            for (std::size_t i = 0; i < n; ++i) values[i] = ReadPresetInt(pieces[i]);
            SetUniformInts(effect, setting, values.data(), n);
        }
    }
}

// Lays the runtime's state over document, which is taken by value so that the caller's own stays
// as it was. What the runtime does not know, such as comments, foreign keys and the settings of
// effects that are not loaded, passes through. It changes no member, so a save that fails later
// has nothing to undo.
PresetIni Runtime::BuildPresetFile(PresetIni document, const std::vector<std::string>& keys) const
{
    std::unordered_set<std::string> ids;
    std::vector<std::string> onList, offList;
    std::vector<bool> effectIsOn(effects.size(), false);
    for (const Technique& technique : techniques) {
        if (technique.effect_index >= effects.size()) continue;
        const std::string id = TechniqueId(technique, effects[technique.effect_index]);
        // For ids of loaded techniques the runtime alone decides: an old entry with such an id is
        // not carried over below, so switching a technique off takes its id out of the list.
        ids.insert(id);
        if (technique.enabled && !(technique.hidden && technique.enabled_by_annotation)) {
            onList.push_back(id);
            effectIsOn[technique.effect_index] = true;
        } else if (technique.listed_off) {
            offList.push_back(id);
        }
        if (technique.toggle_key_from_preset) document.Set(kLeading, "Key" + id, FormatToggleKey(technique.toggle_key));
    }

    // Entries of effects that are not loaded, and bare names, stay in the lists.
    for (const std::string& entry : ListValue(document, "Techniques")) {
        if (ids.count(entry) == 0) onList.push_back(entry);
    }
    document.Set(kLeading, "Techniques", JoinTechniqueList(onList));
    for (const std::string& entry : ListValue(document, "TechniquesOff")) {
        if (ids.count(entry) == 0) offList.push_back(entry);
    }
    if (offList.empty()) {
        document.Remove(kLeading, "TechniquesOff");
    } else {
        document.Set(kLeading, "TechniquesOff", JoinTechniqueList(offList));
    }
    document.Set(kLeading, "TechniqueSorting", JoinTechniqueList(keys));

    // Comes before the definitions and uniforms, so those win where an add-on wrote the same
    // section and key.
    for (const AddonValue& value : addon_values) document.Set(value.section, value.key, value.value);

    for (const std::string& section : document.SectionNames()) {
        // The base may still hold definitions that the runtime has dropped; only sections in
        // effect_definitions get theirs written again below.
        if (effect_definitions.count(section) == 0) document.Remove(section, kDefinitionsKey);
    }
    for (const auto& [file, definitions] : effect_definitions) {
        document.Set(file, kDefinitionsKey, JoinDefinitions(definitions));
    }

    for (uint64_t index = 0; index < effects.size(); ++index) {
        const Effect& effect = effects[index];
        // An effect is written when one of its listed techniques is on or the document already has
        // a section for it; others would only swell the file. std::as_const picks the public
        // FindSection, as the non-const overload is private.
        if (!effect.compiled ||
            (!effectIsOn[index] && std::as_const(document).FindSection(effect.file_name) == nullptr))
            continue;
        for (const UniformSetting& setting : effect.settings) {
            if (!setting.source.empty() || !setting.type.numeric_base()) continue;
            const uint32_t count = setting.ComponentCount();
            std::vector<std::string> texts;
            if (IsFloatKind(setting.type.base)) {
                std::vector<float> values(count);
                GetUniformFloats(effect, setting, values.data(), count);
                // "%f" form, with a dot whatever the process locale says.
                for (float value : values) texts.push_back(FixedText(value, 6));
            } else {
                std::vector<int32_t> values(count);
                GetUniformInts(effect, setting, values.data(), count);
                for (int32_t value : values) texts.push_back(std::to_string(value));
            }
            document.Set(effect.file_name, setting.name, JoinList(texts));
        }
    }
    return document;
}

bool Runtime::WritePreset(const std::filesystem::path& path, PresetIni document, SaveAsked asked)
{
    // The keys are taken first and stored only after the write, so that a failed save leaves
    // sorting_keys, preset and preset_changed as they were.
    std::vector<std::string> keys = SortingKeys();
    PresetIni built = BuildPresetFile(std::move(document), keys);
    const SaveOutcome saved = SaveFileAtomically(path, built.Serialize(), asked);
    if (!saved.written) {
        if (saved.first)
            Log(LogWarning, "Could not save the preset %s: %s.", platform::Name(PathUtf8(path)),
                platform::Said(saved.why));
        return false;
    }
    sorting_keys = std::move(keys);
    preset = std::move(built);
    preset_changed = false;
    return true;
}

bool Runtime::SavePreset(SaveAsked asked)
{
    if (preset_path.empty()) return false;
    // The file on disk is the base, so that edits made to it meanwhile survive; a file that
    // exists but cannot be read is never written over with a base that lost its content. One
    // left out has been named so.
    std::string text;
    // A missing file is no obstacle: text stays empty, and the save creates the file from the
    // runtime's state. The in-memory preset is not part of this base, which is why add-on values
    // are held apart.
    const FileState state = PresetFolderLeftOut(preset_path) ? FileState::Refused : ReadIniFile(preset_path, text);
    if (state == FileState::Unreadable &&
        FirstSaidOfFailedSave(preset_path, "unreadable " + FileStateText(preset_path)))
        Log(LogWarning, "Could not save the preset %s: it cannot be read, and would lose what it holds.",
            platform::Name(PathUtf8(preset_path)));
    if (state == FileState::Unreadable || state == FileState::Refused) return false;
    return WritePreset(preset_path, PresetIni::Parse(text), asked);
}

bool Runtime::SavePresetAs(const std::filesystem::path& path)
{
    // Here the base is the document in memory, not what the target file may hold. The path changes
    // only after a successful write, so a failed one leaves the old file in use.
    if (!WritePreset(path, preset, SaveAsked::Now)) return false;
    preset_path = path;
    return true;
}

void Runtime::SyncPreset()
{
    std::vector<std::string> keys = SortingKeys();
    // Brings the in-memory document up to date without writing a file, so preset_changed is left
    // as it is.
    preset = BuildPresetFile(preset, keys);
    sorting_keys = std::move(keys);
}

std::string Runtime::DefinitionValue(const std::string& fileName, const std::string& name) const
{
    // Searches from the back, since the last definition of a name in a list is the one that
    // counts.
    const auto lastNamed = [&](const std::vector<Definition>& list) -> const Definition* {
        const auto found = std::find_if(list.rbegin(), list.rend(),
                                        [&](const Definition& definition) { return definition.name == name; });
        return found == list.rend() ? nullptr : &*found;
    };
    const auto perEffect = effect_definitions.find(fileName);
    // Nearest first: the effect's own definitions, then the preset's, then those in the settings.
    // An empty result means either an empty value or no definition.
    if (perEffect != effect_definitions.end()) {
        if (const Definition* found = lastNamed(perEffect->second)) return found->value;
    }
    if (const Definition* found = lastNamed(preset_definitions)) return found->value;
    if (const Definition* found = lastNamed(settings.PreprocessorDefinitions)) return found->value;
    return {};
}

void Runtime::SetDefinition(const std::string& fileName, const std::string& name, const std::string& value)
{
    std::optional<std::string> old;
    const auto perEffect = effect_definitions.find(fileName);
    if (perEffect != effect_definitions.end()) {
        for (const Definition& definition : perEffect->second) {
            if (definition.name == name) old = definition.value;
        }
    }
    // No definition and an empty one count as equal here, so setting an empty value where none
    // exists does not cause a reload.
    if (old.value_or(std::string()) == value) return;
    StoreEffectDefinition(effect_definitions, fileName, name, value);
    // old stays without a value when the effect had no such definition, which lets a revert tell
    // that from an empty one.
    pending_revert = DefinitionRevert{fileName, name, old};
    preset_changed = true;
    reload_requested = true;
}

std::string Runtime::PresetValue(const std::string& section, const std::string& key) const
{
    std::string value;
    preset.Get(section, key, value);
    return value;
}

void Runtime::SetPresetValue(const std::string& section, const std::string& key, const std::string& value)
{
    std::string current;
    // A missing key is stored even when value is empty; only an equal value already present
    // changes nothing.
    if (preset.Get(section, key, current) && current == value) return;
    preset.Set(section, key, value);
    // Keeps one record per section and key, compared as PresetIni compares them; it is laid over
    // the file on each save until LoadPreset clears the list.
    std::erase_if(addon_values, [&](const AddonValue& stored) {
        return EqualsIgnoringAsciiCase(stored.section, section) && EqualsIgnoringAsciiCase(stored.key, key);
    });
    addon_values.push_back({section, key, value});
    preset_changed = true;
}

std::string PresetEffectProblem::Sentence() const
{
    return failed ? DidNotCompile(file, error)
                  : "The preset uses " + platform::EscapedText(entry) + ", which is not installed.";
}

std::vector<PresetEffectProblem> Runtime::PresetEffectProblems() const
{
    std::vector<PresetEffectProblem> problems;
    for (const std::string& entry : ListValue(preset, "Techniques")) {
        const bool bare = entry.find('@') == std::string::npos;
        const std::string file = AsciiLower(TextAfterAt(entry));
        // A bare name gives no file, so any compiled effect satisfies it, and it becomes a problem
        // only when none compiled.
        const auto named = [&](const Effect& effect) { return bare || AsciiLower(effect.file_name) == file; };
        if (std::any_of(effects.begin(), effects.end(),
                        [&](const Effect& effect) { return effect.compiled && named(effect); }))
            continue;
        PresetEffectProblem problem;
        problem.entry = entry;
        // A bare name names no file that could have failed.
        const auto failed = bare ? effects.end() : std::find_if(effects.begin(), effects.end(), named);
        // No compiled effect matched above, so one found here did not compile; without a match the
        // problem is reported as an effect that is not installed.
        if (failed != effects.end()) {
            problem.failed = true;
            problem.file = failed->file_name;
            problem.error = FirstError(*failed);
        }
        problems.push_back(std::move(problem));
    }
    return problems;
}

bool Runtime::PresetNamesFile(const std::string& fileName) const
{
    const std::string file = AsciiLower(fileName);
    const std::vector<std::string> entries = ListValue(preset, "Techniques");
    return std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) {
        // The test for "@" keeps bare names out: their empty file part would match an empty
        // fileName.
        return entry.find('@') != std::string::npos && AsciiLower(TextAfterAt(entry)) == file;
    });
}

std::vector<std::string> Runtime::PresetEffectFiles() const
{
    std::vector<std::string> entries;
    for (const PresetEffectProblem& problem : PresetEffectProblems()) entries.push_back(problem.entry);
    return entries;
}

void Runtime::ReportPresetEffects()
{
    // The user knows an effect by its file: one that did not compile is named once, however
    // many of its techniques the preset lists.
    std::unordered_set<std::string> failedFiles;
    for (const PresetEffectProblem& problem : PresetEffectProblems()) {
        // The insert runs only for failed effects, so missing ones are reported entry by entry.
        if (problem.failed && !failedFiles.insert(AsciiLower(problem.file)).second) continue;
        preset_warnings.Find(problem.entry, problem.Sentence());
    }
    preset_warnings.EndRound();
}

}  // namespace fx
