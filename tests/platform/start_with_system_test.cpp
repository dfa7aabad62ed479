/*
 * Checks how the program's autostart entry is written, read back and removed, and what is logged
 * when that fails. The first test takes the quoting helpers alone; the others run on a fixture
 * that points HOME at a temporary folder and catches the log in a shared list, then switch the
 * setting on or off and compare the entry file, the reported state or the logged lines. The last
 * two take the folder out of the user's reach, by its mode or by its owner, and expect a sentence
 * that names it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/temp_folder.hpp"
#include "platform/platform_log.hpp"
#include "platform/start_with_system.hpp"
#include "support/other_users.hpp"
#include "support/plain_rights.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::WriteFile;

// A function static, because the sink is a plain function with no object to write to; the lines
// outlive a test, so SetUp empties the list.
std::vector<std::string>& LoggedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void RecordLine(int level, bool toMessages, const std::string& sentence)
{
    // Level 2 with toMessages set starts the line with "2!", level 0 without it with "0 ".
    LoggedLines().push_back(std::to_string(level) + (toMessages ? "!" : " ") + sentence);
}

// A temporary home folder with the log caught, for one test.
class StartWithSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("HOME");
        // Copied, because the setenv below may overwrite the text that getenv points to; a null
        // pointer cannot make a string.
        savedHome_ = home != nullptr ? home : "";
        setenv("HOME", home_.path().c_str(), 1);
        // When set, this variable names the configuration folder in place of ~/.config, and
        // Entry() would look in the wrong place.
        unsetenv("XDG_CONFIG_HOME");
        platform::SetLogSink(RecordLine);
        LoggedLines().clear();
    }
    void TearDown() override
    {
        platform::SetLogSink(nullptr);
        setenv("HOME", savedHome_.c_str(), 1);
    }

    fs::path Entry() const { return home_.path() / ".config" / "autostart" / "Corvanta.desktop"; }

    TempFolder home_;
    std::string savedHome_;
};

// Two layers of escaping are checked apart. One backslash in the argument becomes two in the Exec
// argument and four in the file; a line feed stays raw in the first layer and becomes a backslash
// and an n in the second. A percent sign is doubled without calling for quotes, and an empty
// argument needs quotes to exist at all.
TEST(DesktopExec, QuotesAndEscapesArgumentsByTheDesktopEntryRules)
{
    struct Case {
        const char* argument;
        bool alwaysQuote;
        const char* exec;   // the Exec argument
        const char* value;  // as written in the file
    };
    const Case cases[] = {
        {"/opt/corvanta/corvanta", true, "\"/opt/corvanta/corvanta\"", "\"/opt/corvanta/corvanta\""},
        {"--minimized", false, "--minimized", "--minimized"},
        {"/home/a b/corvanta", false, "\"/home/a b/corvanta\"", "\"/home/a b/corvanta\""},
        {"/games/50%/run", false, "/games/50%%/run", "/games/50%%/run"},
        {"/x/$HOME/`id`/\"q\"", false, "\"/x/\\$HOME/\\`id\\`/\\\"q\\\"\"", "\"/x/\\\\$HOME/\\\\`id\\\\`/\\\\\"q\\\\\"\""},
        {"/x/back\\slash", false, "\"/x/back\\\\slash\"", "\"/x/back\\\\\\\\slash\""},  // four in the file
        {"/x/a;b&c|d", false, "\"/x/a;b&c|d\"", "\"/x/a;b&c|d\""},
        {"/x/new\nline", false, "\"/x/new\nline\"", "\"/x/new\\nline\""},
        {"", false, "\"\"", "\"\""},
    };
    for (const Case& c : cases) {
        const std::string exec = platform::DesktopExecArgument(c.argument, c.alwaysQuote);
        EXPECT_EQ(exec, c.exec) << c.argument;
        EXPECT_EQ(platform::DesktopEntryValue(exec), c.value) << c.argument;
        // The reader must undo both layers and stop at the end of the first argument, whether a
        // quote or a space ends it.
        EXPECT_EQ(platform::FirstExecArgument(std::string(c.value) + " --minimized"), c.argument) << "read back";
    }
}

TEST_F(StartWithSystemTest, OnWritesOneEntryThatReadsBackAndOffRemovesIt)
{
    EXPECT_FALSE(platform::StartsWithWindows());
    platform::SetStartWithWindows(true);
    EXPECT_TRUE(platform::StartsWithWindows());
    EXPECT_EQ(fs::directory_iterator(Entry().parent_path())->path(), Entry());  // nothing else, no .tmp
    const std::string text = ReadAll(Entry());
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    EXPECT_NE(text.find("\nExec=\"" + exe + "\" --minimized\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(platform::AutostartProgram(), exe);

    platform::SetStartWithWindows(false);
    EXPECT_FALSE(fs::exists(Entry()));
    EXPECT_FALSE(platform::StartsWithWindows());
    platform::SetStartWithWindows(false);  // already off: still a success
    EXPECT_EQ(LoggedLines(), (std::vector<std::string>{"0 Corvanta starts when you sign in.",
                                                       "0 Corvanta no longer starts when you sign in.",
                                                       "0 Corvanta no longer starts when you sign in."}));
}

TEST_F(StartWithSystemTest, AnEntryDisabledByTheDesktopOrForAnotherCopyDoesNotCount)
{
    platform::SetStartWithWindows(true);
    const std::string text = ReadAll(Entry());
    // Either key turns the entry off while the file stays, so the file being there is not enough
    // to count as on.
    for (const char* mark : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
        WriteFile(Entry(), text + mark);
        EXPECT_FALSE(platform::StartsWithWindows()) << mark;
        platform::SetStartWithWindows(true);  // turning it on again removes the mark
        EXPECT_TRUE(platform::StartsWithWindows()) << mark;
    }
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Only the value comes from the upper-case text: the 5 skips "EXEC=", and the group header and
    // the key are written anew because their letter case matters in the format.
    WriteFile(Entry(), "[Desktop Entry]\nExec=" + upper.substr(upper.find("EXEC=") + 5));
    EXPECT_TRUE(platform::StartsWithWindows()) << "only the letter case differs";
    // The file name matches and only the folder differs, so the whole path has to be compared.
    WriteFile(Entry(), "[Desktop Entry]\nExec=\"/moved/copy/" + fs::path(exe).filename().string() + "\" --minimized\n");
    EXPECT_FALSE(platform::StartsWithWindows()) << "a copy in another folder";
}

TEST_F(StartWithSystemTest, AFolderThatCannotBeWrittenGivesTheWarning)
{
    // A plain file in the folder's place stops the administrator too, which a read-only mode would
    // not.
    WriteFile(home_.path() / ".config" / "autostart", "a file where the folder belongs");
    platform::SetStartWithWindows(true);
    EXPECT_FALSE(platform::StartsWithWindows());
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].rfind("2!Could not change whether Corvanta starts when you sign in: ", 0), 0u)
        << LoggedLines()[0];
}

// A folder that the user may not change is named, with the command that gives them the right
// back, whether the entry is to be written or removed.
TEST_F(StartWithSystemTest, AReadOnlyFolderIsNamedWithTheWayToMendIt)
{
    const fs::path config = home_.path() / ".config", autostart = config / "autostart";
    const struct {
        fs::path locked;
        bool on;
    } cases[] = {
        {config, true},      // the autostart folder is still to be made
        {autostart, true},   // it is there, but read-only
        {autostart, false},  // the entry cannot be removed
    };
    for (const auto& c : cases) {
        fs::create_directories(config);
        if (c.locked == autostart) {
            fs::create_directories(autostart);
            // Switching off without an entry already counts as done, so an entry has to exist for
            // the removal to fail.
            if (!c.on) WriteFile(Entry(), "[Desktop Entry]\nExec=corvanta\n");
        }
        fs::permissions(c.locked, fs::perms(0555));
        const std::string lines = testing_support::WithoutOverridingRights([&] {
            platform::SetStartWithWindows(c.on);
            std::string all;
            for (const std::string& line : LoggedLines()) all += line + "\n";
            return all;
        });
        // The folder named is the locked one: .config in the first case, not the autostart folder
        // that could not be made in it.
        EXPECT_EQ(lines, "2!Could not change whether Corvanta starts when you sign in: you cannot change files in " +
                             c.locked.string() + ". Make it writable with chmod u+w " + c.locked.string() + ".\n");
        // Deleting what a folder holds needs the right to write in it, so the mode goes back
        // before the clean-up.
        fs::permissions(c.locked, fs::perms(0755));
        fs::remove_all(config);
    }
}

// The user's link that leads the autostart folder into another user's folder is named with where
// it leads: no command of the user's can mend that folder, so none is offered.
TEST_F(StartWithSystemTest, AFolderLinkedIntoAnotherUsersIsNamedWithWhereItLeads)
{
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (!testing_support::CanPlantForOthers() || !other)
        GTEST_SKIP() << "Only the administrator can give a folder away.";
    const TempFolder elsewhere;
    const fs::path theirs = elsewhere.path() / "autostart", autostart = home_.path() / ".config" / "autostart";
    fs::create_directories(theirs);
    fs::create_directories(autostart.parent_path());
    fs::create_symlink(theirs, autostart);
    ASSERT_TRUE(testing_support::GiveTo(theirs, *other));
    for (const bool on : {true, false}) {
        // Without an entry, switching off would succeed and log no warning, so one is planted for
        // the second round.
        if (!on) WriteFile(theirs / "Corvanta.desktop", "[Desktop Entry]\nExec=corvanta\n");
        const std::string lines = testing_support::WithoutOverridingRights([&] {
            LoggedLines().clear();
            platform::SetStartWithWindows(on);
            std::string all;
            for (const std::string& line : LoggedLines()) all += line + "\n";
            return all;
        });
        EXPECT_EQ(lines, "2!Could not change whether Corvanta starts when you sign in: " + autostart.string() +
                             " leads to " + theirs.string() + ", which belongs to another user.\n")
            << on;
        EXPECT_EQ(lines.find("chmod"), std::string::npos);
    }
}

}  // namespace
