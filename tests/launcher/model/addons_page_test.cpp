// The add-ons page over the App's add-on manager: official and installed rows, installs started,
// followed and cancelled, and the watch of the Addons folder.

#include "addons/addons.hpp"
#include "launcher/model/addon_install.hpp"
#include "launcher/model/addons_access.hpp"
#include "launcher/launcher_fixture.hpp"
#include "support/scoped_variable.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

// Runs the add-ons page against an Addons folder in the test's data folder and official releases
// made up in memory. A test changes the add-on manager's state or calls the host with a row
// number, then draws a Frame and reads the rows and notices from the model it returns. Installs
// wait in the shared launcher state between the host's call and the frame that deals with them.
// Time for the folder watch comes from simulatedNow, so those tests need no waiting.
class AddonsPageTest : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        app.addons.dataFolder = data.path();
    }

    // Builds a release in memory whose files have names but otherwise empty fields, enough for a
    // row to be listed and an install to be queued.
    Addons::Official Release(const std::string& id, size_t files)
    {
        Addons::Official official;
        official.description.Id = id;
        official.description.Name = "The " + id;
        official.description.Version = "1.0";
        for (size_t i = 0; i < files; ++i) official.files.push_back({"file" + std::to_string(i), "", ""});
        return official;
    }

    // Only writes to disk. The add-on appears in the list once the test calls Scan or the folder
    // watch finds it.
    void AddFolder(const std::string& folder, const std::string& ini)
    {
        std::filesystem::create_directories(app.addons.AddonsPath() / folder);
        WriteFileAtomically(app.addons.AddonsPath() / folder / "addon.ini", ini);
    }
};

TEST_F(AddonsPageTest, WithoutTheOfficialListOnlyInstalledAddonsAreListed)
{
    AddFolder("mine", "[Addon]\nName=Mine\nVersion=2\n");
    app.addons.Scan();
    // A look-up that is present counts as still running, which gives the "Looking for" notice.
    // Once it is reset, the lastLookUp fields decide the text.
    app.addons.look = std::make_shared<Addons::Look>();
    launcher::Model model = Frame();
    EXPECT_EQ(model.addons_notice, "Looking for Corvanta's own add-ons.");
    ASSERT_EQ(model.addons->size(), 1u);
    EXPECT_EQ((*model.addons)[0].id, "folder:mine");
    EXPECT_EQ((*model.addons)[0].name, "Mine");
    EXPECT_FALSE((*model.addons)[0].official);

    // A server that answered is not a connection to check. The server is named as it was asked,
    // also when a test server stands in for the code host.
    app.addons.look.reset();
    app.addons.lastLookUpFailed = true;
    for (const auto& [server, named] : {std::pair<std::optional<std::string>, std::string>{std::nullopt, "api.github.com"},
                                        {"http://127.0.0.1:8080/", "127.0.0.1:8080"}}) {
        const testing_support::ScopedVariable variable("CORVANTA_ONLINE_SERVER", server);
        // A refusal of 0 means no answer came, so the notice advises checking the connection. An
        // HTTP status such as 404 is quoted with its reason instead.
        app.addons.lastLookUpRefusal = 0;
        EXPECT_EQ(Frame().addons_notice, "Corvanta's own add-ons aren't listed, since " + named +
                                             " couldn't be reached. Check your connection. Corvanta asks again in a "
                                             "minute while this page is open.");
        app.addons.lastLookUpRefusal = 404;
        EXPECT_EQ(Frame().addons_notice, "Corvanta's own add-ons aren't listed, since " + named +
                                             " answered 404 (Not Found). Corvanta asks again in a minute while this "
                                             "page is open.");
    }
    app.addons.lastLookUpRefusal = 0;
    // A problem on this computer is quoted as it stands and takes the place of both the server's
    // name and the connection advice.
    app.addons.lastLookUpProblem = "Could not write to /x/cache/addons.";
    EXPECT_EQ(Frame().addons_notice,
              "Corvanta's own add-ons aren't listed: Could not write to /x/cache/addons. "
              "Corvanta asks again in a minute while this page is open.");
    app.addons.lastLookUpProblem.clear();
    // Only one add-on is listed, so row 1 is out of range and gives null rather than another row's
    // settings.
    EXPECT_EQ(host.AddonSettings(1), nullptr);
    ASSERT_NE(host.AddonSettings(0), nullptr);
}

