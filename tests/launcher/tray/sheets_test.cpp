/*
 * Tests the Confirm sheet, the mask editor and the Tune sheet by sending mouse and key input to
 * drawn frames and reading the host's recorded calls and the tray state. Button centres are worked
 * out again from the texts and widths, so each test has to pass the same texts and button list as
 * the sheet draws. FieldsTop() depends on the header height that HeaderButton stores, so that call
 * comes before any aim at a row. The tests change the model or the settings themselves when a
 * later step needs the result of an earlier one.
 */
#include "launcher/tray/sheet_fixture.hpp"
#include "platform/key_codes.hpp"

#include <gmock/gmock.h>

#include <cstdio>

using namespace launcher::tray;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Leaves the button kinds out, so that a question's buttons can be compared as plain words.
std::vector<std::string> Labels(const std::vector<Action>& actions)
{
    std::vector<std::string> labels;
    for (const Action& action : actions) labels.push_back(action.label);
    return labels;
}

}  // namespace

TEST_F(SheetTest, ConfirmKinds)
{
    // One question and one click on it. The click is an index into buttons, and calls lists what
    // the host should receive, in order; it is empty for Cancel.
    struct Case {
        int kind;
        const char* heading;
        const char* sentence;
        std::vector<std::string> buttons;
        size_t click;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {SaveBeforeSwitch, "Save your changes to B?", "Discarding goes back to how the preset was last saved.",
         {"Discard", "Cancel", "Save"}, 2, {"SavePreset", "UsePreset 0 /p/C.ini"}},
        {SaveBeforeSwitch, "Save your changes to B?", "Discarding goes back to how the preset was last saved.",
         {"Discard", "Cancel", "Save"}, 0, {"DiscardPresetChanges", "UsePreset 0 /p/C.ini"}},
        {SaveBeforeSwitch, "Save your changes to B?", "Discarding goes back to how the preset was last saved.",
         {"Discard", "Cancel", "Save"}, 1, {}},
        {DiscardChanges, "Discard your changes to B?", "The preset goes back to how it was last saved.",
         {"Cancel", "Discard"}, 1, {"DiscardPresetChanges"}},
        {DeletePresetQuestion, "Delete A?", "It moves to the trash.", {"Cancel", "Delete"}, 1,
         {"DeletePreset /p/A.ini"}},
        {ResetEffectQuestion, "Reset every setting of Vignette?", "They go back to their defaults.",
         {"Cancel", "Reset"}, 1, {"ResetEffectSettings 2 all"}},
        {ResetShortcutsQuestion, "Reset every shortcut?", "They go back to the keys Corvanta starts with.",
         {"Cancel", "Reset"}, 1, {"ResetShortcuts"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading + std::string(" ") + c.buttons[c.click]);
        // The cases share one fixture, so tray state and recorded calls start afresh each time.
        States[0] = State();
        host.Calls.clear();
        State& state = Overlay();
        // Every target is set whatever the kind, which also shows that a question acts on its own
        // target and leaves the others alone.
        state.switchTarget = "/p/C.ini";
        state.switchSlide = -1;
        state.deleteTarget = "/p/A.ini";
        state.resetTarget = "Vignette@Vignette.fx";
        OpenSheet(TuneSheetKind, 0);
        // The second argument is the sheet to go back to after an answer.
        OpenConfirm(c.kind, TuneSheetKind);
        const launcher::tray::Frame frame = MakeFrame(model, host);
        const Question question = ConfirmQuestion(frame, c.kind);
        EXPECT_EQ(question.heading, c.heading);
        EXPECT_EQ(question.sentence, c.sentence);
        EXPECT_EQ(Labels(question.buttons), c.buttons);

        // The heading may wrap, and the buttons are placed from the height of the text block, so
        // the real question texts are measured with wrapping on.
        ui.MoveMouse(HeaderButton(question.heading, question.sentence, question.buttons, c.click, true));
        ui.MouseDown();
        ui.Frame(DrawSheet(ConfirmSheet));
        ui.MouseUp();
        ui.Frame(DrawSheet(ConfirmSheet));
        // For a switch the order matters: the current preset is saved or discarded before the next
        // one is used. The effect to reset is looked up by its name and file and sent as its
        // index, 2 for Vignette.
        EXPECT_EQ(host.Actions(), c.calls);
        // Every answer leads back to the sheet the question came from, Cancel included.
        EXPECT_EQ(Overlay().sheet, TuneSheetKind);
        // The slide direction is handed on only when a switch really happens, so Cancel is left
        // out.
        if (c.kind == SaveBeforeSwitch && c.click != 1) {
            EXPECT_EQ(Overlay().presetSlide, -1);
        }
    }
}

TEST_F(SheetTest, ConfirmOpenedFromNothingClosesAndAResetOfARemovedEffectSendsNothing)
{
    // No effect in the model has this name, so the question finds no label for its heading and no
    // index to send. The sheet still has to close.
    Overlay().resetTarget = "Gone@gone.fx";
    OpenConfirm(ResetEffectQuestion, NoSheet);
    const launcher::tray::Frame frame = MakeFrame(model, host);
    const Question question = ConfirmQuestion(frame, ResetEffectQuestion);
    EXPECT_EQ(question.heading, "Reset every setting of ?");
    ui.MoveMouse(HeaderButton(question.heading, question.sentence, question.buttons, 1, true));
    ui.MouseDown();
    ui.Frame(DrawSheet(ConfirmSheet));
    ui.MouseUp();
    ui.Frame(DrawSheet(ConfirmSheet));
    EXPECT_THAT(host.Actions(), IsEmpty());
    EXPECT_EQ(Overlay().sheet, NoSheet);
    // Asked again while the Confirm sheet is open, it returns to nothing.
    OpenConfirm(ResetShortcutsQuestion, NoSheet);
    // Taking the Confirm sheet itself as the place to return to would make it lead back to itself,
    // so the earlier return is kept.
    OpenConfirm(ResetShortcutsQuestion, ConfirmSheetKind);
    EXPECT_EQ(Overlay().confirmReturn, NoSheet);
}

// Turns on mask editing over a settled tray and draws it once, so that a drag or click meets an
// editor that is already there.
class MaskEditorTest : public TrayTest {
protected:
    MaskEditorTest()
    {
        Settle(1);
        Overlay().maskEditing = true;
        Frame();
    }
    // The bar's buttons from the right: Done, Clear, then the mode button.
    ImVec2 BarButton(const char* label)
    {
        ImVec2 centre;
        ui.Frame([&] {
            // Keeps the tray and its editor drawn during the frame that is used for measuring.
            Draw()();
            const bool detect = model.games[0].detect_ui;
            // Marking a scene needs detection; without it the bar falls back to the interface text
            // even if maskScene is set.
            const bool scene = Overlay().maskScene && detect;
            const char* message = model.games[0].ui_mask.size() >= 16 ? "That is as many areas as there can be."
                                  : scene ? "Drag over what detection took for interface to keep effects on it."
                                          : "Drag over the game's interface to keep effects off it.";
            const char* mode = scene ? "Mark interface" : "Mark scene";
            const float modeWidth = detect ? ui::ButtonWidth(mode, ui::Quiet) + 6.4f : 0;
            const float clear = ui::ButtonWidth("Clear", ui::Quiet);
            const float done = ui::ButtonWidth("Done", ui::Primary);
            const float barWidth = 19.2f + ui::MeasureText(message, 19.2f, true).x + 16 + modeWidth + clear + 6.4f +
                                   done + 9.6f;
            // The left edge is rounded before the width is added, so the right edge need not be a
            // whole number.
            const float right = std::round((1280 - barWidth) / 2) + barWidth;
            const float y = 25.6f + 9.6f + 20.8f;
            if (std::string(label) == "Done") centre = ImVec2(right - 9.6f - done / 2, y);
            else if (std::string(label) == "Clear") centre = ImVec2(right - 9.6f - done - 6.4f - clear / 2, y);
            else centre = ImVec2(right - 9.6f - done - 6.4f - clear - modeWidth + (modeWidth - 6.4f) / 2, y);
        });
        return centre;
    }
};

TEST_F(MaskEditorTest, ARectangleIsClippedToTheDisplayAndSaved)
{
    Drag(ImVec2(10, 100), ImVec2(1400, 900));
    // Saved as left, top, width and height in parts of the 1280 x 800 display, then the scene
    // flag. The drag is cut at the edges: 10 / 1280 = 0.008, 100 / 800 = 0.125, 1270 / 1280 =
    // 0.992 and 700 / 800 = 0.875.
    EXPECT_THAT(host.Actions(), ElementsAre("SaveInterfaceMask 0 0.008,0.125,0.992,0.875,0"));
    host.Calls.clear();
    // Eight units or less in a direction adds nothing.
    Drag(ImVec2(100, 300), ImVec2(108, 400));
    Drag(ImVec2(100, 300), ImVec2(100, 300));
    EXPECT_THAT(host.Actions(), IsEmpty());
}

TEST_F(MaskEditorTest, SceneAreasOnlyWithDetection)
{
    Overlay().maskScene = true;
    Drag(ImVec2(640, 400), ImVec2(768, 480));
    // The flag is 0 although maskScene is set, because detection is off. The area is 128 / 1280
    // and 80 / 800, a tenth each way.
    EXPECT_THAT(host.Actions(), ElementsAre("SaveInterfaceMask 0 0.500,0.500,0.100,0.100,0"));
    host.Calls.clear();
    model.games[0].detect_ui = true;
    Frame();
    Drag(ImVec2(640, 400), ImVec2(768, 480));
    // One area again and not two: the first was recorded by the host but never put into the model.
    EXPECT_THAT(host.Actions(), ElementsAre("SaveInterfaceMask 0 0.500,0.500,0.100,0.100,1"));
    host.Calls.clear();
    Click(BarButton("mode"));
    EXPECT_FALSE(Overlay().maskScene);
}

TEST_F(MaskEditorTest, SixteenAreasAreTheMost)
{
    // The areas lie in the bottom right corner, away from the drag, so it is their number that
    // stops it and not a hit on one of them.
    model.games[0].ui_mask.assign(16, MaskRect{0.9f, 0.9f, 0.05f, 0.05f, 0});
    Frame();
    Drag(ImVec2(100, 300), ImVec2(300, 500));
    EXPECT_THAT(host.Actions(), IsEmpty());
}

TEST_F(MaskEditorTest, RemoveClearAndDone)
{
    model.games[0].ui_mask = {MaskRect{0.1f, 0.1f, 0.2f, 0.2f, 0}, MaskRect{0.5f, 0.5f, 0.2f, 0.2f, 1}};
    Frame();
    // The remove button sits 4.8 inside the area's top-right corner.
    Click(ImVec2(384 - 4.8f - 12.8f, 80 + 4.8f + 12.8f));
    // What is saved is the whole remaining list, and the other area keeps its scene flag.
    EXPECT_THAT(host.Actions(), ElementsAre("SaveInterfaceMask 0 0.500,0.500,0.200,0.200,1"));
    host.Calls.clear();
    Click(BarButton("Clear"));
    // An empty list is saved as the game's index with nothing after it.
    EXPECT_THAT(host.Actions(), ElementsAre("SaveInterfaceMask 0"));
    host.Calls.clear();
    model.games[0].ui_mask.clear();
    Frame();
    Click(BarButton("Clear"));
    // With no areas left there is nothing to clear, so no save is sent.
    EXPECT_THAT(host.Actions(), IsEmpty());
    Click(BarButton("Done"));
    EXPECT_FALSE(Overlay().maskEditing);
}

// Opens the Tune sheet on an effect with three sliders. Two of them share a category but are not
// neighbours, so grouping changes their order.
class TuneTest : public SheetTest {
protected:
    TuneTest()
    {
        // A docked sheet has a smaller heading, which HeaderButton takes into account when it
        // measures.
        sideDocked = true;
        for (const auto& [label, category, value] :
             {std::tuple{"Alpha", "A", 0.2f}, std::tuple{"Beta", "B", 0.7f}, std::tuple{"Gamma", "A", 0.4f}}) {
            launcher::EffectSetting setting;
            setting.kind = 3;
            setting.label = label;
            setting.category = category;
            setting.has_range = true;
            setting.min = 0;
            setting.max = 1;
            setting.float_values[0] = value;
            settings.settings.push_back(setting);
        }
        // The host is given the address of the fixture's own list, so edits made by a test show in
        // the next frame.
        host.Settings = &settings;
        Overlay().tuneEffect = "Bloom@Bloom.fx";
        Overlay().sheet = TuneSheetKind;
    }
    // Mirrors the sheet's header: Reset comes first, but only if at least one setting can be
    // reset. Index 0 therefore means Reset or Remove, depending on the settings.
    std::vector<Action> Buttons() const
    {
        std::vector<Action> buttons;
        for (const launcher::EffectSetting& setting : settings.settings) {
            if (setting.resettable) {
                buttons.push_back({"Reset", 2});
                break;
            }
        }
        buttons.push_back({"Remove", 2});
        buttons.push_back({"Done", 1});
        return buttons;
    }
    // The settings under the pointer, top to bottom.
    std::vector<int> HoveredDownwards()
    {
        // Stores the header height that FieldsTop() reads in the loop.
        HeaderButton("Bloom", "Bloom.fx", Buttons(), 0);
        std::vector<int> order;
        for (float y = FieldsTop(); y < FieldsTop() + 400; y += 8) {
            host.Calls.clear();
            ui.MoveMouse(ImVec2(corner.x + 100, y));
            ui.Frame(DrawSheet(TuneSheet));
            int hovered = -1;
            // Takes the last report of the frame, so every frame has to make at least one.
            const std::string call = host.CallsOf("HoverSettings").back();
            // The effect index and the word after it are skipped: "HoverSettings 0 - 1" gives 1. A
            // report without a setting index does not match.
            if (std::sscanf(call.c_str(), "HoverSettings %*d %*s %d", &hovered) == 1 &&
                (order.empty() || order.back() != hovered)) {
                order.push_back(hovered);
            }
        }
        return order;
    }
    launcher::EffectSettingsList settings;
};

TEST_F(TuneTest, CategoriesGroupTheirSettingsInTheOrderFirstSeen)
{
    // Alpha and Gamma are both in category A, which is seen first, so index 2 comes before index
    // 1.
    EXPECT_THAT(HoveredDownwards(), ElementsAre(0, 2, 1));
}

TEST_F(TuneTest, WithoutResettableSettingsTheFirstButtonRemoves)
{
    for (launcher::EffectSetting& setting : settings.settings) setting.resettable = false;
    ui.MoveMouse(HeaderButton("Bloom", "Bloom.fx", Buttons(), 0));
    ui.MouseDown();
    ui.Frame(DrawSheet(TuneSheet));
    ui.MouseUp();
    ui.Frame(DrawSheet(TuneSheet));
    EXPECT_THAT(host.Actions(), ElementsAre("RemoveEffect 0"));
    EXPECT_EQ(Overlay().undoLabel, "Removed Bloom");
    // Removing the effect closes its sheet, which is why it is opened again below.
    EXPECT_EQ(Overlay().sheet, NoSheet);

    // One resettable setting is enough to bring Reset back as the first button, and pressing it
    // asks first instead of sending a call.
    settings.settings[1].resettable = true;
    OpenTuneSheet({}, "Bloom@Bloom.fx");
    ui.MoveMouse(HeaderButton("Bloom", "Bloom.fx", Buttons(), 0));
    ui.MouseDown();
    ui.Frame(DrawSheet(TuneSheet));
    ui.MouseUp();
    ui.Frame(DrawSheet(TuneSheet));
    EXPECT_EQ(Overlay().sheet, ConfirmSheetKind);
    EXPECT_EQ(Overlay().confirmReturn, TuneSheetKind);
    EXPECT_EQ(Overlay().resetTarget, "Bloom@Bloom.fx");
}

TEST_F(TuneTest, ResettingOneSettingCanBeUndone)
{
    settings.settings[0].resettable = false;
    const std::vector<int> order = HoveredDownwards();
    ASSERT_THAT(order, ElementsAre(0, 2, 1));
    // Find Beta's row again and right-click it; Alpha is not resettable.
    float betaY = 0;
    for (float y = FieldsTop(); y < FieldsTop() + 400 && betaY == 0; y += 8) {
        host.Calls.clear();
        ui.MoveMouse(ImVec2(corner.x + 100, y));
        ui.Frame(DrawSheet(TuneSheet));
        // Stops at the first step on Beta's row, at most 8 below its top edge.
        if (host.CallsOf("HoverSettings").back() == "HoverSettings 0 - 1") betaY = y;
    }
    ASSERT_GT(betaY, 0);
    host.Calls.clear();
    host.Rows.clear();
    ui.Click(ImVec2(corner.x + 100, betaY), DrawSheet(TuneSheet), 1);
    EXPECT_THAT(host.Actions(), ElementsAre("ResetEffectSettings 0 1"));
    EXPECT_EQ(Overlay().undoLabel, "Reset Beta");
    host.Calls.clear();
    launcher::tray::Frame frame = MakeFrame(model, host);
    // Runs the stored undo directly, without looking for its button.
    Overlay().undoAction(frame);
    EXPECT_THAT(host.Actions(), ElementsAre("SetEffectSetting 0 1"));
    ASSERT_EQ(host.Rows.size(), 1u);
    // The undo sends back the row as it was before the reset, so the old value 0.7 has to be in
    // it.
    EXPECT_EQ(host.Rows[0].float_values[0], 0.7f);
    EXPECT_EQ(host.Rows[0].label, "Beta");

    // Right-clicking a setting that is not resettable does nothing.
    host.Calls.clear();
    // Below the category heading of 30 and a gap of 8.8, 20 into the first row, which is Alpha.
    ui.Click(ImVec2(corner.x + 100, FieldsTop() + 30 + 8.8f + 20), DrawSheet(TuneSheet), 1);
    EXPECT_THAT(host.Actions(), IsEmpty());
}

TEST_F(TuneTest, ADefinitionSendsOnlyAChangedValue)
{
    settings.settings.clear();
    settings.definitions = {{"QUALITY", "2", "1"}};
    const std::string note =
        "Enter applies a value, and the effects compile again. Right-click one to go back to the effect's own.";
    // With no settings there is nothing to reset, so the header has just these two buttons.
    HeaderButton("Bloom", "Bloom.fx", {{"Remove", 2}, {"Done", 1}}, 0);
    float rowTop = 0;
    ui.Frame([&] {
        // ImGui derives an id from the ids pushed before it, so the effect's name goes on the
        // stack first to get the same key as the sheet. Setting its stored value opens the section
        // without a click.
        ImGui::PushID("Bloom@Bloom.fx");
        const ImGuiID key = ImGui::GetID("##definitions");
        ImGui::PopID();
        ImGui::GetStateStorage()->SetBool(key, true);
        rowTop = FieldsTop() + 30 + 8.8f + 4 + ui::MeasureText(note, 19.2f, false, width - 9.6f).y + 8.8f;
    });
    // The box fills the right half of the row: 300 wide and 5.6 from the edge, so its centre is at
    // 20 + 600 - 5.6 - 150 = 464.4.
    const ImVec2 box(corner.x + width - 5.6f - std::floor(width / 2) / 2, rowTop + 26.4f);
    ui.Frame(DrawSheet(TuneSheet));
    ui.Click(box, DrawSheet(TuneSheet));
    ui.PressKey(shortcut_key::Enter, DrawSheet(TuneSheet));
    // Enter on the unchanged 2 sends nothing, which spares the effects a needless compile.
    EXPECT_THAT(host.Actions(), IsEmpty());
    ui.Click(box, DrawSheet(TuneSheet));
    ui.Type("3", DrawSheet(TuneSheet));
    ui.PressKey(shortcut_key::Enter, DrawSheet(TuneSheet));
    // The typed 3 replaces the 2; if it were added to it, the value would be 23 or 32.
    EXPECT_THAT(host.Actions(), ElementsAre("SetDefinition 0 0 3"));
    host.Calls.clear();
    ui.Click(ImVec2(corner.x + 40, rowTop + 26.4f), DrawSheet(TuneSheet), 1);
    // A right-click on the name sends an empty value, so the expected text ends in a space.
    EXPECT_THAT(host.Actions(), ElementsAre("SetDefinition 0 0 "));
}
