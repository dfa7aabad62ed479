// The setup program started where Vulkan cannot draw (double-clicked, so without a console) says
// so in a message box of its own, drawn with Xlib alone, until the user closes it.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>
#include <string>

#include "support/desktop_program_test.hpp"
#include "support/error_box.hpp"
#include "support/running_program.hpp"

namespace {

using testing_support::ReadAll;

class SetupErrorBoxTest : public DesktopProgramTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override { UseWindowManager(GetParam() == "none" ? "" : GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Desktops, SetupErrorBoxTest, ::testing::Values("none", "jwm"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_P(SetupErrorBoxTest, WithoutVulkanTheSetupSaysSoInABoxThatEnterCloses)
{
    // The cause is the variables the test set, and the way on needs no window.
    const std::string sentence =
        "Setup could not start its window because Vulkan is unavailable: No Vulkan driver was found where "
        "VK_DRIVER_FILES and VK_ICD_FILENAMES point (/nonexistent.json and /nonexistent.json). Unset "
        "VK_DRIVER_FILES and VK_ICD_FILENAMES, or point them to an installed driver's file in "
        "/usr/share/vulkan/icd.d, and start the setup again. Or install without a window: corvanta-setup --silent.";
    const std::filesystem::path output = root_.path() / "output.txt";
    testing_support::RunningProgram setup(CORVANTA_BINARY_DIR "/corvanta-setup", home_, {}, output,
                                          {"VK_ICD_FILENAMES=/nonexistent.json", "VK_DRIVER_FILES=/nonexistent.json"});
    const Window box = testing_support::WaitForShownWindow(display_, "Corvanta Setup");
    ASSERT_NE(box, 0u) << ReadAll(output);
    // The setup's own window never showed; the one window of that caption is the box.
    EXPECT_TRUE(testing_support::Lists(testing_support::AtomNamesOf(display_, box, "_NET_WM_WINDOW_TYPE"),
                                       "_NET_WM_WINDOW_TYPE_DIALOG"));
    const std::string picture = "setup-error-box-" + GetParam() + ".png";
    EXPECT_TRUE(testing_support::SaveWindowPicture(display_, box, CORVANTA_BINARY_DIR "/" + picture));
    ASSERT_TRUE(testing_support::TypeKeyInto(display_, box, XK_Return)) << "the box has no keys";
    EXPECT_EQ(setup.Wait(15000), 1) << ReadAll(output);
    EXPECT_EQ(testing_support::Occurrences(ReadAll(output), sentence), 1) << ReadAll(output);
}

}  // namespace
