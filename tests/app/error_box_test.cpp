// A start that fails is seen: started from a menu, the program has no console, so the sentence
// that says why shows in a message box of its own, drawn without the graphics card, until the
// user closes it. On a console it is printed once.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/desktop_program_test.hpp"
#include "support/error_box.hpp"
#include "support/other_users.hpp"
#include "support/running_program.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::RunningProgram;

constexpr const char* kCaption = "Corvanta could not start";
// The loader pointed at drivers that are not there: installing one would not help.
constexpr const char* kNoVulkan =
    "No Vulkan driver was found where VK_DRIVER_FILES and VK_ICD_FILENAMES point (/nonexistent.json and "
    "/nonexistent.json). Unset VK_DRIVER_FILES and VK_ICD_FILENAMES, or point them to an installed driver's file in "
    "/usr/share/vulkan/icd.d, and start Corvanta again.";

// A start that fails, and how it is made to fail.
struct Failure {
    std::string name;
    std::vector<std::string> environment;
    bool sharedParent = false;  // the data folder lies in a folder that a shared group may change
};

std::vector<Failure> Failures()
{
    return {
        {"no_vulkan", {"VK_ICD_FILENAMES=/nonexistent.json", "VK_DRIVER_FILES=/nonexistent.json"}, false},
        {"shared_group", {}, true},
    };
}

class ErrorBoxTest : public DesktopProgramTest {
protected:
    void SetUp() override { LayOutDataFolder(testing_support::InvertEffect, ""); }

    // Makes the start fail so; false when this user cannot.
    bool Prepare(const Failure& failure)
    {
        if (!failure.sharedParent) return true;
        const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
        if (!testing_support::CanPlantForOthers() || !other) return false;
        mode_ = fs::status(root_.path()).permissions();
        EXPECT_EQ(chown(root_.path().c_str(), geteuid(), other->group), 0);
        fs::permissions(root_.path(), fs::perms(0775));
        return true;
    }
    // The user's own again.
    void Restore(const Failure& failure)
    {
        if (!failure.sharedParent) return;
        EXPECT_EQ(chown(root_.path().c_str(), geteuid(), getegid()), 0);
        fs::permissions(root_.path(), mode_);
    }

    std::unique_ptr<RunningProgram> Start(const Failure& failure, std::vector<std::string> environment = {})
    {
        environment.insert(environment.end(), failure.environment.begin(), failure.environment.end());
        return std::make_unique<RunningProgram>(program_, home_, std::vector<std::string>{}, Output(), environment);
    }
    fs::path Output() const { return root_.path() / "output.txt"; }
    // The sentence the failure prints: Vulkan's, or the data folder's, which comes first.
    std::string Sentence(const Failure& failure) const
    {
        if (!failure.sharedParent) return kNoVulkan;
        const std::string output = ReadAll(Output());
        return output.substr(0, output.find('\n'));
    }
    static bool Managed() { return !manager_->Name().empty(); }

    fs::perms mode_ = fs::perms::owner_all;
};

// The same on each desktop: none, and each window manager of the tests' table.
class ErrorBoxDesktopTest : public ErrorBoxTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        UseWindowManager(GetParam() == "none" ? "" : GetParam());
        ErrorBoxTest::SetUp();
    }
};

std::vector<std::string> Desktops()
{
    std::vector<std::string> desktops = {"none"};
    for (const std::string& name : testing_support::WindowManagerNames()) desktops.push_back(name);
    return desktops;
}

