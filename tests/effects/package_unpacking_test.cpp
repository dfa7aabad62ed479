/*
 * Builds zip archives in memory, unpacks them into a temporary folder, finds the shader and
 * texture folders in the result, resolves an install folder and copies files into it. The fixture
 * gives these tests one tree per process: a destination to unpack into, a data folder that stands
 * for the install root, and an outside folder that must stay as it was. Errors are compared as
 * exception texts and folders as sorted lists of relative paths, so a case can state its whole
 * outcome as plain values. SetUp runs once per test, not once per case, so loops that write files
 * reset the folders themselves.
 */
#include "effects/package_unpacking.hpp"
#include "support/test_files.hpp"
#include "support/zip_builder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

using testing_support::BuildZip;
using testing_support::ReadAll;
using testing_support::ZipEntry;

namespace {

namespace fs = std::filesystem;

// Turns the outcome of a call into text: the what() of a std::exception, or an empty string when
// nothing was thrown. Exceptions of other types pass through and fail the test in GoogleTest.
std::string ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// Gives the shared helper a default text, for tests in which only the file's name matters.
void WriteFile(const fs::path& path, const std::string& text = "x")
{
    // The qualification is needed: an unqualified call with these arguments would pick this
    // function and recurse without end.
    testing_support::WriteFile(path, text);
}

// Every file below the folder, as relative paths in sorted order.
std::vector<std::string> FilesBelow(const fs::path& folder)
{
    std::vector<std::string> files;
    // A folder that was never created counts as empty; the iterator would throw on it.
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // is_directory follows links while the iterator does not enter them, so a link to a folder
        // is neither listed nor walked. A link to a file, or a dangling one, is listed.
        if (!entry.is_directory())
            files.push_back(entry.path().lexically_relative(folder).string());
    }
    // The iterator's order is unspecified. Sorting goes by bytes, so upper case comes first:
    // LICENSE stands before a/b.fx in the expected lists.
    std::sort(files.begin(), files.end());
    return files;
}

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A run that crashed may have left a tree behind under the same process id. Only the
        // outside folder is made here; the destination is left for the unpacking itself to create.
        fs::remove_all(root_);
        fs::create_directories(outside_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Unpacks under the name "Pack", the name with which the expected messages begin.
    void Extract(const std::vector<ZipEntry>& entries)
    {
        std::string zip = BuildZip(entries);
        ExtractPackage(zip.data(), zip.size(), destination_, "Pack");
    }

    // The process id keeps test processes that run at the same time apart. This member must stay
    // first, since the three paths after it are initialised from it in order of declaration.
    const fs::path root_ = fs::temp_directory_path() / ("corvanta-package-" + std::to_string(getpid()));
    const fs::path destination_ = root_ / "package";
    const fs::path outside_ = root_ / "outside";
    const fs::path data_ = root_ / "data";
};

