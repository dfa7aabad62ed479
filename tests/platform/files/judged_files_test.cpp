#include "platform/files/judged_files.hpp"
#include "platform/files/own_files.hpp"
#include "platform/files/who_can_change.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/temp_folder.hpp"
#include "platform/files/descriptors.hpp"
#include "support/other_users.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

using platform::FolderProblem;
using platform::HeldFolder;

// What the judgement of files made of a name below the held folder: the file's text, or the
// problem with its error.
struct Opened {
    std::string text;
    std::string problem;
    std::error_code error;
};

Opened OpenBelow(const HeldFolder& folder, const fs::path& relative)
{
    FolderProblem problem;
    const platform::UniqueDescriptor file(platform::OpenJudgedFile(folder, relative, problem));
    Opened opened{{}, problem ? problem.Text() : std::string(), problem.error};
    if (file.fd >= 0) opened.text = testing_support::ReadAll("/proc/self/fd/" + std::to_string(file.fd));
    return opened;
}

// The user's own folder of effects, "fx", with links of the user's to files elsewhere: in another
// user's folder, in a folder of the user's that anyone may write to, in a root folder whose group
// has another member, in a shared sticky folder, and in the user's own folder.
class JudgedFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        other_ = testing_support::AnotherAccount();
        for (const char* folder : {"fx/sub", "theirs", "open", "group", "sticky", "mine"})
            fs::create_directories(Root() / folder);
        fs::permissions(Root() / "open", fs::perms(0777));
        fs::permissions(Root() / "sticky", fs::perms(01777));
        for (const char* file : {"fx/own.fxh", "fx/writable.fxh", "theirs/h.fxh", "open/h.fxh", "group/h.fxh",
                                 "sticky/mine.fxh", "sticky/theirs.fxh", "mine/h.fxh", "mine/writable.fxh"})
            testing_support::WriteFile(Root() / file, file);
        for (const char* file : {"fx/writable.fxh", "mine/writable.fxh"})
            fs::permissions(Root() / file, fs::perms(0666));
        const struct {
            const char* name;
            fs::path target;
        } links[] = {
            {"to-theirs.fxh", Root() / "theirs" / "h.fxh"},
            {"to-open.fxh", "../open/h.fxh"},
            {"to-group.fxh", Root() / "group" / "h.fxh"},
            {"to-sticky-theirs.fxh", Root() / "sticky" / "theirs.fxh"},
            {"to-sticky-mine.fxh", Root() / "sticky" / "mine.fxh"},
            {"to-mine.fxh", Root() / "mine" / "h.fxh"},
            {"to-writable.fxh", "../mine/writable.fxh"},
            {"to-nowhere.fxh", Root() / "nowhere.fxh"},
            {"to-link.fxh", "to-theirs.fxh"},
            {"sub/up.fxh", "../to-mine.fxh"},
        };
        for (const auto& link : links) fs::create_symlink(link.target, Root() / "fx" / link.name);
    }

    const fs::path& Root() const { return root_.path(); }
    fs::path Fx() const { return Root() / "fx"; }

    // Gives the folder, or the file, and what is in it to the other account; false when this
    // user cannot.
    bool Plant() const
    {
        if (!other_ || !testing_support::CanPlantForOthers()) return false;
        for (const char* planted : {"theirs", "open/h.fxh", "group/h.fxh", "sticky/theirs.fxh"})
            if (!testing_support::GiveTo(Root() / planted, *other_)) return false;
        return chown((Root() / "group").c_str(), 0, other_->group) == 0 && chmod((Root() / "group").c_str(), 0775) == 0;
    }

    TempFolder root_;
    std::optional<testing_support::Account> other_;
};

