#include "setup/file_list.hpp"

#include "setup/setup_log.hpp"
#include "setup_test_folder.hpp"
#include "support/link_targets.hpp"
#include "support/test_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using setup::FileList;
using testing_support::ReadAll;
using testing_support::WriteFile;

TEST(FileList, IsWrittenInUtf16OrderWithCrLfAndOnlyForFilesThatExist)
{
    SetupTestFolder folder;
    // U+1F600 is a surrogate pair in UTF-16 and sorts before U+FF21, unlike in UTF-8.
    const std::string emoji = "\xF0\x9F\x98\x80.txt";
    const std::string fullWidth = "\xEF\xBC\xA1.txt";
    const FileList list = {"b", "B", "lumivane-shaders/Shaders/a.fx", "Corvanta", emoji, fullWidth, "gone"};
    for (const std::string& entry : list)
        if (entry != "gone") WriteFile(folder.Path() / entry, "x");
    setup::WriteFileList(folder.Held(), list);
    EXPECT_EQ(ReadAll(folder.Path() / "Halvorind-Setup.files"),
              "B\r\nCorvanta\r\nb\r\nlumivane-shaders/Shaders/a.fx\r\n" + emoji + "\r\n" + fullWidth + "\r\n");
}

TEST(FileList, ReadsLfCrLfAndCrCrLfAlike)
{
    SetupTestFolder folder;
    const FileList expected = {"Corvanta", "LICENSE", "lumivane-shaders/Shaders/a.fx"};
    for (const char* ending : {"\n", "\r\n", "\r\r\n"}) {
        const std::string e = ending;
        WriteFile(folder.Path() / "Halvorind-Setup.files",
                  "Corvanta" + e + "LICENSE" + e + e + "lumivane-shaders/Shaders/a.fx" + e + "LICENSE");
        EXPECT_EQ(setup::ReadFileList(folder.Held()), expected) << "line ending of " << e.size() << " bytes";
    }
    // No list is an empty one. A pipe at the list's name is no list, and reading it never waits
    // for a writer; a list too large to be ours is not read either. The uninstall learns why.
    const std::filesystem::path list = folder.Path() / "Halvorind-Setup.files";
    std::filesystem::remove(list);
    FileList listed;
    EXPECT_EQ(setup::FileListProblem(folder.Held(), listed), "");
    EXPECT_TRUE(setup::ReadFileList(folder.Held()).empty());
    ASSERT_EQ(mkfifo(list.c_str(), 0600), 0);
    EXPECT_TRUE(setup::ReadFileList(folder.Held()).empty());
    EXPECT_EQ(setup::FileListProblem(folder.Held(), listed), list.string() + " is a pipe, not a file");
    std::filesystem::remove(list);
    WriteFile(list, "Corvanta\r\n");
    std::filesystem::resize_file(list, (16 << 20) + 1);
    EXPECT_EQ(setup::FileListProblem(folder.Held(), listed),
              "Could not read " + list.string() + ": it is larger than 16 MiB, more than any list Setup writes");
    EXPECT_TRUE(listed.empty());
}

// The user's own link to their own copy of the list is read where it leads; one leading where
// others can change things is not, and the uninstall learns where it leads and why.
TEST(FileList, ALinkToTheListIsReadOnlyWhereItLeadsPasses)
{
    for (const testing_support::LinkTarget& target : testing_support::LinkTargets()) {
        SCOPED_TRACE(target.name);
        SetupTestFolder folder, copies;
        const std::filesystem::path installation = folder.Path() / "Corvanta";
        std::filesystem::create_directories(installation);
        WriteFile(copies.Path() / "Halvorind-Setup.files", "Corvanta\r\nLICENSE\r\n");
        std::filesystem::create_symlink(copies.Path() / "Halvorind-Setup.files",
                                        installation / "Halvorind-Setup.files");
        target.judge(copies.Path());
        platform::FolderProblem problem;
        FileList listed;
        const std::string why =
            setup::FileListProblem(platform::HeldFolder::Open(installation, problem), listed);
        if (target.why.empty()) {
            EXPECT_EQ(why, "");
            EXPECT_EQ(listed, (FileList{"Corvanta", "LICENSE"}));
            continue;
        }
        // Named as every refused file is, never as one that could not be read.
        EXPECT_EQ(why, (installation / "Halvorind-Setup.files").string() + " leads to " + copies.Path().string() +
                           ", which " + target.why);
        EXPECT_TRUE(listed.empty());
    }
}

TEST(FileList, EntriesOutsideTheFolderAreNeitherReadNorWritten)
{
    SetupTestFolder folder;
    const std::string refused[] = {"../outside", "presets/../Corvanta", "/etc/passwd", "C:Corvanta", ".", "./"};
    for (const std::string& entry : refused)
        EXPECT_FALSE(setup::IsListEntryInside(folder.Path(), entry)) << entry;
    EXPECT_FALSE(setup::IsListEntryInside(folder.Path(), ""));
    EXPECT_TRUE(setup::IsListEntryInside(folder.Path(), "presets/x.ini"));

    const std::filesystem::path log = folder.Path() / "setup.log";
    setup::OpenSetupLog(log);
    WriteFile(folder.Path() / "Corvanta", "x");
    std::string text = "Corvanta\r\n";
    for (const std::string& entry : refused) text += entry + "\r\n";
    WriteFile(folder.Path() / "Halvorind-Setup.files", text);
    EXPECT_EQ(setup::ReadFileList(folder.Held()), FileList{"Corvanta"});
    EXPECT_NE(ReadAll(log).find("Ignored an entry of Halvorind-Setup.files that is outside the installation folder: "
                                "../outside\r\n"),
              std::string::npos);

    setup::WriteFileList(folder.Held(), FileList{"Corvanta", "../outside"});
    EXPECT_EQ(ReadAll(folder.Path() / "Halvorind-Setup.files"), "Corvanta\r\n");
    EXPECT_NE(ReadAll(log).find("Left an entry outside the installation folder out of Halvorind-Setup.files: "
                                "../outside\r\n"),
              std::string::npos);
    setup::OpenSetupLog(folder.Path() / "closing.log");
}

}  // namespace