TEST_F(AddonsPageTest, OfficialAddonsCanBeInstalledAndCancelledBeforeTheyStart)
{
    app.addons.official = {Release("upscaler", 3)};
    launcher::Model model = Frame();
    ASSERT_EQ(model.addons->size(), 1u);
    EXPECT_EQ((*model.addons)[0].state, 0);
    EXPECT_EQ((*model.addons)[0].folder, "upscaler");

    // Cancelled before the next frame could start its thread.
    host.InstallAddon(0);
    // Asking again for a row whose install is already queued adds no second one.
    host.InstallAddon(0);
    EXPECT_EQ(launcher::TheLauncherState().installs.size(), 1u);
    host.CancelAddonInstall(0);
    // Capturing starts after the cancel call, so the message has to come from the frame, which
    // also removes the install from the list.
    testing::internal::CaptureStderr();
    model = Frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Installing the add-on The upscaler was cancelled."), std::string::npos) << log;
    EXPECT_TRUE(launcher::TheLauncherState().installs.empty());
    EXPECT_EQ((*model.addons)[0].state, 0);
}

TEST_F(AddonsPageTest, AFailedInstallLeavesItsErrorOnTheRow)
{
    app.addons.official = {Release("upscaler", 3)};
    Frame();
    host.InstallAddon(0);
    // As a worker that has ended.
    launcher::AddonInstall& install = *launcher::TheLauncherState().installs[0];
    // No frame has run since InstallAddon, so no thread touches these fields and the test can fill
    // them in itself. The next frame then collects the result.
    install.error = "The download of file1 failed.";
    install.done = true;
    testing::internal::CaptureStderr();
    const launcher::Model model = Frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Could not install the add-on The upscaler: The download of file1 failed."), std::string::npos)
        << log;
    // The row goes back to the state it had before the install, and the reason stays in its
    // message.
    EXPECT_EQ((*model.addons)[0].state, 0);
    EXPECT_EQ((*model.addons)[0].message, "The download of file1 failed.");
}

TEST_F(AddonsPageTest, TheFolderWatcherNoticesANewAddonFolder)
{
    // This first frame looks at the folder while it has no add-on, so the one added next can only
    // be found by a later look.
    Frame();
    AddFolder("late", "[Addon]\nName=Late\n");
    EXPECT_TRUE(Frame().addons->empty()) << "the folder is looked at every 2 s";
    simulatedNow += 2.5;
    const launcher::Model model = Frame();
    ASSERT_EQ(model.addons->size(), 1u);
    EXPECT_EQ((*model.addons)[0].id, "folder:late");

    // A file put straight into Addons is no add-on and makes no scan.
    WriteFileAtomically(app.addons.AddonsPath() / "stray.txt", "x");
    // The listing is what the watch compares between looks. If it stays equal after another 2.5 s,
    // the stray file was not counted as a change.
    const std::string listing = launcher::TheLauncherState().addons_listing;
    simulatedNow += 2.5;
    Frame();
    EXPECT_EQ(launcher::TheLauncherState().addons_listing, listing);
}

TEST_F(AddonsPageTest, RowOperationsReachTheAddonOfTheirRow)
{
    AddFolder("mine", "[Addon]\nName=Mine\n");
    app.addons.Scan();
    Addons::SettingDecl strength;
    strength.id = "Strength";
    strength.type = ADDON_SETTING_INTEGER;
    strength.components = 1;
    strength.max = 10;
    // The setting is put straight into the scanned entry, standing in for one that an add-on would
    // declare.
    app.addons.entries[0].settings.push_back(strength);
    Frame();

    launcher::EffectSetting row;
    row.is_float = false;
    row.int_values[0] = 3;
    host.SetAddonSetting(0, 0, row);
    // Values are kept as four floats even for an integer setting. With one component, the 3 lands
    // in the first and the rest stay 0.
    EXPECT_EQ(app.addons.entries[0].settings[0].values, (std::array<float, 4>{3.0f, 0.0f, 0.0f, 0.0f}));
    // There is no row 1, so this call must do no harm.
    host.SetAddonSetting(1, 0, row);
    host.SetAddonEnabled(0, false);
    EXPECT_EQ(app.addons.AddonsPath(), data.path() / "Addons");
    host.OpenAddonsFolder();
    EXPECT_EQ(opened, std::vector<std::string>{(data.path() / "Addons").string()});
}