// A link of the user's own is judged where it leads, every folder of the way and the file at its
// end; what fails there is named from the link, which is what the user knows.
TEST_F(JudgedFilesTest, ALinkCountsOnlyWhenWhereItLeadsPasses)
{
    const std::errc refused = std::errc::operation_not_permitted;
    const auto from = [&](const char* link, const fs::path& element, const std::string& why) {
        return (Fx() / link).string() + " leads to " + element.string() + ", which " + why;
    };
    struct Case {
        fs::path name;
        std::string text;     // the file's, when it is used
        std::string problem;  // why not, otherwise
        std::errc error;
    };
    std::vector<Case> cases = {
        {"own.fxh", "fx/own.fxh", "", std::errc()},
        {"to-mine.fxh", "mine/h.fxh", "", std::errc()},
        {"sub/up.fxh", "mine/h.fxh", "", std::errc()},
        {"sub/../own.fxh", "fx/own.fxh", "", std::errc()},
        {Root() / "mine" / "h.fxh", "mine/h.fxh", "", std::errc()},
        {"to-sticky-mine.fxh", "sticky/mine.fxh", "", std::errc()},
        {"writable.fxh", "", (Fx() / "writable.fxh").string() + " can be changed by other users", refused},
        {"to-writable.fxh", "", from("to-writable.fxh", Root() / "mine" / "writable.fxh", "can be changed by other users"),
         refused},
        {"to-open.fxh", "", from("to-open.fxh", Root() / "open", "can be changed by other users"), refused},
        {"to-nowhere.fxh", "", from("to-nowhere.fxh", Root() / "nowhere.fxh", "does not exist"),
         std::errc::no_such_file_or_directory},
        {"missing.fxh", "", (Fx() / "missing.fxh").string() + " does not exist", std::errc::no_such_file_or_directory},
    };
    if (Plant()) {
        const std::vector<Case> planted = {
            {"to-theirs.fxh", "", from("to-theirs.fxh", Root() / "theirs", "belongs to another user"), refused},
            {"to-link.fxh", "", from("to-link.fxh", Root() / "theirs", "belongs to another user"), refused},
            {"to-group.fxh", "", from("to-group.fxh", Root() / "group", "can be changed by other users"), refused},
            {"to-sticky-theirs.fxh", "",
             from("to-sticky-theirs.fxh", Root() / "sticky" / "theirs.fxh", "belongs to another user"), refused},
        };
        cases.insert(cases.end(), planted.begin(), planted.end());
    } else {
        std::printf("Only the administrator can give files to another user: those cases left out.\n");
    }
    FolderProblem problem;
    const HeldFolder fx = HeldFolder::Open(Fx(), problem);
    ASSERT_TRUE(fx) << problem.Text();
    for (const Case& c : cases) {
        const Opened opened = OpenBelow(fx, c.name);
        EXPECT_EQ(opened.text, c.text) << c.name;
        EXPECT_EQ(opened.problem, c.problem) << c.name;
        EXPECT_EQ(opened.error.value(), static_cast<int>(c.error)) << c.name;
        // From "/", the same judgement.
        const platform::UniqueDescriptor file(platform::OpenJudgedFile(Fx() / c.name, problem));
        EXPECT_EQ(file.fd >= 0, !c.text.empty()) << c.name;
        EXPECT_EQ(problem ? problem.Text() : std::string(), c.problem) << c.name;
    }
    EXPECT_EQ(OpenBelow(fx, "sub").error, std::errc::not_supported);
}