INSTANTIATE_TEST_SUITE_P(Desktops, ErrorBoxDesktopTest, ::testing::ValuesIn(Desktops()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The box is a dialog above other windows at the centre of the screen, and Enter closes it; the
// program then ends with 1, having printed the sentence once. A picture of each box is kept in
// the build folder.
TEST_P(ErrorBoxDesktopTest, AFailedStartShowsTheSentenceInABoxThatEnterCloses)
{
    for (const Failure& failure : Failures()) {
        if (!Prepare(failure)) continue;
        std::unique_ptr<RunningProgram> program = Start(failure);
        const Window box = testing_support::WaitForShownWindow(display_, kCaption);
        ASSERT_NE(box, 0u) << failure.name << ": no box\n" << ReadAll(Output());
        EXPECT_TRUE(testing_support::Lists(testing_support::AtomNamesOf(display_, box, "_NET_WM_WINDOW_TYPE"),
                                           "_NET_WM_WINDOW_TYPE_DIALOG"));
        // A manager sets the state and the place when it takes the box in, which may come after
        // the box shows.
        if (Managed()) {
            EXPECT_TRUE(testing_support::WaitFor(
                [&] {
                    return testing_support::Lists(testing_support::AtomNamesOf(display_, box, "_NET_WM_STATE"),
                                                  "_NET_WM_STATE_ABOVE");
                },
                60000))
                << failure.name;
        }
        // A manager that lists what the user may do with the box offers closing it, never
        // maximising or resizing it, nor minimising it unless its own rule keeps that for every
        // window.
        if (Managed() && testing_support::Lists(
                             testing_support::AtomNamesOf(display_, DefaultRootWindow(display_), "_NET_SUPPORTED"),
                             "_NET_WM_ALLOWED_ACTIONS")) {
            std::vector<std::string> actions;
            testing_support::WaitFor(
                [&] {
                    actions = testing_support::AtomNamesOf(display_, box, "_NET_WM_ALLOWED_ACTIONS");
                    return !actions.empty();
                },
                60000);
            EXPECT_TRUE(testing_support::Lists(actions, "_NET_WM_ACTION_CLOSE")) << failure.name;
            std::vector<std::string> refused = {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                                "_NET_WM_ACTION_RESIZE"};
            if (GetParam() != "openbox" && GetParam() != "kwin") refused.push_back("_NET_WM_ACTION_MINIMIZE");
            for (const std::string& action : refused)
                EXPECT_FALSE(testing_support::Lists(actions, action)) << failure.name << " offers " << action;
        }
        const int screenWidth = DisplayWidth(display_, DefaultScreen(display_));
        const int screenHeight = DisplayHeight(display_, DefaultScreen(display_));
        testing_support::ScreenArea area{};
        testing_support::WaitFor(
            [&] {
                area = testing_support::FrameArea(display_, box);
                return std::abs(area.x + area.width / 2 - screenWidth / 2) <= 40 &&
                       std::abs(area.y + area.height / 2 - screenHeight / 2) <= 40;
            },
            60000);
        EXPECT_NEAR(area.x + area.width / 2, screenWidth / 2, 40) << failure.name;
        EXPECT_NEAR(area.y + area.height / 2, screenHeight / 2, 40) << failure.name;
        const std::string picture = "error-box-" + failure.name + "-" + GetParam() + ".png";
        EXPECT_TRUE(testing_support::SaveWindowPicture(display_, box, CORVANTA_BINARY_DIR "/" + picture));

        ASSERT_TRUE(testing_support::TypeKeyInto(display_, box, XK_Return)) << failure.name << ": the box has no keys";
        EXPECT_EQ(program->Wait(60000), 1) << failure.name << "\n" << ReadAll(Output());
        EXPECT_EQ(testing_support::Occurrences(ReadAll(Output()), Sentence(failure)), 1) << failure.name << "\n"
                                                                                         << ReadAll(Output());
        Restore(failure);
    }
}

// Without a display nothing waits: the sentence is on standard error once and the program ends.
TEST_F(ErrorBoxTest, WithoutADisplayTheSentenceIsPrintedOnceAndNothingWaits)
{
    for (Failure failure : Failures()) {
        if (!Prepare(failure)) continue;
        // Without a display the program cannot start its windows, whatever Vulkan does.
        const std::string sentence =
            failure.sharedParent ? ""
                                 : "Corvanta could not open a window. It needs an X11 or XWayland display on Linux.";
        std::unique_ptr<RunningProgram> program = Start(failure, {"DISPLAY="});
        EXPECT_EQ(program->Wait(60000), 1) << failure.name << "\n" << ReadAll(Output());
        const std::string output = ReadAll(Output());
        EXPECT_EQ(testing_support::Occurrences(output, sentence.empty() ? Sentence(failure) : sentence), 1)
            << failure.name << "\n"
            << output;
        if (failure.sharedParent) {
            EXPECT_NE(output.find(data_.string()), std::string::npos) << output;
        }
        Restore(failure);
    }
}

// Ctrl+C in the console that started the program closes the box, as it ends any start.
TEST_F(ErrorBoxTest, AnInterruptClosesTheBox)
{
    std::unique_ptr<RunningProgram> program = Start(Failures()[0]);
    ASSERT_NE(testing_support::WaitForShownWindow(display_, kCaption), 0u) << ReadAll(Output());
    program->Signal(SIGINT);
    EXPECT_EQ(program->Wait(60000), 1) << ReadAll(Output());
}

}  // namespace
