/*
 * Checks how files are created, copied, replaced, renamed and removed without following planted
 * links, overwriting what must stay or widening access. Most tests hold a temporary folder, set up
 * files with known modes, links or access lists, make one change through the platform calls, and
 * then look at contents, modes and the number of entries. A NewFile goes through Create, Write and
 * Finish before it is placed under a name, and one that is never placed is removed with its
 * object. Tests that set the umask put it back, since it belongs to the whole process.
 */
#include "platform/files/new_files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>

#include "core/temp_folder.hpp"
#include "platform/files/descriptors.hpp"
#include "support/kept_access.hpp"
#include "support/other_users.hpp"

namespace {

// A file that cannot be opened reads as an empty string, so a missing file fails a comparison with
// expected text rather than raising an error.
std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Writing to an existing file empties it but keeps its mode and inode, and a link is followed. A
// new file's mode depends on the umask, which is why tests that care about modes set them
// afterwards.
void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// ASSERT cannot be used in a function that returns a value, so a folder that fails to open is only
// recorded as a failure and the test goes on with an empty holder.
platform::HeldFolder Hold(const std::filesystem::path& folder)
{
    platform::FolderProblem problem;
    platform::HeldFolder held = platform::HeldFolder::Open(folder, problem);
    EXPECT_TRUE(held) << problem.Text();
    return held;
}

// Counts links and names that begin with a dot too, but does not go into sub-folders, so a
// forgotten temporary file shows up in the number.
size_t EntryCount(const std::filesystem::path& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(NewFiles, CreatedOnlyWhereNothingStands)
{
    TempFolder folder;
    const std::filesystem::path path = folder.path() / "Night.ini";
    // These calls return an error code, which is true when it holds an error; EXPECT_FALSE
    // therefore means that the call succeeded.
    EXPECT_FALSE(platform::CreateFileExclusively(path, "Techniques=\n"));
    EXPECT_EQ(ReadFileText(path), "Techniques=\n");
    EXPECT_EQ(platform::CreateFileExclusively(path, "other"), std::errc::file_exists);
    EXPECT_EQ(ReadFileText(path), "Techniques=\n");
    // The link leads to nothing, yet its name counts as taken. Creating through it would have made
    // the file \"nowhere\", which the check below rules out.
    std::filesystem::create_symlink(folder.path() / "nowhere", folder.path() / "Link.ini");
    EXPECT_EQ(platform::CreateFileExclusively(folder.path() / "Link.ini", "x"), std::errc::file_exists);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "nowhere"));

    EXPECT_FALSE(platform::CopyFileExclusively(path, folder.path() / "Copy.ini"));
    EXPECT_EQ(ReadFileText(folder.path() / "Copy.ini"), "Techniques=\n");
    EXPECT_EQ(platform::CopyFileExclusively(folder.path() / "Copy.ini", path), std::errc::file_exists);
    EXPECT_TRUE(platform::CopyFileExclusively(folder.path() / "missing", folder.path() / "New.ini"));
    // No temporary file stays behind.
    EXPECT_EQ(EntryCount(folder.path()), 3u);
}

// Links planted below the folder, at the temporary name, the final name and a sub-folder.
TEST(NewFiles, WritesBelowAFolderNeverFollowALink)
{
    TempFolder folder;
    const std::filesystem::path root = folder.path() / "root", outside = folder.path() / "outside";
    std::filesystem::create_directories(root / "sub");
    std::filesystem::create_directories(outside);
    WriteFile(outside / "victim", "precious");
    std::filesystem::create_symlink(outside / "victim", root / "sub" / "file.txt.tmp");
    std::filesystem::create_symlink(outside / "victim", root / "sub" / "file.txt");
    std::filesystem::create_symlink(outside, root / "linked");

    const platform::HeldFolder held = Hold(root);
    EXPECT_FALSE(platform::WriteFileBeneath(held, "sub/file.txt", "ours", "file.txt.tmp"));
    // The status is taken of the name itself, not of what it leads to: a write through the link
    // would have left a link here and changed the victim.
    EXPECT_EQ(std::filesystem::symlink_status(root / "sub" / "file.txt").type(), std::filesystem::file_type::regular);
    EXPECT_EQ(ReadFileText(root / "sub" / "file.txt"), "ours");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root / "sub" / "file.txt.tmp")));
    EXPECT_EQ(platform::WriteFileBeneath(held, "linked/victim", "ours"), platform::kLinkBeneath);
    EXPECT_EQ(platform::MakeFoldersBeneath(held, "linked/deeper"), platform::kLinkBeneath);
    // The path climbs out of the root by \"..\" without meeting a link, so it is refused with a
    // different error than the two link cases above.
    EXPECT_EQ(platform::WriteFileBeneath(held, "sub/../../outside/victim", "ours"), std::errc::invalid_argument);
    EXPECT_EQ(ReadFileText(outside / "victim"), "precious");
    EXPECT_EQ(EntryCount(outside), 1u);

    // A file not moved into place goes away with its record.
    {
        platform::NewFile file;
        ASSERT_FALSE(file.Create(held, "sub/file.txt", "file.txt.part"));
        EXPECT_FALSE(file.Write("half"));
        EXPECT_TRUE(std::filesystem::exists(root / "sub" / "file.txt.part"));
    }
    // Only file.txt, written earlier, is left: file.txt.part existed until the block ended.
    EXPECT_EQ(EntryCount(root / "sub"), 1u);
}