// Folders, the program's own files and the files that links lead to are judged by one judgement:
// the same owner, bits and access list give the same phrase for each.
TEST_F(JudgedFilesTest, FoldersOwnFilesAndLinkedFilesAreJudgedAlike)
{
    const fs::path folder = Root() / "judged", file = Root() / "judged.fxh";
    const std::optional<gid_t> privateGroup = testing_support::PrivateGroup();
    const bool administrator = other_ && testing_support::CanPlantForOthers();
    const struct {
        const char* name;
        bool runs;
        std::function<bool(const fs::path&)> prepare;
        std::string why;
    } cases[] = {
        {"closed to others", true, [](const fs::path&) { return true; }, ""},
        {"written by everyone", true, [](const fs::path& path) { return chmod(path.c_str(), 0777) == 0; },
         "can be changed by other users"},
        {"written by the user's private group", privateGroup.has_value(),
         [&](const fs::path& path) { return chmod(path.c_str(), 0775) == 0 && chown(path.c_str(), -1, *privateGroup) == 0; },
         ""},
        {"written by a group with another member", administrator,
         [&](const fs::path& path) { return chmod(path.c_str(), 0775) == 0 && chown(path.c_str(), -1, other_->group) == 0; },
         "can be changed by other users"},
        {"another user's", administrator,
         [&](const fs::path& path) { return chown(path.c_str(), other_->user, other_->group) == 0; },
         "belongs to another user"},
        {"written by another user through its access list", other_ && testing_support::CanSetAccessLists(),
         [&](const fs::path& path) { return testing_support::GrantWriting(path, other_->user); },
         privateGroup ? "can be changed by other users through its access list" : "can be changed by other users"},
    };
    fs::create_symlink(file, Fx() / "judged-link.fxh");
    for (const auto& c : cases) {
        if (!c.runs) continue;
        fs::remove(file);
        fs::remove(folder);
        fs::create_directory(folder);
        testing_support::WriteFile(file, "judged");
        fs::permissions(file, fs::perms(0755));
        ASSERT_TRUE(c.prepare(folder) && c.prepare(file)) << c.name;
        const std::string phrase = c.why.empty() ? "" : " " + c.why;

        FolderProblem problem;
        HeldFolder::Open(folder, problem);
        EXPECT_EQ(problem ? problem.Text() : "", c.why.empty() ? "" : folder.string() + phrase) << c.name;
        std::string bytes;
        std::error_code error;
        problem = {};
        platform::ReadOwnFile(file, 64, bytes, error, problem);
        EXPECT_EQ(problem ? problem.Text() : "", c.why.empty() ? "" : file.string() + phrase) << c.name;
        const platform::UniqueDescriptor linked(platform::OpenJudgedFile(Fx() / "judged-link.fxh", problem));
        EXPECT_EQ(problem ? problem.Text() : "",
                  c.why.empty() ? "" : (Fx() / "judged-link.fxh").string() + " leads to " + file.string() + ", which " + c.why)
            << c.name;
    }
}

// A walk 1,100 folders deep, and all the way back up by "..", needs no descriptor per folder: a
// file and a held folder that deep open under a limit of 64 open files, in a child so that the
// limit stays there.
TEST(JudgedFiles, ADeepWalkNeedsNoDescriptorPerFolder)
{
    TempFolder root;
    constexpr int kDepth = 1100;
    fs::path deep = root.path(), down, up;
    for (int level = 0; level < kDepth; ++level) {
        down /= "d";
        up /= "..";
    }
    // Made a level at a time: the whole path is longer than the system takes in one call.
    const fs::path started = fs::current_path();
    ASSERT_EQ(chdir(root.path().c_str()), 0);
    for (int level = 0; level < kDepth; ++level) {
        ASSERT_EQ(mkdir("d", 0755), 0);
        ASSERT_EQ(chdir("d"), 0);
    }
    testing_support::WriteFile("./deep.fxh", "deep");
    ASSERT_EQ(chdir(started.c_str()), 0);
    testing_support::WriteFile(root.path() / "top.fxh", "top");
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit few = {64, 64};
        if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(100);
        FolderProblem problem;
        const HeldFolder held = HeldFolder::Open(root.path(), problem);
        int wrong = 0;
        for (const auto& [name, text] : {std::pair{down / "deep.fxh", "deep"}, std::pair{down / up / "top.fxh", "top"}}) {
            const Opened opened = OpenBelow(held, name);
            wrong += opened.text != text;
            const platform::UniqueDescriptor file(platform::OpenJudgedFile(root.path() / name, problem));
            wrong += file.fd < 0;
        }
        // A held folder that deep is judged along the same walk.
        wrong += !HeldFolder::Open(root.path() / down, problem);
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "opens that failed";
}

}  // namespace
