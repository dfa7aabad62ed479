/*
 * Runs the preprocessor on real files to check how it finds, opens and reads what #include and
 * exists name, and which files and folders it passes over because of their owner or permissions.
 * The fixture builds a small tree below a temporary root; a test then hands some of its folders
 * over as search folders, processes a main file and compares output, messages and the recorded
 * lists. Files and permissions have to be in place before a folder is opened for searching, and
 * search folders must be added before the main file is processed. The tests that involve a second
 * account skip themselves where they cannot get one.
 */
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "compiler/frontend/preprocess_helpers.hpp"
#include "compiler/frontend/preprocessor.hpp"
#include "support/other_users.hpp"

namespace fxlang {
namespace {

namespace fs = std::filesystem;

// Gives a test its own folder tree on disk, made before the test body and removed after it, along
// with the helpers that fill the tree and spell its paths.
class PreprocessorFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name makes a leftover folder easy to place, and the random number keeps two runs
    // of the same test from sharing one.
    root = fs::temp_directory_path() /
           ("corvanta_preprocessor_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(std::random_device{}()));
    fs::create_directories(root);
  }
  void TearDown() override {
    // With an error code passed in, a failed removal is ignored instead of throwing out of the
    // cleanup.
    std::error_code error;
    fs::remove_all(root, error);
  }

