/*
 * Builds the screenshot sheet: a header whose buttons take or copy a picture, then a grid of
 * options for what a picture contains. The values shown come from the model, and changes go to the
 * host as options, so the sheet keeps no copy of its own. It returns its full height, header
 * included, for SheetHost to record.
 */
#include "launcher/tray/tray_sheets.hpp"

#include "ui/buttons.hpp"
#include "ui/palette.hpp"

namespace launcher::tray {

float ShotSheet(Frame& frame, ImVec2 corner, float width, float limit)
{
    State& state = Current();
    const Model& model = *frame.model;
    Host* host = frame.host;
    const float s = ui::Scale;
    std::vector<Action> buttons;
    if (model.can_copy_screenshots) buttons.push_back({"Copy", ui::Quiet});
    buttons.push_back({"Take screenshot", ui::Primary});
    float y = 0;
    const int clicked = SheetHeader(frame, corner, width, "Screenshot", "", buttons, &y, false);
    if (clicked >= 0) {
        // The label is compared, not the index, because "Take screenshot" is button 0 when copying
        // is not available and button 1 when it is.
        host->TakeScreenshot(std::string(buttons[static_cast<size_t>(clicked)].label) == "Copy");
        state.shutterTime = ImGui::GetTime();
    }
    y += 14.4f * s;

    const Grid grid = MakeGrid(width, frame.sideDocked ? width : 288 * s);
    const bool effects = model.screenshot_effects;
    const bool original = model.screenshot_original;
    std::vector<Field> fields;
    // A screenshot always holds at least one picture: turning one kind off while the other is off
    // turns the other on.
    fields.push_back(Switched(
        "effects", "With effects", effects,
        [host, original](bool on) {
            host->SetOption(ScreenshotEffectsOption, on);
            if (!on && !original) host->SetOption(ScreenshotOriginalOption, true);
        },
        "", grid));
    fields.push_back(Switched(
        "original", "Without effects", original,
        [host, effects](bool on) {
            host->SetOption(ScreenshotOriginalOption, on);
            if (!on && !effects) host->SetOption(ScreenshotEffectsOption, true);
        },
        "", grid));
    // How to store two pictures only matters when both kinds are on, so the choice is left out
    // otherwise.
    if (effects && original) {
        fields.push_back(Choices(
            "both", "Both", {"Side by side", "Two pictures"}, model.screenshot_two_files ? 1 : 0,
            [host](int picked) { host->SetOption(ScreenshotTwoFilesOption, picked == 1); }, "", grid));
    }
    fields.push_back(Actions(
        "folder", "Saved screenshots", {{"Open folder", ui::Quiet}}, [host](int) { host->OpenScreenshotsFolder(); },
        width));
    return y + LayoutFields("##shot", fields, grid, ImVec2(corner.x, corner.y + y), ImVec2(width, 0),
                            SheetMaxHeight(frame, 0.38f, limit, y));
}

}  // namespace launcher::tray
