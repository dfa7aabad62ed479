#include "core/atomic_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "core/log.hpp"
#include "temp_folder.hpp"

namespace {

TEST(AtomicFileTest, WritesIntoNewFoldersAndReplacesTheTarget) {
    TempFolder folder;
    const std::filesystem::path target = folder.path() / "a" / "b" / "file.ini";
    ASSERT_TRUE(WriteFileAtomically(target, std::string("one\r\n\0two", 10)));
    EXPECT_EQ(ReadFileText(target), std::string("one\r\n\0two", 10));
    ASSERT_TRUE(WriteFileAtomically(target, "second"));
    EXPECT_EQ(ReadFileText(target), "second");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "a" / "b" / "file.ini.tmp"));
}

TEST(AtomicFileTest, FailureKeepsTheTargetAndLeavesNoTemporaryFile) {
    TempFolder folder;
    // A folder that is not empty cannot be replaced by a file.
    const std::filesystem::path target = folder.path() / "target";
    std::filesystem::create_directories(target / "inside");
    EXPECT_FALSE(WriteFileAtomically(target, "text"));
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "target.tmp"));

    // A parent that is a file cannot hold the temporary file.
    std::ofstream(folder.path() / "plain") << "x";
    EXPECT_FALSE(WriteFileAtomically(folder.path() / "plain" / "child", "text"));
}

// A link at the temporary name is replaced, never followed; the user's own link at the target
// is written where it leads, replacing that file in its folder, and stays a link.
TEST(AtomicFileTest, ALinkAtTheTemporaryNameIsReplacedAndOneAtTheTargetWrittenThrough) {
    TempFolder folder;
    const std::filesystem::path victim = folder.path() / "victim", target = folder.path() / "Corvanta.ini";
    const std::filesystem::path kept = folder.path() / "conf" / "Corvanta.ini";
    std::ofstream(victim) << "precious";
    std::filesystem::create_symlink(victim, folder.path() / "Corvanta.ini.tmp");
    ASSERT_TRUE(WriteFileAtomically(target, "[GENERAL]\n"));
    EXPECT_EQ(ReadFileText(victim), "precious");
    EXPECT_EQ(std::filesystem::symlink_status(target).type(), std::filesystem::file_type::regular);
    EXPECT_EQ(ReadFileText(target), "[GENERAL]\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder.path() / "Corvanta.ini.tmp")));

    // Through a link to a file that is not there yet, and then to the one it made.
    std::filesystem::create_directory(kept.parent_path());
    std::filesystem::remove(target);
    std::filesystem::create_symlink("conf/Corvanta.ini", target);
    for (const char* text : {"[a]\n", "[b]\n"}) {
        ASSERT_TRUE(WriteFileAtomically(target, text)) << text;
        EXPECT_TRUE(std::filesystem::is_symlink(target)) << text;
        EXPECT_EQ(ReadFileText(kept), text);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(kept.parent_path() / "Corvanta.ini.tmp")));

    std::filesystem::remove(target);
    std::filesystem::create_symlink("Corvanta.ini", target);
    EXPECT_FALSE(WriteFileAtomically(target, "[c]\n")) << "a loop of links";
    EXPECT_TRUE(std::filesystem::is_symlink(target));
}

// A save keeps the file's access: a file made private stays private, as it is and through the
// user's own link to it, whatever the umask.
TEST(AtomicFileTest, APrivateFileStaysPrivateThroughASave) {
    TempFolder folder;
    const std::filesystem::path plain = folder.path() / "Corvanta.ini", linked = folder.path() / "linked.ini";
    const std::filesystem::path kept = folder.path() / "conf" / "Corvanta.ini";
    std::filesystem::create_directory(kept.parent_path());
    std::filesystem::create_symlink(kept, linked);
    const mode_t previous = umask(0);
    for (const auto& [target, file] : {std::pair{plain, plain}, std::pair{linked, kept}}) {
        std::ofstream(file) << "[GENERAL]\n";
        std::filesystem::permissions(file, std::filesystem::perms(0600));
        ASSERT_TRUE(WriteFileAtomically(target, "[GENERAL]\nPresetPath=\n")) << target;
        struct stat facts {};
        ASSERT_EQ(stat(file.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_mode & 07777, 0600u) << target;
        EXPECT_EQ(std::filesystem::is_symlink(target), target != file);
        EXPECT_EQ(ReadFileText(file), "[GENERAL]\nPresetPath=\n");
    }
    umask(previous);
}

// A write refused because others can change the folder is named once in a run, however often it
// is tried, and nothing is written there.
TEST(AtomicFileTest, ARefusedWriteIsNamedOnceInARun) {
    TempFolder folder;
    const std::filesystem::path shared = folder.path() / "shared", target = shared / "Corvanta.ini";
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms(0777));
    testing::internal::CaptureStderr();
    for (int i = 0; i < 300; ++i) EXPECT_FALSE(WriteFileAtomically(target, "[GENERAL]\n"));
    const std::string text = testing::internal::GetCapturedStderr();
    const std::string line =
        "Corvanta does not write " + target.string() + ": " + shared.string() + " can be changed by other users.";
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << text;
    EXPECT_FALSE(std::filesystem::exists(target));
}