TEST(NewFiles, RenamesNeverReplace)
{
    TempFolder folder;
    const std::filesystem::path a = folder.path() / "a.ini", b = folder.path() / "b.ini";
    WriteFile(a, "a");
    WriteFile(b, "b");
    EXPECT_EQ(platform::RenameWithoutReplacing(a, b), std::errc::file_exists);
    EXPECT_EQ(ReadFileText(b), "b");
    // Names that differ only in case are two names on a case-sensitive file system, so changing
    // the case is an ordinary move to a free name.
    EXPECT_FALSE(platform::RenameWithoutReplacing(a, folder.path() / "A.ini"));
    EXPECT_EQ(ReadFileText(folder.path() / "A.ini"), "a");

    std::filesystem::create_directories(folder.path() / "Game" / "inside");
    std::filesystem::create_directories(folder.path() / "Taken");
    // Taken is an empty folder on purpose: a plain rename would quietly replace an empty folder,
    // so only a call that refuses every existing name passes.
    EXPECT_EQ(platform::RenameWithoutReplacing(folder.path() / "Game", folder.path() / "Taken"), std::errc::file_exists);
    EXPECT_FALSE(platform::RenameWithoutReplacing(folder.path() / "Game", folder.path() / "Other"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "Other" / "inside"));
}

// A removal below a folder removes links as links and never reaches through one, also where a
// folder inside is a link.
TEST(NewFiles, RemovalsStayInsideTheFolder)
{
    TempFolder folder;
    const std::filesystem::path root = folder.path() / "root", outside = folder.path() / "outside";
    std::filesystem::create_directories(root / "tree" / "deeper");
    std::filesystem::create_directories(outside);
    WriteFile(outside / "victim", "precious");
    WriteFile(root / "tree" / "deeper" / "file", "ours");
    std::filesystem::create_symlink(outside, root / "tree" / "linked-folder");
    std::filesystem::create_symlink(outside / "victim", root / "tree" / "linked-file");
    std::filesystem::create_symlink(outside, root / "way");
    const platform::HeldFolder held = Hold(root);

    EXPECT_EQ(platform::RemoveBeneath(held, "way/victim", false), platform::kLinkBeneath);
    // The last argument decides whether a folder's contents go with it. Without it a filled folder
    // stays and reports that it is not empty; with it the whole tree goes, and a name that does
    // not exist counts as success.
    EXPECT_EQ(platform::RemoveBeneath(held, "tree", false), std::errc::directory_not_empty);
    EXPECT_FALSE(platform::RemoveBeneath(held, "tree", true));
    EXPECT_FALSE(platform::RemoveBeneath(held, "missing", true));
    EXPECT_FALSE(std::filesystem::exists(root / "tree"));
    EXPECT_EQ(ReadFileText(outside / "victim"), "precious");
    EXPECT_EQ(EntryCount(outside), 1u);
}

mode_t ModeOf(const std::filesystem::path& path)
{
    // lstat describes a link itself rather than its target, and the mask drops the file type,
    // leaving the permission bits with the set-id and sticky bits.
    struct stat facts {};
    EXPECT_EQ(lstat(path.c_str(), &facts), 0) << path;
    return facts.st_mode & 07777;
}

