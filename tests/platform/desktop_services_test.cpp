// The shell operations through stand-ins for xdg-open and zenity that record their arguments,
// the real xdg-open where nothing can open, and the real trash of a temporary home folder. Each
// test decides its PATH, so that what else the machine has installed changes nothing.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "core/temp_folder.hpp"
#include "platform/desktop_services.hpp"
#include "platform/platform_log.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::WriteFile;

std::vector<std::string>& LoggedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void RecordLine(int, bool, const std::string& sentence) { LoggedLines().push_back(sentence); }

class DesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = {std::getenv("PATH"), std::getenv("HOME"), std::getenv("XDG_DATA_HOME")};
        // Debian's xdg-open and gio, not a user's own in ~/.local/bin or /usr/local/bin.
        setenv("PATH", "/usr/bin:/bin", 1);
        setenv("HOME", home_.path().c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        platform::SetLogSink(RecordLine);
        LoggedLines().clear();
    }
    void TearDown() override
    {
        platform::SetLogSink(nullptr);
        const char* names[] = {"PATH", "HOME", "XDG_DATA_HOME"};
        for (size_t i = 0; i < 3; ++i)
            saved_[i] != nullptr ? setenv(names[i], saved_[i], 1) : unsetenv(names[i]);
    }

    // A program of that name, first on PATH, that writes each argument on a line of its own
    // into a file and then prints the output given.
    fs::path StandIn(const std::string& name, const std::string& output)
    {
        const fs::path record = bin_.path() / (name + ".args");
        WriteFile(bin_.path() / name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                          record.string() + "'\nprintf '" + output + "'\n");
        chmod((bin_.path() / name).c_str(), 0755);
        OnlyStandInsOnPath();
        return record;
    }
    // The stand-ins alone, whatever the machine has installed: /bin is /usr/bin on most systems
    // today, where a desktop's zenity or xdg-open would answer in their place. The stand-ins
    // need nothing from PATH: their shell is named by its path and the rest is its own.
    void OnlyStandInsOnPath() { setenv("PATH", bin_.path().c_str(), 1); }

    TempFolder home_, bin_;
    std::array<const char*, 3> saved_{};
};