// Each case must give its exact message, so that it is known which rule refused the archive, and
// must leave nothing in the outside folder.
TEST_F(PackageTest, RefusesCraftedArchivesWithoutWritingOutside)
{
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        std::string error;
    };
    const std::string outsideError = "Pack contains a file outside its own folder.";
    const std::string reservedError = "Pack contains a file name that Windows reserves.";
    const std::string controlError = "Pack contains a file name with control characters.";
    // 300 characters are more than the 255 bytes that common Linux file systems allow for one
    // name, so these two cases pass the name rules and fail when the file or folder is made.
    const std::string longName(300, 'n');
    // A device name counts in any letter case and with any extension, as CON.fx and Com1.fx show.
    // In the total-size case each entry holds exactly the 134217728 bytes allowed to one, but nine
    // make 1207959552, above the 1073741824 of 1 GiB. The third field of an entry is the size
    // recorded in the archive, which lets a large entry be claimed without carrying its data.
    const Case cases[] = {
        {"parent element", {{"../outside/evil.fx", "x"}}, outsideError},
        {"parent after a folder", {{"a/../../outside/evil.fx", "x"}}, outsideError},
        {"backslash parent", {{"..\\outside\\evil.fx", "x"}}, outsideError},
        {"absolute", {{outside_.string() + "/evil.fx", "x"}}, outsideError},
        {"drive", {{"C:/evil.fx", "x"}}, outsideError},
        {"drive-relative", {{"C:evil.fx", "x"}}, outsideError},
        {"network share", {{"\\\\server\\share\\evil.fx", "x"}}, outsideError},
        {"device name", {{"CON.fx", "x"}}, reservedError},
        {"device name in a folder", {{"sub/nul.txt", "x"}}, reservedError},
        {"numbered device", {{"Com1.fx", "x"}}, reservedError},
        {"folder with trailing dot", {{"dir./a.fx", "x"}}, reservedError},
        {"folder with trailing space", {{"dir /a.fx", "x"}}, reservedError},
        {"NUL inside the name", {{std::string("Shaders/evil.so\0.fx", 20), "x"}}, controlError},
        {"control character", {{"Shaders/a\x01.fx", "x"}}, controlError},
        {"line feed", {{"Shaders/a\n.fx", "x"}}, controlError},
        {"not a zip", {}, "The download of Pack is not a zip file."},
        {"entry above 128 MiB", {{"big.bin", "", 134217729u}}, "Pack unpacks to more data than an effect package can."},
        {"all above 1 GiB",
         std::vector<ZipEntry>(9, ZipEntry{"big.bin", "", 134217728u}),
         "Pack unpacks to more data than an effect package can."},
        {"recorded size smaller than the data", {{"bomb.fx", std::string(1000, 'b'), 10u}}, "Could not extract Pack."},
        {"file name too long", {{longName + ".fx", "x"}},
         "Could not write " + (destination_ / (longName + ".fx")).string() + "."},
        {"folder name too long", {{longName + "/a.fx", "x"}},
         "Could not write " + (destination_ / longName / "a.fx").string() + "."},
    };
    for (const Case& c : cases) {
        // Without this, a file left by the previous case could hide or cause an error in the next.
        fs::remove_all(destination_);
        // An empty entry list marks the one case whose input is no archive: five plain bytes go
        // straight to ExtractPackage.
        std::string error = c.entries.empty()
                                ? ErrorOf([&] { ExtractPackage("hello", 5, destination_, "Pack"); })
                                : ErrorOf([&] { Extract(c.entries); });
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_TRUE(FilesBelow(outside_).empty()) << c.what;
        // On this file system "C:" is an ordinary folder name, so a drive path taken literally
        // could show up as such a folder beside the destination.
        EXPECT_TRUE(FilesBelow(root_ / "C:").empty()) << c.what;
    }
}

TEST_F(PackageTest, NamesOfFilesThatAreNeverUnpackedAreNotJudged)
{
    // These names break the rules on reserved names or trailing dots, but none has an installable
    // extension or is a notice, so they are passed over without an error. "name.fx." belongs here
    // too, because its extension is "." and not ".fx". A throw would fail the test, as nothing
    // catches it here.
    Extract({{"Shaders/a.fx", "a"}, {"tools/aux.cpp", "x"}, {"tools/build.", "x"}, {"name.fx.", "x"},
             {"tools/con", "x"}});
    EXPECT_EQ(FilesBelow(destination_), std::vector<std::string>{"Shaders/a.fx"});
}

TEST_F(PackageTest, ChecksEveryLimitBeforeWriting)
{
    // Exactly 20000 entries are still accepted. Entries that will not be unpacked count as well,
    // since all but the first are .bin files.
    std::vector<ZipEntry> entries(20000, ZipEntry{"f.bin", ""});
    entries[0] = {"first.fx", "x"};
    EXPECT_EQ(ErrorOf([&] { Extract(entries); }), "");
    EXPECT_EQ(FilesBelow(destination_), std::vector<std::string>{"first.fx"});

    fs::remove_all(destination_);
    // The 20001st entry tips the count over the limit.
    entries.push_back({"f.bin", ""});
    EXPECT_EQ(ErrorOf([&] { Extract(entries); }), "Pack contains more files than an effect package can.");
    // first.fx is the first entry, so its absence shows that the count was judged before anything
    // was written.
    EXPECT_FALSE(fs::exists(destination_ / "first.fx"));

    // The same pair for the size limit: 134217728 recorded bytes pass and one more fails, even
    // though big.bin would not be unpacked. a.fx comes before it and must not have been written.
    EXPECT_EQ(ErrorOf([&] { Extract({{"a.fx", "x"}, {"big.bin", "", 134217728u}}); }), "");
    fs::remove_all(destination_);
    EXPECT_NE(ErrorOf([&] { Extract({{"a.fx", "x"}, {"big.bin", "", 134217729u}}); }), "");
    EXPECT_FALSE(fs::exists(destination_ / "a.fx"));
}