// The program reads its own files back, so whatever the umask and the mode asked, nobody else may
// write to them; a file for the user follows the umask.
TEST(NewFiles, OwnFilesAreClosedToOthersWhateverTheUmask)
{
    TempFolder folder;
    const platform::HeldFolder held = Hold(folder.path());
    WriteFile(folder.path() / "source", "x");
    std::filesystem::permissions(folder.path() / "source", std::filesystem::perms(0777));
    const platform::UniqueDescriptor source(open((folder.path() / "source").c_str(), O_RDONLY | O_CLOEXEC));
    WriteFile(folder.path() / "Corvanta.log", "kept from an earlier run\n");
    std::filesystem::permissions(folder.path() / "Corvanta.log", std::filesystem::perms(0666));
    // With a umask of 0 the system takes no bits away, so any narrowing seen below is the work of
    // the calls themselves.
    const mode_t previous = umask(0);
    EXPECT_FALSE(platform::WriteFileBeneath(held, "Corvanta.ini", "a"));
    EXPECT_FALSE(platform::WriteFileBeneath(held, "run.sh", "a", "run.sh.tmp", 0777));
    EXPECT_FALSE(platform::CopyFileBeneath(source.fd, held, "copy"));
    EXPECT_FALSE(platform::CreateFileExclusively(held, "Night.ini", "a"));
    std::error_code error;
    // The log already exists with mode 0666; opening it for appending has to bring it down to
    // 0644, not just give new logs the right mode.
    const platform::UniqueDescriptor log(platform::OpenForAppending(held, "Corvanta.log", error));
    EXPECT_FALSE(platform::WriteFileBeneath(held, "out.png", "a", {}, 0666, platform::FileFor::User));
    umask(previous);

    const struct {
        const char* name;
        mode_t mode;
    } cases[] = {{"Corvanta.ini", 0644}, {"run.sh", 0755},       {"copy", 0755},
                 {"Night.ini", 0644},    {"Corvanta.log", 0644}, {"out.png", 0666}};
    // Files for the program lose the write bits of group and others: run.sh asked for 0777 and the
    // copied source had 0777, and both end at 0755. out.png is for the user, so its 0666 stands
    // under the umask of 0.
    for (const auto& c : cases) EXPECT_EQ(ModeOf(folder.path() / c.name), c.mode) << c.name;
}

// A group besides this user's own that they may give their files: any, for the administrator.
std::optional<gid_t> AnotherGroupOfMine()
{
    // The administrator may give a file to any group, while other users may only choose a group
    // they belong to.
    if (geteuid() == 0) {
        const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
        return other ? std::optional<gid_t>(other->group) : std::nullopt;
    }
    gid_t groups[256];
    // A failed call gives -1, also when there are more than 256 groups; the loop then does not run
    // and the answer is that there is no other group.
    const int count = getgroups(256, groups);
    for (int i = 0; i < count; ++i)
        if (groups[i] != getegid()) return groups[i];
    return std::nullopt;
}