TEST_F(DesktopServicesTest, OpeningHandsThePathOverAsOneArgumentNeverAsACommand)
{
    const fs::path record = StandIn("xdg-open", "");
    for (const std::string& path : {std::string("/games/My Game; touch pwned $(id)/readme.txt"),
                                    std::string("-manual"), std::string("https://example.org/?a=1&b=2")}) {
        fs::remove(record);
        platform::OpenWithShell(path);
        std::string arguments;
        for (int i = 0; i < 500 && (arguments = ReadAll(record)).empty(); ++i) usleep(10000);
        const std::string expected = path[0] == '-' ? "./" + path : path;  // never read as an option
        EXPECT_EQ(arguments, expected + "\n");
    }
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

// The real xdg-open, in a session without a desktop or a display whose browser fails, and
// without any program's desktop entry, so that nothing opens on any machine: the reason, which
// names what the desktop lacks for what was opened, reaches the caller and the messages.
TEST_F(DesktopServicesTest, OpeningThatFailsSaysWhy)
{
    const char* names[] = {"DISPLAY",       "WAYLAND_DISPLAY", "BROWSER", "XDG_CURRENT_DESKTOP",
                           "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};
    std::vector<std::optional<std::string>> kept;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        kept.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    setenv("BROWSER", "false", 1);
    setenv("XDG_CURRENT_DESKTOP", "X-Generic", 1);
    // No desktop entries nor default programs but the empty home folder's.
    setenv("XDG_DATA_DIRS", bin_.path().c_str(), 1);
    setenv("XDG_CONFIG_DIRS", bin_.path().c_str(), 1);
    const fs::path file = home_.path() / "notes.corvanta-test";
    WriteFile(file, "notes");
    const auto open = [](const std::string& target) {
        auto problem = std::make_shared<std::promise<std::string>>();
        platform::OpenWithShell(target, [problem](const std::string& sentence) { problem->set_value(sentence); });
        return problem->get_future().get();
    };
    const std::string missing = (home_.path() / "no such folder").string();
    struct Case {
        std::string target;
        std::string problem;
    };
    const Case cases[] = {
        {missing, "Could not open " + missing + ": it does not exist."},
        {"https://127.0.0.1:1/privacy",
         "Could not open https://127.0.0.1:1/privacy: this desktop has no web browser. Install one, such as "
         "firefox-esr."},
        {home_.path().string(), "Could not open " + home_.path().string() +
                                    ": this desktop has no file manager to show folders. Install one, such as "
                                    "nautilus."},
        {file.string(), "Could not open " + file.string() + ": this desktop has no program for this kind of file."},
    };
    std::vector<std::string> problems;
    for (const Case& c : cases) {
        EXPECT_EQ(open(c.target), c.problem);
        problems.push_back(c.problem);
    }
    EXPECT_EQ(LoggedLines(), problems);
    setenv("PATH", bin_.path().c_str(), 1);  // an empty folder: no xdg-open
    EXPECT_EQ(open("https://127.0.0.1:1/privacy"), "Opening links and folders needs xdg-open, which is not installed.");
    for (size_t i = 0; i < kept.size(); ++i) kept[i] ? setenv(names[i], kept[i]->c_str(), 1) : unsetenv(names[i]);
}

TEST_F(DesktopServicesTest, TheTrashTakesTheFileIntoTheHomeFolder)
{
    const fs::path file = home_.path() / "presets" / "Old preset.ini";
    WriteFile(file, "[Effect]\n");
    EXPECT_TRUE(platform::MoveToRecycleBin(file.string()));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadAll(home_.path() / ".local" / "share" / "Trash" / "files" / "Old preset.ini"), "[Effect]\n");
    EXPECT_FALSE(platform::MoveToRecycleBin(file.string())) << "a file that is gone";
    EXPECT_FALSE(platform::MoveToRecycleBin(""));
}

TEST_F(DesktopServicesTest, TheFileDialogAnswersOnItsOwnThreadWithThePathOrWhyItCouldNotAsk)
{
    const auto browse = [] {
        std::promise<std::pair<platform::DialogAnswer, std::thread::id>> answer;
        platform::BrowseForExecutable([&answer](const platform::DialogAnswer& dialog) {
            answer.set_value({dialog, std::this_thread::get_id()});
        });
        return answer.get_future().get();
    };
    const fs::path record = StandIn("zenity", "/games/zone/zone.exe\\n");
    const auto [chosen, thread] = browse();
    EXPECT_EQ(chosen.path, "/games/zone/zone.exe");
    EXPECT_EQ(chosen.problem, "");
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_NE(ReadAll(record).find("--file-selection\n"), std::string::npos);

    // Closed without a choice (zenity's 1), failed (anything else), missing.
    struct Case {
        std::string script;
        std::string problem;
    };
    const Case cases[] = {
        {"#!/bin/sh\nexit 1\n", ""},
        {"#!/bin/sh\nexit 255\n", "The dialog did not open: zenity ended with exit code 255."},
        {"", "Choosing a game's program needs zenity, which is not installed."},
    };
    for (const Case& c : cases) {
        fs::remove(bin_.path() / "zenity");
        if (!c.script.empty()) {
            WriteFile(bin_.path() / "zenity", c.script);
            chmod((bin_.path() / "zenity").c_str(), 0755);
        }
        const platform::DialogAnswer answer = browse().first;
        EXPECT_EQ(answer.path, "") << c.script;
        EXPECT_EQ(answer.problem, c.problem) << c.script;
    }
    // The reason also reaches the log and its list of messages.
    EXPECT_EQ(LoggedLines(), (std::vector<std::string>{"The dialog did not open: zenity ended with exit code 255.",
                                                       "Choosing a game's program needs zenity, which is not installed."}));

    std::promise<platform::DialogAnswer> folder;
    platform::BrowseForFolder("/games", [&folder](const platform::DialogAnswer& dialog) { folder.set_value(dialog); });
    EXPECT_EQ(folder.get_future().get().problem, "Choosing a folder needs zenity, which is not installed.");
}

}  // namespace