// A link to a device, a pipe or a folder is not followed, to read or to write: each is named as
// refused with where it leads and why, and the link stays.
TEST(AtomicFileTest, ALinkToSomethingElseThanAFileIsARefusal) {
    TempFolder folder;
    const std::filesystem::path pipe = folder.path() / "pipe", inside = folder.path() / "folder";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(inside);
    const struct {
        const char* name;
        std::filesystem::path target;
        const char* why;
    } cases[] = {
        {"device.ini", "/dev/zero", "is a device, not a file"},
        {"pipe.ini", pipe, "is a pipe, not a file"},
        {"folder.ini", inside, "is a folder, not a file"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path link = folder.path() / c.name;
        std::filesystem::create_symlink(c.target, link);
        const std::string refused = link.string() + " leads to " + c.target.string() + ", which " + c.why;
        testing::internal::CaptureStderr();
        std::string text = "untouched";
        EXPECT_EQ(ReadExistingFile(link, text, UINT64_MAX, nullptr, " and goes on without it"), FileState::Refused)
            << c.name;
        EXPECT_EQ(ReadIniFile(link, text), FileState::Refused) << c.name;
        EXPECT_FALSE(WriteFileAtomically(link, "[GENERAL]\n")) << c.name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(refused + ", so Corvanta leaves it out and goes on without it.\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Corvanta does not write " + link.string() + ": " + refused + ".\n"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("Could not"), std::string::npos) << log;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(inside));
}

TEST(AtomicFileTest, TellsMissingFromUnreadableFiles) {
    TempFolder folder;
    std::string text = "untouched";
    EXPECT_EQ(ReadExistingFile(folder.path() / "missing", text), FileState::Missing);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(ReadFileText(folder.path() / "missing"), "");

    // A folder is not read as a file: it is named as left out.
    std::filesystem::create_directory(folder.path() / "folder");
    EXPECT_EQ(ReadExistingFile(folder.path() / "folder", text), FileState::Refused);
    EXPECT_EQ(ReadFileText(folder.path() / "folder"), "");

    std::filesystem::create_symlink("loop", folder.path() / "loop");
    EXPECT_EQ(ReadExistingFile(folder.path() / "loop", text), FileState::Unreadable);

    std::ofstream(folder.path() / "empty");
    EXPECT_EQ(ReadExistingFile(folder.path() / "empty", text), FileState::Read);
    EXPECT_EQ(text, "");
}

// INI and preset files past the limit are refused before a byte is read, with a warning that
// names the file and the limit; the file stays as it was.
TEST(AtomicFileTest, IniFilesPastTheLimitAreRefusedAndNamed) {
    TempFolder folder;
    const std::filesystem::path atLimit = folder.path() / "at.ini", pastLimit = folder.path() / "past.ini";
    std::ofstream(atLimit) << "[a]\nx=1\n";
    std::filesystem::resize_file(atLimit, kLargestIniFile);
    std::ofstream(pastLimit) << "[a]\nx=1\n";
    std::filesystem::resize_file(pastLimit, kLargestIniFile + 1);
    ClearRecentMessages();

    std::string text;
    EXPECT_EQ(ReadIniFile(atLimit, text), FileState::Read);
    EXPECT_EQ(text.size(), kLargestIniFile);
    EXPECT_TRUE(RecentMessages().empty());

    text = "untouched";
    EXPECT_EQ(ReadIniFile(pastLimit, text), FileState::Unreadable);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(ReadIniText(pastLimit), "");
    ASSERT_FALSE(RecentMessages().empty());
    EXPECT_EQ(RecentMessages().front().text,
              "Could not read " + pastLimit.string() +
                  ": it is larger than the 8 MB that Corvanta reads of a settings or preset file, so it was left as "
                  "it is.");
    EXPECT_EQ(std::filesystem::file_size(pastLimit), kLargestIniFile + 1);
    // Other files have no such limit.
    EXPECT_EQ(ReadFileText(pastLimit).size(), kLargestIniFile + 1);
    ClearRecentMessages();
}

}  // namespace
