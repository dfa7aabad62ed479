/*
 * Checks how a title bar with its own caption buttons answers the pointer. LauncherHitTest turns a
 * point and the system's earlier answer into a hit code, and the caption functions take such codes
 * to update the hovered and pressed button kept in LauncherFrame. A command comes out only on
 * release, so the order of move, press, release and leave matters. The tests go through tables of
 * points and of pointer steps, each case on a fresh frame.
 */
#include <gtest/gtest.h>

#include "platform/launcher_frame.hpp"

namespace {

using namespace platform;

// Height of the top resize zone in the hit tests: y from 0 to 7 lies inside it, and 8 is the first
// row below.
constexpr int kThickness = 8;

// The layout that the points in the tables refer to. The three buttons are 46 wide and touch each
// other, so x = 946 tests the border between minimise and maximise. The rectangle in noDragRects
// stands for a control inside the bar, which must get its clicks instead of moving the window.
LauncherFrame TitleBar(bool customFrame, bool maximised)
{
    LauncherFrame frame;
    frame.customFrame = customFrame;
    frame.maximised = maximised;
    frame.titleBarHeight = 52;
    frame.captionButtons = {FrameRect{900, 0, 946, 40}, FrameRect{946, 0, 992, 40}, FrameRect{992, 0, 1038, 40}};
    frame.noDragRects = {FrameRect{200, 10, 300, 42}};
    return frame;
}

TEST(LauncherHitTest, TellsResizeZonesButtonsControlsAndTheDragArea)
{
    struct Case {
        bool customFrame;
        bool maximised;
        // The system's own answer for the point. Left and right are only refined to the upper
        // corners, and a client answer is what gets divided into top edge, buttons, controls and
        // drag area.
        int previous;
        int x, y;
        int expected;
    };
    // Points come in pairs on both sides of a border. With a title bar 52 high, y = 51 still drags
    // the window and y = 52 is client area; the close button covers x up to 1037 and y up to 39.
    const Case cases[] = {
        {true, false, kHitLeft, 0, 3, kHitTopLeft},     // the upper corners resize diagonally
        {true, false, kHitRight, 1037, 7, kHitTopRight},
        {true, false, kHitLeft, 0, 8, kHitLeft},        // below the top zone
        {true, true, kHitLeft, 0, 3, kHitLeft},         // a maximised window has no top zone
        {true, false, kHitClient, 500, 7, kHitTop},
        {true, false, kHitClient, 500, 8, kHitCaption},
        {true, true, kHitClient, 500, 0, kHitCaption},
        {true, false, kHitClient, 910, 20, kHitMinimise},
        {true, false, kHitClient, 946, 20, kHitMaximise},  // left and top edges belong to a rectangle
        {true, false, kHitClient, 1037, 39, kHitClose},
        {true, false, kHitClient, 1037, 40, kHitCaption},  // right and bottom edges do not
        {false, false, kHitClient, 910, 20, kHitCaption},  // no buttons without the custom frame
        {true, false, kHitClient, 250, 30, kHitClient},    // a control inside the title bar
        {true, false, kHitClient, 250, 42, kHitCaption},   // just below the control
        {true, false, kHitClient, 350, 51, kHitCaption},
        {true, false, kHitClient, 350, 52, kHitClient},    // below the title bar
        {true, false, 4, 500, 3, 4},                       // other system answers pass unchanged
    };
    for (const Case& c : cases) {
        const LauncherFrame frame = TitleBar(c.customFrame, c.maximised);
        EXPECT_EQ(LauncherHitTest(frame, c.previous, c.x, c.y, kThickness), c.expected)
            << "point " << c.x << "," << c.y << " previous " << c.previous;
    }
}

TEST(CaptionButtons, FollowThePointerAndRunACommandOnlyForAPressAndReleaseOnOneButton)
{
    enum Step { Move, Down, Up, Leave };
    struct Action {
        Step step;
        int hit;
    };
    struct Case {
        const char* what;
        bool customFrame;
        bool maximised;
        std::vector<Action> actions;
        // The hovered and pressed buttons are compared after the last step, with 0 for none. A
        // press without a move before it does not count as hovering, so the minimise case ends
        // with both at 0.
        int32_t hovered;
        int32_t pressed;
        CaptionCommand command;  // of the last release
    };
    // Maximise and restore come from the same hit code, and the frame's maximised flag decides
    // between them. Leaving the title bar also drops the press, so the button does not stay
    // pressed when its release is never seen.
    const Case cases[] = {
        {"hovering", true, false, {{Move, kHitMaximise}}, kMaximiseButton, kNoCaptionButton, CaptionCommand::Nothing},
        {"pressed", true, false, {{Move, kHitClose}, {Down, kHitClose}}, kCloseButton, kCloseButton,
         CaptionCommand::Nothing},
        {"minimise", true, false, {{Down, kHitMinimise}, {Up, kHitMinimise}}, 0, 0, CaptionCommand::Minimise},
        {"maximise", true, false, {{Down, kHitMaximise}, {Up, kHitMaximise}}, 0, 0, CaptionCommand::Maximise},
        {"restore", true, true, {{Down, kHitMaximise}, {Up, kHitMaximise}}, 0, 0, CaptionCommand::Restore},
        {"close", true, false, {{Down, kHitClose}, {Up, kHitClose}}, 0, 0, CaptionCommand::Close},
        {"released elsewhere", true, false, {{Down, kHitClose}, {Move, kHitMinimise}, {Up, kHitMinimise}}, 0, 0,
         CaptionCommand::Nothing},
        {"double click acts as a press", true, false, {{Down, kHitClose}, {Down, kHitClose}, {Up, kHitClose}}, 0, 0,
         CaptionCommand::Close},
        {"left the title bar", true, false, {{Down, kHitClose}, {Leave, 0}}, 0, 0, CaptionCommand::Nothing},
        {"moved off the buttons", true, false, {{Move, kHitClose}, {Move, kHitCaption}}, 0, 0, CaptionCommand::Nothing},
        {"system frame", false, false, {{Move, kHitClose}, {Down, kHitClose}, {Up, kHitClose}}, 0, 0,
         CaptionCommand::Nothing},
    };
    for (const Case& c : cases) {
        LauncherFrame frame = TitleBar(c.customFrame, c.maximised);
        // Cases without a release keep this value, which is why they expect Nothing.
        CaptionCommand command = CaptionCommand::Nothing;
        for (const Action& action : c.actions) {
            if (action.step == Move) CaptionPointerMoved(frame, action.hit);
            if (action.step == Down) {
                // The result tells whether the press was taken. Every press in the table is on a
                // button, so it depends on the custom frame alone: with the system's frame the
                // press is left to the system.
                EXPECT_EQ(CaptionButtonDown(frame, action.hit), c.customFrame) << c.what;
            }
            if (action.step == Up) command = CaptionButtonUp(frame, action.hit);
            if (action.step == Leave) CaptionPointerLeft(frame);
        }
        EXPECT_EQ(frame.hoveredButton, c.hovered) << c.what;
        EXPECT_EQ(frame.pressedButton, c.pressed) << c.what;
        EXPECT_EQ(command, c.command) << c.what;
    }
}

TEST(CaptionButtons, APressOutsideTheButtonsIsLeftToTheSystem)
{
    LauncherFrame frame = TitleBar(true, false);
    EXPECT_FALSE(CaptionButtonDown(frame, kHitCaption));
    // A release with no button pressed before it must not run a command.
    EXPECT_EQ(CaptionButtonUp(frame, kHitCaption), CaptionCommand::Nothing);
    EXPECT_EQ(frame.pressedButton, kNoCaptionButton);
}

}  // namespace
