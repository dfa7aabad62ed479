/*
 * Asks the user to confirm an action and then carries out the answer. The question kind in the
 * shared State selects a row of a fixed table; ConfirmQuestion fills the affected name into its
 * heading, ConfirmSheet shows it, and Answer translates the clicked button into Host calls. What
 * is acted on comes from targets that must be set in State before the sheet opens. A click on a
 * button, Cancel included, ends the question.
 */
#include "launcher/tray/tray_sheets.hpp"

#include "ui/buttons.hpp"

#include <optional>

namespace launcher::tray {

namespace {

// One question: its heading around a name, its sentence, and its buttons; the last button
// acts, and in the save question the first one too.
struct QuestionText {
    const char* headingStart;
    const char* headingEnd;
    const char* sentence;
    std::vector<Action> buttons;
};

// Indexed directly by question kind, so the rows must stay in the order of the kind values. Answer
// also relies on button positions, so reordering buttons changes what they do.
const QuestionText Questions[] = {
    {"Save your changes to ",
     "?",
     "Discarding goes back to how the preset was last saved.",
     {{"Discard", ui::Quiet}, {"Cancel", ui::Quiet}, {"Save", ui::Primary}}},
    {"Discard your changes to ",
     "?",
     "The preset goes back to how it was last saved.",
     {{"Cancel", ui::Quiet}, {"Discard", ui::Primary}}},
    {"Delete ", "?", "It moves to the trash.", {{"Cancel", ui::Quiet}, {"Delete", ui::Primary}}},
    {"Reset every setting of ",
     "?",
     "They go back to their defaults.",
     {{"Cancel", ui::Quiet}, {"Reset", ui::Primary}}},
    {"Reset every shortcut?",
     "",
     "They go back to the keys Corvanta starts with.",
     {{"Cancel", ui::Quiet}, {"Reset", ui::Primary}}},
};

// Yields an empty string when the target cannot be found or the question has no name. With a
// preset called Night, the delete question reads "Delete " + "Night" + "?".
std::string NameInHeading(const Frame& frame, int kind)
{
    const State& state = Current();
    switch (kind) {
    case SaveBeforeSwitch:
    case DiscardChanges: return frame.game ? PresetName(frame, frame.game->start_preset) : std::string();
    case DeletePresetQuestion: return PresetName(frame, state.deleteTarget);
    case ResetEffectQuestion: {
        if (!frame.effects) return "";
        const std::optional<unsigned> index = FindEffect(*frame.effects, state.resetTarget);
        return index ? frame.effects->tiles[*index].name : std::string();
    }
    default: return "";
    }
}

void Answer(Frame& frame, int kind, int button)
{
    State& state = Current();
    Host& host = *frame.host;
    const bool acts = button == static_cast<int>(Questions[kind].buttons.size()) - 1;
    switch (kind) {
    case SaveBeforeSwitch:
        // Buttons here are 0 Discard, 1 Cancel, 2 Save. Saving or discarding must come before
        // UsePreset, because neither call names a preset and both concern the one being left.
        if (button == 1) return;
        if (acts)
            host.SavePreset();
        else
            host.DiscardPresetChanges();
        state.presetSlide = state.switchSlide;
        host.UsePreset(frame.gameIndex, state.switchTarget);
        return;
    case DiscardChanges:
        if (acts) host.DiscardPresetChanges();
        return;
    case DeletePresetQuestion:
        if (acts) host.DeletePreset(state.deleteTarget);
        return;
    case ResetEffectQuestion:
        if (!acts || !frame.effects) return;
        // The effect is looked up by name at the moment of the answer, since its index may have
        // changed while the question was open.
        if (const std::optional<unsigned> index = FindEffect(*frame.effects, state.resetTarget)) {
            host.ResetEffectSettings(*index, std::nullopt);
        }
        return;
    case ResetShortcutsQuestion:
        if (acts) host.ResetShortcuts();
        return;
    default: return;
    }
}

}  // namespace

std::string PresetName(const Frame& frame, const std::string& path)
{
    if (!frame.game) return "";
    const PresetRow* row = FindPresetRow(*frame.game, path);
    return row ? row->name : std::string();
}

Question ConfirmQuestion(const Frame& frame, int kind)
{
    // An unknown kind gives a question without buttons, which ConfirmSheet takes as nothing to
    // show and answers with height 0.
    if (kind < 0 || kind >= static_cast<int>(std::size(Questions))) return {};
    const QuestionText& text = Questions[kind];
    return {text.headingStart + NameInHeading(frame, kind) + text.headingEnd, text.sentence, text.buttons};
}

float ConfirmSheet(Frame& frame, ImVec2 corner, float width, float)
{
    State& state = Current();
    const int kind = state.confirmKind;
    const Question question = ConfirmQuestion(frame, kind);
    if (question.buttons.empty()) return 0;
    float height = 0;
    const int clicked =
        SheetHeader(frame, corner, width, question.heading, question.sentence, question.buttons, &height, true);
    if (clicked < 0) return height;
    // The answer runs before the sheet changes, while the targets in State are still those of this
    // question.
    Answer(frame, kind, clicked);
    // Goes back to the sheet from which the question was asked, if there was one.
    if (state.confirmReturn != NoSheet)
        OpenSheet(state.confirmReturn, 0);
    else
        CloseSheet();
    return height;
}

}  // namespace launcher::tray