TEST_F(AddonsPageTest, DeclaredSettingsAndControlsBecomeRows)
{
    Addons::SettingDecl integer;
    integer.type = ADDON_SETTING_INTEGER;
    integer.components = 1;
    integer.min = 0;
    integer.max = 10;
    // The 2.5 must become 3 in the integer row, so the value is rounded and not cut off, which
    // would give 2.
    integer.values = {2.5f, 0, 0, 0};
    launcher::EffectSetting row = launcher::DescribeAddonDeclaredSetting(integer);
    EXPECT_EQ(row.kind, 3);
    EXPECT_FALSE(row.is_float);
    EXPECT_EQ(row.int_values[0], 3);
    EXPECT_FALSE(row.resettable);

    // The copy keeps the integer's maximum of 10, yet the colour's row must end at 1.0, so a
    // colour does not take its range from the declaration.
    Addons::SettingDecl colour = integer;
    colour.type = ADDON_SETTING_COLOUR_RGB;
    colour.components = 3;
    row = launcher::DescribeAddonDeclaredSetting(colour);
    EXPECT_EQ(row.kind, 2);
    EXPECT_TRUE(row.is_float);
    EXPECT_EQ(row.max, 1.0f);

    AddonControl list;
    list.kind = AddonControl::List;
    list.choices = {"Fast", "Fine"};
    row = launcher::DescribeAddonSetting(list);
    EXPECT_EQ(row.kind, 1);
    // Each choice ends with its own NUL, 5 + 5 = 10 characters. The length is given because a
    // string built from the literal alone would stop after "Fast".
    EXPECT_EQ(row.items, std::string("Fast\0Fine\0", 10));
    list.kind = AddonControl::Progress;
    EXPECT_EQ(launcher::DescribeAddonSetting(list).kind, 9);
}

// An install the user cannot change, such as the administrator's in /opt, takes no add-ons: the
// page says why, and neither installs nor opens the folder to add one.
TEST_F(AddonsPageTest, AnInstallTheUserCannotChangeOffersNoInstallNorItsFolder)
{
    app.addons.official = {Release("upscaler", 1)};
    // Only the flag changes, not the folder's permissions, so the checks below show that the page
    // goes by the flag and does not find out by a failed write.
    app.folders.dataFolderWritable = false;
    launcher::Model model = Frame();
    EXPECT_EQ(model.addons_refusal, "You cannot change files in " + data.path().string() +
                                        ", so add-ons cannot be installed or added there. Install Corvanta for "
                                        "yourself with its setup.");
    ASSERT_EQ(model.addons->size(), 1u);
    EXPECT_EQ((*model.addons)[0].state, 0);
    host.InstallAddon(0);
    host.OpenAddonsFolder();
    EXPECT_TRUE(launcher::TheLauncherState().installs.empty());
    EXPECT_TRUE(opened.empty());
    // Neither call may leave an empty Addons folder behind.
    EXPECT_FALSE(std::filesystem::exists(data.path() / "Addons"));

    // The refusal is worked out anew for each frame, so it goes as soon as the flag changes.
    app.folders.dataFolderWritable = true;
    EXPECT_EQ(Frame().addons_refusal, "");
}

// The real xdg-open on a desktop without a file manager (nor any other program's entry): the
// reason names what is missing for a folder, and shows on the add-ons sheet itself.
TEST_F(AddonsPageTest, AnAddonsFolderThatDoesNotOpenSaysWhyOnTheSheet)
{
    // The fixture's opener only records paths in opened. A newly made LauncherState brings the
    // default one, which this test needs.
    launcher::TheLauncherState().open = launcher::LauncherState().open;
    const TempFolder home, empty;
    using testing_support::ScopedVariable;
    // These keep the real desktop out of the result: no display, a browser command that just
    // fails, and data and config folders without any program entries. Where the XDG home variables
    // are empty, their defaults lie under HOME, which is an empty temporary folder here.
    const ScopedVariable variables[] = {
        {"PATH", "/usr/bin:/bin"}, {"HOME", home.path().string()},
        {"DISPLAY", ""},           {"WAYLAND_DISPLAY", ""},
        {"BROWSER", "false"},      {"XDG_CURRENT_DESKTOP", "X-Generic"},
        {"XDG_DATA_HOME", ""},     {"XDG_DATA_DIRS", empty.path().string()},
        {"XDG_CONFIG_HOME", ""},   {"XDG_CONFIG_DIRS", empty.path().string()},
    };
    EXPECT_EQ(Frame().addons_open_error, "");
    host.OpenAddonsFolder();
    launcher::Model model;
    // The opener's failure arrives some time after the call, so frames are drawn every 20 ms until
    // one shows it. After 30 s the loop gives up, and the comparison below fails on an empty text
    // instead of hanging.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         model.addons_open_error.empty() && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        model = Frame();
    }
    const std::string folder = (data.path() / "Addons").string();
    EXPECT_EQ(model.addons_open_error, "Could not open " + folder +
                                           ": this desktop has no file manager to show folders. Install one, such as "
                                           "nautilus.");
}

}  // namespace