TEST_F(PackageTest, UnpacksOnlyInstallableFiles)
{
    // A backslash separates folders just as a slash does, and ".." is accepted while the path
    // stays inside, so inner/../kept.fxh lands as kept.fxh. ".fx" is a name without an extension
    // and is left out. The mode 0120777 is the Unix mode of a symbolic link.
    Extract({{"a\\b.fx", "ab"},
             {"dir/", ""},
             {"x.dll", "x"},
             {"x.exe", "x"},
             {"x.ini", "x"},
             {"LICENSE", "l"},
             {"readme", "r"},
             {"README.md", "m"},
             {".fx", "no extension"},
             {"inner/../kept.fxh", "k"},
             {"link.fx", "/etc/passwd", std::nullopt, 0120777}});
    EXPECT_EQ(FilesBelow(destination_),
              (std::vector<std::string>{"LICENSE", "README.md", "a/b.fx", "kept.fxh", "link.fx", "readme"}));
    EXPECT_EQ(ReadAll(destination_ / "a/b.fx"), "ab");
    // A link entry becomes a plain file holding the link's text, never a link.
    EXPECT_FALSE(fs::is_symlink(destination_ / "link.fx"));
    EXPECT_EQ(ReadAll(destination_ / "link.fx"), "/etc/passwd");
}

// Links already in the folder that is written to, leading out of it, dangling or not. A link in
// a file's place is replaced by the file; a link as a folder on the way is refused.
struct LinkCase {
    const char* what;
    const char* link;    // relative to the folder written to
    const char* target;  // relative to the outside folder
    const char* file;    // the package file written
    bool refused;
};
// Used for unpacking and for installing. Of the targets, only kept.fx and the outside folder
// itself (the empty target) exist when the link is made; "new" and "evil.fx" leave it dangling.
const LinkCase kLinkCases[] = {
    {"folder link to an outside folder", "sub", "", "sub/deeper/evil.fx", true},
    {"dangling folder link", "sub", "new", "sub/evil.fx", true},
    {"dangling link in the file's place", "evil.fx", "evil.fx", "evil.fx", false},
    {"link to an outside file in the file's place", "evil.fx", "kept.fx", "evil.fx", false},
};

TEST_F(PackageTest, LinksInTheDestinationCarryNothingOut)
{
    for (const LinkCase& c : kLinkCases) {
        fs::remove_all(destination_);
        fs::remove_all(outside_);
        fs::create_directories(destination_);
        WriteFile(outside_ / "kept.fx", "outside");
        fs::create_symlink(outside_ / c.target, destination_ / c.link);
        const std::string error = ErrorOf([&] { Extract({{c.file, "package"}}); });
        EXPECT_EQ(error, c.refused ? "Pack contains a file outside its own folder." : "") << c.what;
        // The whole list is compared, so a file created through a dangling link, such as
        // outside/evil.fx, is noticed as well as a change to kept.fx.
        EXPECT_EQ(FilesBelow(outside_), std::vector<std::string>{"kept.fx"}) << c.what;
        EXPECT_EQ(ReadAll(outside_ / "kept.fx"), "outside") << c.what;
        if (!c.refused) {
            EXPECT_FALSE(fs::is_symlink(destination_ / c.file)) << c.what;
            EXPECT_EQ(ReadAll(destination_ / c.file), "package") << c.what;
        }
    }
}