// A file that is replaced hands on its access, as far as the mode asked allows and whatever the
// umask: a file made private stays private and a group it was shared with keeps it. Its contents
// are never open wider while they are written, and a file placed under another name keeps the
// mode asked.
TEST(NewFiles, AReplacedFileHandsOnItsAccess)
{
    TempFolder folder;
    const platform::HeldFolder held = Hold(folder.path());
    const std::optional<gid_t> group = AnotherGroupOfMine();
    const struct {
        const char* name;
        mode_t found;
        bool shared;  // with another group of this user's
        mode_t asked;
        platform::FileFor forWhom;
        mode_t kept;
    } cases[] = {
        {"private.ini", 0600, false, 0666, platform::FileFor::Corvanta, 0600},
        {"shared.ini", 0640, true, 0666, platform::FileFor::Corvanta, 0640},
        {"closed.ini", 0000, false, 0666, platform::FileFor::Corvanta, 0000},
        {"run.sh", 0700, false, 0777, platform::FileFor::Corvanta, 0700},
        {"open.ini", 0666, false, 0666, platform::FileFor::Corvanta, 0644},  // still closed to others' writes
        {"open.png", 0666, false, 0666, platform::FileFor::User, 0666},
        {"copy.ini", 0644, false, 0600, platform::FileFor::Corvanta, 0600},  // never wider than asked
    };
    // Another user's file in its place never gives them the new one.
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    if (testing_support::CanPlantForOthers() && other) {
        WriteFile(folder.path() / "theirs.png", "old");
        ASSERT_EQ(chown((folder.path() / "theirs.png").c_str(), other->user, other->group), 0);
        EXPECT_FALSE(platform::WriteFileBeneath(held, "theirs.png", "new", {}, 0666, platform::FileFor::User));
        struct stat facts {};
        ASSERT_EQ(stat((folder.path() / "theirs.png").c_str(), &facts), 0);
        EXPECT_EQ(facts.st_uid, geteuid());
        EXPECT_EQ(facts.st_gid, getegid());
    }
    // A umask that would close the file further does not: the file keeps what it had.
    const mode_t previous = umask(077);
    // In each row the mode kept is what the old mode and the asked mode have in common, and files
    // for the program also lose others' writing. For copy.ini, 0644 and 0600 share 0600; for
    // open.ini, 0666 and 0666 share 0666, which is cut to 0644; open.png is for the user and keeps
    // 0666.
    for (const auto& c : cases) {
        const std::filesystem::path path = folder.path() / c.name;
        WriteFile(path, "old");
        if (c.shared && !group) {
            std::cout << "This user has no other group: " << c.name << " is not checked.\n";
            continue;
        }
        if (c.shared) {
            // An owner of -1 leaves the owner as it is and changes the group alone.
            ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), *group), 0);
        }
        // chmod pays no heed to the umask, so the old file has exactly the mode of its row despite
        // the 077 set above.
        ASSERT_EQ(chmod(path.c_str(), c.found), 0);
        EXPECT_FALSE(platform::WriteFileBeneath(held, c.name, "new", {}, c.asked, c.forWhom)) << c.name;
        EXPECT_EQ(ModeOf(path), c.kept) << c.name;
        struct stat facts {};
        ASSERT_EQ(stat(path.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_gid, c.shared ? *group : getegid()) << c.name;
        // closed.ini ends with mode 0000, which its owner cannot read, so its text is compared
        // only when the administrator runs the test.
        if (geteuid() == 0 || (c.kept & 0400) != 0) {
            EXPECT_EQ(ReadFileText(path), "new") << c.name;
        }
    }

    umask(022);
    WriteFile(folder.path() / "Night.ini", "old");
    ASSERT_EQ(chmod((folder.path() / "Night.ini").c_str(), 0600), 0);
    platform::NewFile file;
    ASSERT_FALSE(file.Create(held, "Night.ini"));
    // The file was created to replace Night.ini, so it takes over that file's 0600 from the start,
    // before any contents are in it.
    EXPECT_EQ(ModeOf(file.Path()), 0600u) << "while written";
    ASSERT_FALSE(file.Write("new"));
    ASSERT_FALSE(file.Finish());
    // Placed under another name, the file replaces nothing: it gets the 0644 of a new file, and
    // Night.ini keeps both its name and its 0600.
    ASSERT_FALSE(file.PlaceAs("Night 2.ini"));
    umask(previous);
    EXPECT_EQ(ModeOf(folder.path() / "Night 2.ini"), 0644u);
    EXPECT_EQ(ModeOf(folder.path() / "Night.ini"), 0600u);
}

}  // namespace

