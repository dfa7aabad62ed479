#include "platform/files/path_walk.hpp"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/temp_folder.hpp"
#include "platform/files/held_folder.hpp"
#include "platform/files/regular_files.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;

using platform::FolderProblem;
using platform::HeldFolder;

// The file "f" of the folder that a row's path leads to, and the error where it leads nowhere.
std::string Result(bool read, const std::string& bytes, std::errc error)
{
    return read ? bytes : "error: " + std::make_error_condition(error).message();
}

// The kernel's own answer: what open(2) reads at the path, or why realpath(3) finds no folder.
std::string KernelReads(const fs::path& path)
{
    char real[PATH_MAX];
    if (realpath(path.c_str(), real) == nullptr) return Result(false, {}, std::errc(errno));
    return testing_support::ReadAll(path / "f");
}

std::string ReaderReads(const fs::path& path)
{
    std::string bytes;
    std::error_code error;
    const bool read = platform::ReadRegularFile(path / "f", 64, bytes, error);
    return Result(read, bytes, std::errc(error.value()));
}

std::string HeldFolderReads(const HeldFolder& held, const FolderProblem& problem)
{
    std::string bytes;
    if (!held) return Result(false, {}, std::errc(problem.error.value()));
    return Result(platform::ReadRegularFile(held, "f", 64, bytes), bytes, std::errc::no_such_file_or_directory);
}

// With A/l a link to X/Y, A/l/.. is X: the reader, the held folder from "/" and from a held
// folder above, and the kernel take ".." from where the link led, never from the text before it.
TEST(PathWalkTest, DotDotAfterALinkLeadsWhereTheKernelTakesIt)
{
    const TempFolder temp;
    const fs::path root = temp.path();
    fs::create_directories(root / "A");
    fs::create_directories(root / "X" / "Y");
    for (const char* folder : {"", "A", "X", "X/Y"}) testing_support::WriteFile(root / folder / "f", folder);
    fs::create_symlink(root / "X" / "Y", root / "A" / "l");
    fs::create_symlink("../X/Y", root / "A" / "relative");
    fs::create_symlink("l", root / "A" / "chain");
    fs::create_symlink("relative/..", root / "A" / "up");
    fs::create_symlink("up/../X/Y/../..", root / "A" / "around");
    fs::create_symlink("loop", root / "A" / "loop");
    fs::create_symlink(root / "A" / "f", root / "A" / "file");

    const std::string loop = Result(false, {}, std::errc::too_many_symbolic_link_levels);
    const struct {
        std::string below;  // below the root folder; "/" rows begin at "/" itself
        std::string reads;
    } cases[] = {
        {"A/l", "X/Y"},
        {"A/l/..", "X"},
        {"A/l/../..", ""},
        {"A/l/../Y/../../A", "A"},
        {"A/relative/..", "X"},
        {"A/chain/..", "X"},
        {"A/chain/../..", ""},
        {"A/up", "X"},
        {"A/up/..", ""},
        {"A/around", ""},
        {"A/l/../../A/l/..", "X"},
        {"/../../..", ""},
        {"A/missing/..", Result(false, {}, std::errc::no_such_file_or_directory)},
        {"A/file/..", Result(false, {}, std::errc::not_a_directory)},
        {"A/loop/..", loop},
    };
    FolderProblem problem;
    const HeldFolder above = HeldFolder::Open(root, problem);
    ASSERT_TRUE(above) << problem.Text();
    for (const auto& c : cases) {
        const bool fromTop = c.below.front() == '/';
        const fs::path path = fromTop ? fs::path(c.below + root.string()) : root / c.below;
        const std::string below = fromTop ? path.string() : c.below;
        EXPECT_EQ(KernelReads(path), c.reads) << path;
        EXPECT_EQ(ReaderReads(path), c.reads) << path;
        const HeldFolder held = HeldFolder::Open(path, problem);
        // A loop is refused by the judgement, as an element others could change is.
        const std::string heldLoop = Result(false, {}, std::errc::operation_not_permitted);
        const std::string expected = c.reads == loop ? heldLoop : c.reads;
        EXPECT_EQ(HeldFolderReads(held, problem), expected) << path;
        if (!fromTop) {
            const HeldFolder inside = above.OpenBelow(below, problem);
            EXPECT_EQ(HeldFolderReads(inside, problem), expected) << below;
        }
    }

    // From a held folder that a link led to, ".." is the folder the link led into.
    const HeldFolder linked = HeldFolder::Open(root / "A" / "l", problem);
    ASSERT_TRUE(linked) << problem.Text();
    EXPECT_EQ(HeldFolderReads(linked.OpenBelow("..", problem), problem), "X");
    EXPECT_EQ(HeldFolderReads(linked.OpenBelow("../../A", problem), problem), "A");
    // The held folder keeps a ".." in its name: only the kernel's walk resolves it rightly.
    EXPECT_EQ(HeldFolder::Open(root / "A" / "l" / "..", problem).Path(), root / "A" / "l" / "..");
}

}  // namespace