TEST_F(PackageTest, FindsShaderAndTextureFolders)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string shaders;
        std::string textures;
        std::string error;
    };
    // With effects in both src and src/deep, the shorter path is chosen. Images in a folder of
    // their own count as textures, but .bmp files alone do not.
    const Case cases[] = {
        {"named folders, any case", {"pkg/shaders/x.fx", "pkg/Textures/y.png"}, "pkg/shaders", "pkg/Textures", ""},
        {"shortest folder holding effects", {"src/deep/b.fx", "src/a.fx"}, "src", "", ""},
        {"images beside no effects", {"src/a.fx", "img/t.jpg"}, "src", "img", ""},
        {"bitmaps alone are no textures", {"src/a.fx", "img/t.bmp"}, "src", "", ""},
        {"no effects", {"img/t.png", "notes.txt"}, "", "", "The effect package Pack contains no effects."},
    };
    for (const Case& c : cases) {
        fs::remove_all(destination_);
        for (const auto& file : c.files)
            WriteFile(destination_ / file);
        // Declared outside the call, so that after a throw it still holds the empty paths that the
        // last case expects.
        PackageFolders folders;
        EXPECT_EQ(ErrorOf([&] { folders = FindPackageFolders(destination_, "Pack"); }), c.error) << c.what;
        // An empty expectation needs its own branch: joining an empty string to the destination
        // gives a path with a trailing slash, not an empty path.
        EXPECT_EQ(folders.shaders, c.shaders.empty() ? fs::path() : destination_ / c.shaders) << c.what;
        EXPECT_EQ(folders.textures, c.textures.empty() ? fs::path() : destination_ / c.textures) << c.what;
    }
}

TEST_F(PackageTest, InstallFoldersStayInsideTheirRoot)
{
    fs::create_directories(data_ / "lumivane-shaders" / "Shaders");
    // A link in an otherwise valid install folder. Both the link itself and a path below it must
    // be refused.
    fs::create_directory_symlink(outside_, data_ / "lumivane-shaders" / "Shaders" / "linked");
    struct Case {
        std::string path;
        std::string kind;
        std::string folder;  // relative to the data folder; empty when refused
    };
    // The path must begin with the root and the folder of its kind, so a path under Shaders is
    // refused for Textures. Pack is accepted although it does not exist yet.
    const Case cases[] = {
        {"lumivane-shaders\\Shaders", "Shaders", "lumivane-shaders/Shaders"},
        {"lumivane-shaders/Shaders/", "Shaders", "lumivane-shaders/Shaders/"},
        {"lumivane-shaders\\Shaders\\Pack", "Shaders", "lumivane-shaders/Shaders/Pack"},
        {"lumivane-shaders\\Shaders\\..\\..\\x", "Shaders", ""},
        {"lumivane-shaders/Shaders/t", "Textures", ""},
        {"lumivane-shaders/shaders", "Shaders", ""},  // letter case counts on this file system
        {"lumivane-shaders/Shaders/linked", "Shaders", ""},
        {"lumivane-shaders/Shaders/linked/deeper", "Shaders", ""},
        {"", "Shaders", ""},
    };
    for (const Case& c : cases) {
        fs::path folder;
        std::string error = ErrorOf([&] { folder = ResolveInstallFolder(data_, c.path, c.kind, "Pack"); });
        if (c.folder.empty()) {
            EXPECT_EQ(error, "The effect package Pack has an invalid install folder.") << c.path;
        } else {
            EXPECT_EQ(error, "") << c.path;
            EXPECT_EQ(folder, data_ / c.folder) << c.path;
        }
    }
    // Resolving linked/deeper must not have created that folder through the link.
    EXPECT_TRUE(fs::is_empty(outside_));
}