namespace {

// A replaced file keeps its access list and extended attributes, whichever way it is written, and
// a file with a second name is written where it stands so that both names see the new contents.
TEST(NewFiles, AReplacedFileKeepsItsAccessListAttributesAndOtherNames)
{
    TempFolder folder;
    if (const std::string why = testing_support::WhyAccessCannotBeTried(folder.path()); !why.empty())
        GTEST_SKIP() << why;
    const platform::HeldFolder held = Hold(folder.path());
    const auto replace = [](platform::NewFile& file) { return file.Replace(); };
    // Unlike Replace, this may write into the existing file instead of moving a new one over it,
    // which is what the row with a second name relies on.
    const auto writeOver = [](platform::NewFile& file) { return file.ReplaceOrWriteOver(); };
    const struct {
        const char* name;
        std::string temporary;
        bool hardLinked;
        std::function<std::error_code(platform::NewFile&)> place;
    } cases[] = {
        {"Corvanta.ini", "Corvanta.ini.tmp", false, writeOver},
        {"random.bin", "", false, writeOver},
        {"replaced.ini", "", false, replace},
        {"linked.ini", "linked.ini.tmp", true, writeOver},
    };
    for (const auto& c : cases) {
        const std::filesystem::path path = folder.path() / c.name, other = folder.path() / (std::string(c.name) + "-2");
        WriteFile(path, "old");
        if (c.hardLinked) std::filesystem::create_hard_link(path, other);
        // Access lists and attributes belong to the file and not to a name, so planting them
        // through one name of a hard-linked file covers both.
        const std::optional<testing_support::PlantedAccess> planted = testing_support::PlantAccess(path);
        ASSERT_TRUE(planted) << c.name;
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);

        platform::NewFile file;
        ASSERT_FALSE(file.Create(held, c.name, c.temporary)) << c.name;
        if (!c.hardLinked) {
            // While it is written, in this user's group, the group gets no more than the list's own
            // entry for it gave: nothing.
            EXPECT_FALSE(testing_support::CanRead({testing_support::kUnnamedMember, getegid()}, file.Path())) << c.name;
        }
        ASSERT_FALSE(file.Write("new")) << c.name;
        ASSERT_FALSE(file.Finish()) << c.name;
        ASSERT_FALSE(c.place(file)) << c.name;

        EXPECT_EQ(ReadFileText(path), "new") << c.name;
        EXPECT_EQ(testing_support::AccessChange(path, *planted), "") << c.name;
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        // A moved-in file has a new inode, while a file written over keeps its old one. The inode
        // must therefore stay the same exactly for the hard-linked row; otherwise its second name
        // would still hold the old text.
        EXPECT_EQ(after.st_ino == before.st_ino, c.hardLinked) << c.name;
        if (c.hardLinked) {
            EXPECT_EQ(ReadFileText(other), "new") << c.name;
        }
    }
    // The four files of the table and linked.ini-2 make five.
    EXPECT_EQ(EntryCount(folder.path()), 5u) << "no temporary file stays";

    // A file without a list loses the one its folder's default list would give a new file.
    const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
    const std::filesystem::path plain = folder.path() / "plain.ini";
    WriteFile(plain, "old");
    ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
    // The -d sets the folder's default list, which a file newly made there inherits. The
    // replacement would thus let the other account in, although the old file had no list and a
    // mode of 0640.
    const std::string command =
        "/usr/bin/setfacl -d -m u:" + std::to_string(other->user) + ":rw '" + folder.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(platform::WriteFileBeneath(held, "plain.ini", "new"));
    EXPECT_EQ(testing_support::AttributeOf(plain, "system.posix_acl_access"), "(none)");
    EXPECT_EQ(ModeOf(plain), 0640u);
    EXPECT_FALSE(testing_support::CanRead(*other, plain));
}

// A file with a second name whose writing fails keeps its contents under both names.
TEST(NewFiles, AHardLinkedFileThatCannotBeWrittenKeepsItsContents)
{
    TempFolder folder;
    const platform::HeldFolder held = Hold(folder.path());
    const std::filesystem::path path = folder.path() / "Corvanta.ini", other = folder.path() / "kept.ini";
    WriteFile(path, "old");
    std::filesystem::create_hard_link(path, other);
    // The immutable flag stops writing and replacing even for the administrator. Setting it needs
    // special rights and a file system that supports it, so the test is skipped where it is
    // refused.
    if (std::system(("chattr +i '" + path.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr +i is refused here";
    const std::error_code error = platform::WriteFileBeneath(held, "Corvanta.ini", "new", "Corvanta.ini.tmp");
    // The flag has to come off before the test ends, since an immutable file cannot be deleted
    // with its temporary folder.
    std::system(("chattr -i '" + path.string() + "'").c_str());
    EXPECT_EQ(error, std::errc::operation_not_permitted);
    EXPECT_EQ(ReadFileText(path), "old");
    EXPECT_EQ(ReadFileText(other), "old");
    // The two names of the one file are all that is left; Corvanta.ini.tmp must not outlive the
    // failure.
    EXPECT_EQ(EntryCount(folder.path()), 2u);
}

}  // namespace