  // Writes a file below the root and returns its path as the preprocessor spells it.
  std::string write(const std::string& relative, const std::string& text) {
    const fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned. Binary mode keeps line ends and byte order
    // marks as given.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Spells a path the way write returns it, so it can be put into expected markers and messages;
  // the file need not exist.
  std::string at(const std::string& relative) const { return (root / relative).string(); }
  // Opens a folder in the form add_search_folder takes. What Open puts into problem is dropped
  // here, so a test notices a refused folder through the preprocessor's results.
  static platform::HeldFolder held(const fs::path& folder) {
    platform::FolderProblem problem;
    return platform::HeldFolder::Open(folder, problem, platform::FolderUse::NewFilesOnly);
  }

  fs::path root;
};

// A file's text always gets a line feed of its own at the end, so the line after the last
// #include still returns to the including file.
TEST_F(PreprocessorFiles, SearchBesideFirstThenFoldersInOrder) {
  // a.fxh lies beside main.fx as well as in s1 and s2, so the one beside it must win. b.fxh is
  // missing beside it and in s1, so the copy in s2 must be taken ahead of the one in s3.
  const std::string main = write("main.fx", "#include \"a.fxh\"\n#include \"b.fxh\"\n");
  write("a.fxh", "beside\n");
  write("s1/a.fxh", "s1\n");
  write("s2/a.fxh", "s2\n");
  write("s2/b.fxh", "b2\n");
  write("s3/b.fxh", "b3\n");
  fx_preprocessor preprocessor;
  preprocessor.add_search_folder(held(root / "s1"));
  preprocessor.add_search_folder(held(root / "s2"));
  preprocessor.add_search_folder(held(root / "s3"));
  ASSERT_TRUE(preprocessor.process_file(main)) << preprocessor.messages;
  EXPECT_EQ(preprocessor.output, "#line 1 \"" + main + "\"\n#line 1 \"" + at("a.fxh") +
                                     "\"\nbeside\n#line 2 \"" + main + "\"\n#line 1 \"" +
                                     at("s2/b.fxh") + "\"\nb2\n#line 3 \"" + main + "\"\n\n");
}

TEST_F(PreprocessorFiles, ReturnToTheIncludingFileAndReadOnce) {
  const std::string main = write("main.fx", "#include \"a.fxh\"\nm\n#include \"a.fxh\"\n");
  write("a.fxh", "a\n");
  fx_preprocessor preprocessor;
  ASSERT_TRUE(preprocessor.process_file(main));
  EXPECT_EQ(preprocessor.output, "#line 1 \"" + main + "\"\n#line 1 \"" + at("a.fxh") +
                                     "\"\na\n#line 2 \"" + main + "\"\nm\n#line 1 \"" +
                                     at("a.fxh") + "\"\na\n#line 4 \"" + main + "\"\n\n");
  // A changed file is not read again by the same preprocessor.
  write("a.fxh", "changed\n");
  const std::string other = write("other.fx", "#include \"a.fxh\"\n");
  ASSERT_TRUE(preprocessor.process_file(other));
  EXPECT_EQ(preprocessor.output.find("changed"), std::string::npos);
  // The list holds a.fxh once although it was included three times over two calls, and leaves out
  // the main files.
  EXPECT_EQ(preprocessor.list_included_files(), std::vector<fs::path>{fs::path(at("a.fxh"))});
}

TEST_F(PreprocessorFiles, PragmaOnce) {
  const std::string main = write("main.fx", "#include \"a.fxh\"\n#include \"a.fxh\"\nm\n");
  write("a.fxh", "#pragma once\na\n");
  fx_preprocessor preprocessor;
  ASSERT_TRUE(preprocessor.process_file(main));
  EXPECT_EQ(preprocessor.output, "#line 1 \"" + main + "\"\n#line 1 \"" + at("a.fxh") +
                                     "\"\n#line 2\na\n#line 2 \"" + main + "\"\n#line 1 \"" +
                                     at("a.fxh") + "\"\n#line 3 \"" + main + "\"\nm\n\n");
  EXPECT_EQ(preprocessor.list_included_files().size(), 1u);
}

TEST_F(PreprocessorFiles, SelfIncludeThroughAnySpellingIsRecursive) {
  // Puts the folder sub on disk, so that the spellings that go through sub and back up lead to a
  // real path.
  write("sub/placeholder.fxh", "\n");
  // Four spellings of one file, the last with backslashes as separators. Recursion has to be
  // recognised by the file reached and not by the name as written.
  const std::string self = write("self.fxh",
                                 "s\n#include \"self.fxh\"\n#include \"./self.fxh\"\n"
                                 "#include \"sub/../self.fxh\"\n#include \"sub\\..\\self.fxh\"\n");
  const std::string main = write("main.fx", "#include \"self.fxh\"\n");
  fx_preprocessor preprocessor;
  EXPECT_FALSE(preprocessor.process_file(main));
  EXPECT_EQ(preprocessor.messages, self + "(2, 10): preprocessor error: recursive #include\n" +
                                       self + "(3, 10): preprocessor error: recursive #include\n" +
                                       self + "(4, 10): preprocessor error: recursive #include\n" +
                                       self + "(5, 10): preprocessor error: recursive #include\n");
  // A refused include does not end the file it stands in: the file's own text is still written.
  EXPECT_NE(preprocessor.output.find("\ns\n"), std::string::npos);
}

TEST_F(PreprocessorFiles, IncludeNamesAndFailures) {
  write("sub/inner.fxh", "inner\n");
  write("a.fxh", "a\n");
  const std::string main = write("main.fx",
                                 "#define NAME \"a.fxh\"\n#include NAME\n#include nope\n"
                                 "#include \"missing.fxh\"\n#include <a.fxh>\n"
                                 "#include \"sub\\inner.fxh\"\n");
  fx_preprocessor preprocessor;
  EXPECT_FALSE(preprocessor.process_file(main));
  EXPECT_EQ(preprocessor.messages,
            main + "(3, 10): preprocessor error: syntax error: unexpected identifier in #include\n" +
                main + "(4, 1): preprocessor error: could not open included file 'missing.fxh'\n" +
                main + "(5, 10): preprocessor error: syntax error: unexpected token '<'\n");
  EXPECT_NE(preprocessor.output.find("\na\n"), std::string::npos);
  EXPECT_NE(preprocessor.output.find("\ninner\n"), std::string::npos);
}

// A group cannot reach past the end of the file that opened it. The error names the #if in a.fxh,
// and the including file goes on with m as if the group were closed.
TEST_F(PreprocessorFiles, GroupLeftOpenInAnIncludedFile) {
  const std::string main = write("main.fx", "#include \"a.fxh\"\nm\n");
  write("a.fxh", "#if 1\na\n");
  fx_preprocessor preprocessor;
  EXPECT_FALSE(preprocessor.process_file(main));
  EXPECT_EQ(preprocessor.messages, at("a.fxh") + "(1, 1): preprocessor error: unterminated #if\n");
  EXPECT_NE(preprocessor.output.find("\nm\n"), std::string::npos);
}

TEST_F(PreprocessorFiles, TooLargeIncludeIsAnError) {
  const std::string big = write("big.fxh", "");
  // Extends the file to 2^31 + 16 = 2147483664 bytes, past the largest signed 32-bit value,
  // without the test writing that much data itself.
  fs::resize_file(big, (uintmax_t{1} << 31) + 16);
  std::string text;
  EXPECT_FALSE(load_text_file(big, text));
  const std::string main = write("main.fx", "#include \"big.fxh\"\n");
  fx_preprocessor preprocessor;
  EXPECT_FALSE(preprocessor.process_file(main));
  EXPECT_EQ(preprocessor.messages,
            main + "(1, 1): preprocessor error: could not open included file 'big.fxh'\n");
}

TEST_F(PreprocessorFiles, LoadTextFile) {
  // One line feed is added even where the text already ends in one, so "a\n" becomes "a\n\n". This
  // gives process_text the final line feed it insists on. A leading UTF-8 byte order mark is
  // removed, while a carriage return stays.
  const struct {
    const char* content;
    const char* text;
  } cases[] = {
      {"", "\n"},
      {"\xEF\xBB\xBF", "\n"},
      {"\xEF\xBB\xBFx", "x\n"},
      {"a\r\nb", "a\r\nb\n"},
      {"a\n", "a\n\n"},
  };
  for (const auto& c : cases) {
    std::string text;
    ASSERT_TRUE(load_text_file(write("f.fx", c.content), text));
    EXPECT_EQ(text, c.text);
  }
  std::string text;
  EXPECT_FALSE(load_text_file(root / "missing.fx", text));
  // A folder is refused as well, although the path exists.
  EXPECT_FALSE(load_text_file(root, text));
  // A pipe that no one writes to is refused at once instead of blocking the compile.
  ASSERT_EQ(mkfifo((root / "pipe.fxh").c_str(), 0600), 0);
  EXPECT_FALSE(load_text_file(root / "pipe.fxh", text));
  fx_preprocessor preprocessor;
  // A main file that cannot be loaded gives false and no message, so the caller has to report it.
  EXPECT_FALSE(preprocessor.process_file(root / "missing.fx"));
  EXPECT_EQ(preprocessor.messages, "");
}

// The three operands cover a file beside the main one, a file found through the search folder and
// a missing file, with and without parentheses. The group is kept if all three come out right.
TEST_F(PreprocessorFiles, ExistsBesideAndInSearchFolders) {
  write("a.fxh", "\n");
  write("s/only.fxh", "\n");
  const std::string main = write(
      "main.fx",
      "#if exists \"a.fxh\" && exists(\"only.fxh\") && !exists \"none.fxh\"\nyes\n#endif\n");
  fx_preprocessor preprocessor;
  preprocessor.add_search_folder(held(root / "s"));
  ASSERT_TRUE(preprocessor.process_file(main)) << preprocessor.messages;
  EXPECT_NE(preprocessor.output.find("yes"), std::string::npos);
}

// In a shared folder the user's search path leads to, another user's include or link does not
// hide the user's own file further on, and alone it does not count as existing.
TEST_F(PreprocessorFiles, AnotherUsersFileInASharedFolderIsPassedOver) {
  const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
  if (!testing_support::CanPlantForOthers() || !other)
    GTEST_SKIP() << "Only the administrator can plant files that belong to another user.";
  write("shared/common.fxh", "theirs\n");
  write("shared/only_theirs.fxh", "theirs\n");
  write("shared/mine.fxh", "mine\n");
  write("own/common.fxh", "own\n");
  write("own/linked.fxh", "own\n");
  // The link leads to a file of the user's own, but the link itself is handed to the other account
  // below. Both own files hold the same text, so the last check tells them apart by path:
  // own/linked.fxh must be read, not the link's target.
  fs::create_symlink(at("own/common.fxh"), root / "shared" / "linked.fxh");
  // Open to everyone but with the sticky bit, as a shared temporary folder is: others can add
  // files but cannot replace those of another user. The folder therefore stays in use, as mine.fxh
  // shows, and its files are judged one by one.
  fs::permissions(root / "shared", fs::perms(01777));
  for (const char* name : {"common.fxh", "only_theirs.fxh", "linked.fxh"})
    ASSERT_TRUE(testing_support::GiveTo(root / "shared" / name, *other));
  const std::string main = write(
      "main.fx",
      "#include \"common.fxh\"\n#include \"mine.fxh\"\n#include \"linked.fxh\"\n"
      "#if exists \"only_theirs.fxh\"\nfound\n#endif\n");
  fx_preprocessor preprocessor;
  // Added ahead of own, so the other account's files would be found first if they were not passed
  // over.
  preprocessor.add_search_folder(held(root / "shared"));
  preprocessor.add_search_folder(held(root / "own"));
  ASSERT_TRUE(preprocessor.process_file(main)) << preprocessor.messages;
  EXPECT_EQ(preprocessor.output.find("theirs"), std::string::npos) << preprocessor.output;
  EXPECT_EQ(preprocessor.output.find("found"), std::string::npos) << preprocessor.output;
  EXPECT_NE(preprocessor.output.find("\"" + at("own/common.fxh") + "\"\nown"), std::string::npos);
  EXPECT_NE(preprocessor.output.find("\"" + at("shared/mine.fxh") + "\"\nmine"), std::string::npos);
  EXPECT_NE(preprocessor.output.find("\"" + at("own/linked.fxh") + "\"\nown"), std::string::npos);
}

// A subfolder that an include's or exists' name leads into is judged like a search folder: one
// that others can change is passed over for the user's own file further on, and named once.
// Every lookup is kept with what it found.
TEST_F(PreprocessorFiles, ASubfolderOthersCanChangeIsPassedOverAndNamed) {
  write("fx/inc/common.fxh", "theirs\n");
  write("fx/inc/only.fxh", "theirs\n");
  write("own/inc/common.fxh", "own\n");
  // Without the sticky bit anyone could replace the files in this folder, so the folder as a whole
  // is passed over even though its files belong to the user.
  fs::permissions(root / "fx" / "inc", fs::perms(0777));
  const std::string main = write(
      "fx/main.fx",
      "#include \"inc/common.fxh\"\n#if exists \"inc/only.fxh\"\nfound\n#endif\n#include \"inc/only.fxh\"\n");
  // Last, so that the candidate it passes over is the last one tried.
  fx_preprocessor preprocessor;
  preprocessor.add_search_folder(held(root / "own"));
  preprocessor.add_search_folder(held(root / "fx"));
  EXPECT_FALSE(preprocessor.process_file(main));
  EXPECT_EQ(preprocessor.output.find("theirs"), std::string::npos) << preprocessor.output;
  EXPECT_EQ(preprocessor.output.find("found"), std::string::npos) << preprocessor.output;
  EXPECT_NE(preprocessor.output.find("\"" + at("own/inc/common.fxh") + "\"\nown"), std::string::npos);
  EXPECT_NE(preprocessor.messages.find("could not open included file 'inc/only.fxh'"), std::string::npos);

  const std::vector<folder_left_out>& left_out = preprocessor.list_folders_left_out();
  // The folder is met both beside main.fx and through the search folder fx, and for more than one
  // name, yet it gets a single entry.
  ASSERT_EQ(left_out.size(), 1u);
  EXPECT_EQ(left_out[0].folder, root / "fx" / "inc");
  EXPECT_EQ(left_out[0].problem.Text(), at("fx/inc") + " can be changed by other users");
  const std::vector<source_lookup>& lookups = preprocessor.list_lookups();
  // Three directives leave two entries: exists and #include ask for inc/only.fxh from the same
  // file and share one. An empty found means that the search came up with nothing.
  ASSERT_EQ(lookups.size(), 2u);
  EXPECT_EQ(lookups[0].reading_file, main);
  EXPECT_EQ(lookups[0].name, "inc/common.fxh");
  EXPECT_EQ(lookups[0].found, at("own/inc/common.fxh"));
  EXPECT_EQ(lookups[1].name, "inc/only.fxh");
  EXPECT_EQ(lookups[1].found, "");
}

// A file at the first candidate that cannot be opened ends the search with an error naming it,
// for an include and for exists alike: a same-named file further on never takes its place. The
// administrator opens any file, so it reads as another account does.
TEST_F(PreprocessorFiles, AFileThereThatCannotBeReadEndsTheSearch) {
  const std::optional<testing_support::Account> other = testing_support::AnotherAccount();
  if (geteuid() == 0 && !other) GTEST_SKIP() << "No other account to read as.";
  write("s1/common.fxh", "first\n");
  write("s2/common.fxh", "second\n");
  // With all permission bits off even the owner cannot open the file, though the administrator
  // still can.
  fs::permissions(root / "s1" / "common.fxh", fs::perms::none);
  const std::string main = write("main.fx", "#include \"common.fxh\"\n#if exists \"common.fxh\"\nyes\n#endif\n");
  const std::string why = ": " + at("s1/common.fxh") + " cannot be read (Permission denied)\n";
  const std::string expected = main + "(1, 1): preprocessor error: could not open included file 'common.fxh'" + why +
                               main + "(2, 12): preprocessor error: could not open file 'common.fxh'" + why;
  // The account is switched in a child process because the change cannot be undone there; the
  // parent keeps its rights and can still remove the tree.
  const pid_t child = fork();
  if (child == 0) {
    // Groups go first and the user last, since giving up the administrator's user id also gives up
    // the right to change groups. Exit code 100 tells a failed switch apart from a failed check,
    // which gives 1.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(other->group, other->group, other->group) != 0 ||
                           setresuid(other->user, other->user, other->user) != 0))
      _exit(100);
    fx_preprocessor preprocessor;
    preprocessor.add_search_folder(held(root / "s1"));
    preprocessor.add_search_folder(held(root / "s2"));
    const bool processed = preprocessor.process_file(main);
    if (preprocessor.messages != expected) std::fprintf(stderr, "%s", preprocessor.messages.c_str());
    // Exit code 0 stands for success: processing failed, the messages match and the second file
    // was not read. Leaving through _exit keeps the child from running the test program's own exit
    // handlers and the fixture's cleanup.
    _exit(processed || preprocessor.messages != expected || preprocessor.output.find("second") != std::string::npos);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "expected:\n" << expected;
}

TEST(Pragmas, WrittenAsPragmaLines) {
  EXPECT_EQ(test_support::preprocess("#define M 5\n#pragma message(M,  \"x\")\n#pragma   once\nz\n").output,
            "#line 1 \"t.fx\"\n_Pragma(\"message(5, \"x\")\")\n#line 4\nz\n\n");
  EXPECT_EQ(test_support::preprocess("#pragma\n").messages,
            "t.fx(1, 8): preprocessor error: syntax error: unexpected new line\n");
}

}  // namespace
}  // namespace fxlang