TEST(InsideFolder, ComparesElementsExactly)
{
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    };
    // Whole elements are compared, not characters: /a/bc shares its first characters with /a/b but
    // is not inside it. A folder is inside itself, a trailing slash makes no difference, and an
    // empty folder contains nothing.
    const Case cases[] = {
        {"/a/b/c", "/a/b", true},   {"/a/b", "/a/b", true},     {"/a/b/", "/a/b", true},
        {"/a/b/c", "/a/b/", true},  {"/a/bc", "/a/b", false},   {"/a/B/c", "/a/b", false},
        {"/a/b/../c", "/a/b", false}, {"/a", "/a/b", false},    {"/a/b", "", false},
        {"a/b", "/a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

TEST_F(PackageTest, CopiesInstallableFilesExceptDenied)
{
    fs::path source = root_ / "source";
    for (const char* file : {"a.fx", "B.fx", "keep.fx", "deep/b.fx", "deep/c.fxh", "deep/tool.exe", "deep/x.ini"})
        WriteFile(source / file, "new");
    fs::path target = data_ / "Shaders";
    WriteFile(target / "keep.fx", "old");
    WriteFile(target / "mine.fx", "user's");
    // The list of denied names is split at commas, blanks around a name are dropped, empty items
    // are skipped and letter case is ignored. It applies at any depth, so b.fx leaves out both
    // B.fx and deep/b.fx.
    CopyPackageFolder(source, target, " a.FX , ,b.fx");
    EXPECT_EQ(FilesBelow(target), (std::vector<std::string>{"deep/c.fxh", "keep.fx", "mine.fx"}));
    EXPECT_EQ(ReadAll(target / "keep.fx"), "new");
    // A file that the package does not have is left alone, while keep.fx, which it has, is
    // overwritten.
    EXPECT_EQ(ReadAll(target / "mine.fx"), "user's");

    fs::remove_all(target);
    CopyPackageFolder(source, target, " , ");
    // A list of nothing but blanks and commas denies nothing: of the seven source files only
    // tool.exe and x.ini are left out.
    EXPECT_EQ(FilesBelow(target).size(), 5u);
}

TEST_F(PackageTest, LinksInTheInstallFolderCarryNothingOut)
{
    const fs::path source = root_ / "source";
    const fs::path target = data_ / "Shaders";
    for (const LinkCase& c : kLinkCases) {
        // The source folder has to go too, or the files of earlier cases would be installed again.
        fs::remove_all(root_);
        WriteFile(source / c.file, "package");
        WriteFile(outside_ / "kept.fx", "outside");
        fs::create_directories(target);
        fs::create_symlink(outside_ / c.target, target / c.link);
        const std::string error = ErrorOf([&] { CopyPackageFolder(source, target, ""); });
        // Only whether the copy fails is fixed here; the text is printed for the reader.
        EXPECT_EQ(error.empty(), !c.refused) << c.what << ": " << error;
        EXPECT_EQ(FilesBelow(outside_), std::vector<std::string>{"kept.fx"}) << c.what;
        EXPECT_EQ(ReadAll(outside_ / "kept.fx"), "outside") << c.what;
        if (!c.refused) {
            EXPECT_FALSE(fs::is_symlink(target / c.file)) << c.what;
            EXPECT_EQ(ReadAll(target / c.file), "package") << c.what;
        }
    }
}

// A failed install names the path once escaped, so that a backslash before n in it reads back
// apart from a line break.
TEST_F(PackageTest, AFailedInstallNamesItsPathEscapedOnce)
{
    const fs::path source = root_ / "source";
    const fs::path target = data_ / "Shaders";
    // A backslash is an ordinary character in a name on this file system, so this is one folder
    // whose name has four characters: a, backslash, n, b.
    WriteFile(source / "a\\nb" / "x.fx", "package");
    // A file stands where the package needs a folder.
    WriteFile(target / "a\\nb", "file");
    const std::string error = ErrorOf([&] { CopyPackageFolder(source, target, ""); });
    // rfind from position 0 can match only at the start, so this tests a prefix. The path must
    // appear with its backslash doubled.
    EXPECT_EQ(error.rfind("Could not install " + target.string() + "/a\\\\nb: ", 0), 0u) << error;
    // The name with a single backslash must not appear anywhere, which also covers a system error
    // text repeating the raw path after the colon.
    EXPECT_EQ(error.find("a\\nb"), std::string::npos) << error;
}

TEST(PackageFile, AcceptsEffectFilesAndNotices)
{
    // Extensions and notice names are matched in any letter case. A notice must be the whole name
    // or carry an accepted extension, so README.md style names pass while LICENSE.bak does not.
    for (const char* name : {"a.fx", "A.FXH", "t.PNG", "t.jpeg", "l.cube", "n.md", "LICENSE", "licence", "Copying",
                             "NOTICE", "readme"})
        EXPECT_TRUE(IsPackageFile(name)) << name;
    for (const char* name : {"x.dll", "x.exe", "x.ini", ".fx", "LICENSE.bak", "fx", ""})
        EXPECT_FALSE(IsPackageFile(name)) << name;
}

}  // namespace
