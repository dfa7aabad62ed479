#include "addons/addon_test_support.hpp"

#include "platform/shell_quoting.hpp"
#include "support/link_targets.hpp"

namespace addons_test {
namespace {

using ::testing::HasSubstr;

class AddonLoadingTest : public AddonTest {};

// Every refusal of a library: the add-on fails with the sentence, the sentence reaches the recent
// messages, and the library is not left loaded.
TEST_F(AddonLoadingTest, RefusedLibrariesFailWithTheirSentence) {
    const struct {
        const char* folder;
        std::string mode;
        const char* library;
        std::string sentence;
    } cases[] = {
        {"noexport", "", "test_addon_without_export", "It is not a Corvanta add-on: it has no CorvantaGetAddon."},
        {"nulldescriptor", "descriptor=null", "test_addon", "It is not a Corvanta add-on: it has no CorvantaGetAddon."},
        {"short", "size=87", "test_addon",
         "It is not an add-on this Corvanta can use: what it says of itself is too short."},
        {"api2", "api=2", "test_addon",
         "It was built for version 2 of Corvanta's add-ons, and this Corvanta has versions 1 to 1."},
        {"nostart", "nostart=1", "test_addon", "It does not say what to call."},
        {"framesnocall", "flags=1\nnoframe=1", "test_addon", "It does not say what to call."},
        {"startfails", "start=No licence was found.", "test_addon", "No licence was found."},
        {"startsilent", "start=silent", "test_addon", "It did not start, and did not say why."},
    };
    for (const auto& c : cases) {
        AddAddon(c.folder, c.mode, c.library);
        Trust(c.folder);
    }
    Start();
    for (const auto& c : cases) {
        const Addons::Entry& entry = Entry(c.folder);
        EXPECT_EQ(entry.state, Addons::Failed) << c.folder;
        EXPECT_EQ(entry.message, c.sentence) << c.folder;
        EXPECT_TRUE(InMessages("Test " + std::string(c.folder) + " stopped: " + c.sentence)) << c.folder;
    }
    // Refused descriptors leave nothing loaded and none of the add-on's code ran beyond the export.
    for (const char* folder : {"noexport", "nulldescriptor", "short", "api2", "nostart"}) {
        EXPECT_FALSE(addons.IsLoaded(folder)) << folder;
        EXPECT_EQ(Trace(folder).find("start"), std::string::npos) << folder;
    }
    // A failed start keeps its library for the next try.
    EXPECT_TRUE(addons.IsLoaded("startfails"));
}

// Setting ids are keys of INI files, whose reader trims spaces and tabs off keys and ignores their
// ASCII case: an id that would not read back as itself alone is refused before any of the
// add-on's code runs. The id under test takes the place of "radius" beside "enabled",
// "strength", "mode", "tint" and "reset".
TEST_F(AddonLoadingTest, SettingIdsThatAnIniFileCannotKeepAreRefused) {
    const struct {
        const char* folder;
        const char* id;
        bool storable;
    } cases[] = {
        {"equals", "a=b", false},         {"section", "[x", false},          {"linebreak", "a\rb", false},
        {"trailingspace", "radius ", false}, {"leadingspace", " radius", false}, {"trailingtab", "radius\t", false},
        {"innerspace", "blur radius", true}, {"innerbracket", "x[1]", true},
        {"samename", "mode", false},      {"othercase", "Strength", false},  {"ownothercase", "RADIUS", true},
    };
    for (const auto& c : cases) {
        AddAddon(c.folder, "settings=" + std::string(c.id));
        Trust(c.folder);
    }
    Start();
    for (const auto& c : cases) {
        const Addons::Entry& entry = Entry(c.folder);
        if (c.storable) {
            EXPECT_EQ(entry.state, Addons::Running) << c.folder << ": " << entry.message;
            continue;
        }
        EXPECT_EQ(entry.state, Addons::Failed) << c.folder;
        EXPECT_EQ(entry.message,
                  "One of its setting ids cannot be stored: ids hold no \"=\" or line breaks, do not begin with \"[\" "
                  "and do not begin or end with a space or tab.")
            << c.folder;
        EXPECT_FALSE(addons.IsLoaded(c.folder)) << c.folder;
        EXPECT_EQ(Trace(c.folder).find("start"), std::string::npos) << c.folder;
    }
}

TEST_F(AddonLoadingTest, AFileThatIsNoLibraryIsRefusedWithTheSystemsReason) {
    testing_support::WriteFile(Folder("broken") / "addon.ini", Ini("broken"));
    testing_support::WriteFile(Folder("broken") / "addon.so", "not a library");
    Trust("broken");
    Start();
    EXPECT_EQ(Entry("broken").state, Addons::Failed);
    EXPECT_THAT(Entry("broken").message, HasSubstr("The system could not load it ("));
}

TEST_F(AddonLoadingTest, DescriptorsThatNeedNoFrameCallAndLongerDescriptorsAreAccepted) {
    AddAddon("input", "flags=0x80\nnoframe=1");
    AddAddon("depthreader", "flags=0x08\nnoframe=1");
    // Its first 88 bytes end a page whose successor cannot be read.
    AddAddon("long", "size=200");
    for (const char* id : {"input", "depthreader", "long"}) Trust(id);
    Start();
    for (const char* folder : {"input", "depthreader", "long"}) {
        EXPECT_EQ(Entry(folder).state, Addons::Running) << folder << ": " << Entry(folder).message;
    }
    EXPECT_TRUE(addons.WantsInput());
}

TEST_F(AddonLoadingTest, FolderProblemsAreFoundByTheScan) {
    AddFolder("upper", "[ADDON]\nid = My-Addon\nApi=1\n[linux-x64]\nLibrary=addon.so\n");
    AddFolder("noapi", "[Addon]\nId=noapi\nApi=abc\n[linux-x64]\nLibrary=addon.so\n");
    AddFolder("newer", "[Addon]\nId=newer\nApi=2\n[linux-x64]\nLibrary=addon.so\n");
    AddFolder("missing", "[Addon]\nId=missing\nApi=1\n[linux-x64]\nLibrary=gone.so\n");
    AddFolder("foreign", "[Addon]\nId=foreign\nApi=1\n[windows-x64]\nLibrary=a.dll\n");
    AddFolder("b", Ini("same"));
    AddFolder("a", Ini("same"));
    fs::create_directories(Folder("notanaddon"));
    Start();

    const struct {
        const char* folder;
        std::string problem;
    } cases[] = {
        {"upper", "Its Id, My-Addon, isn't one to 64 lowercase letters, digits, dots, hyphens and underscores."},
        {"noapi", "Its addon.ini doesn't say which version of Corvanta's add-ons it was built for, as Api."},
        {"newer", "It was built for version 2 of Corvanta's add-ons, and this Corvanta has versions 1 to 1. Update "
                  "Corvanta to use it."},
        {"missing", "Its library, gone.so, is missing."},
        {"foreign", "It isn't made for this system."},
        {"b", "The add-on in the folder a has the same Id, same."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Entry(c.folder).problem, c.problem) << c.folder;
        EXPECT_EQ(Entry(c.folder).state, Addons::Failed) << c.folder;
        EXPECT_EQ(Entry(c.folder).message, c.problem) << c.folder;
    }
    // A problem in addon.ini itself clears the Id; the name falls back to the folder.
    EXPECT_EQ(Entry("upper").ini.Id, "");
    EXPECT_EQ(Entry("upper").ini.Name, "upper");
    EXPECT_EQ(Entry("a").problem, "");
    EXPECT_EQ(addons.Find("notanaddon"), nullptr);
    EXPECT_EQ(addons.entries.size(), 7u);
}

// An add-on's files may be the user's own links to their own copies: the library is loaded from
// where it leads. A library leading into another user's folder or one that anyone may write to
// is named with where it leads, and nothing of it is loaded.
TEST_F(AddonLoadingTest, ALibraryThatIsALinkIsLoadedOnlyWhereItLeadsPasses) {
    struct Made {
        std::string folder;
        fs::path copies;  // where the links lead
        testing_support::LinkTarget target;
    };
    std::vector<Made> made;
    for (const testing_support::LinkTarget& target : testing_support::LinkTargets()) {
        const std::string number = std::to_string(made.size() + 1);
        const Made& m = made.emplace_back(Made{"linked" + number, data.path() / ("copies" + number), target});
        AddAddon(m.folder);
        fs::create_directories(m.copies);
        // The description too, where the library is used.
        const std::vector<std::string> names =
            target.why.empty() ? std::vector<std::string>{"addon.so", "mode.ini", "addon.ini"}
                               : std::vector<std::string>{"addon.so", "mode.ini"};
        for (const std::string& name : names) {
            fs::rename(Folder(m.folder) / name, m.copies / name);
            fs::create_symlink(m.copies / name, Folder(m.folder) / name);
        }
        target.judge(m.copies);
        Trust(m.folder);
    }
    Start();
    for (const Made& m : made) {
        const Addons::Entry& entry = Entry(m.folder);
        if (m.target.why.empty()) {
            EXPECT_EQ(entry.state, Addons::Running) << m.target.name << ": " << entry.message;
            EXPECT_TRUE(addons.IsLoaded(m.folder)) << m.target.name;
            continue;
        }
        EXPECT_EQ(entry.state, Addons::Failed) << m.target.name;
        EXPECT_EQ(entry.message, (Folder(m.folder) / "addon.so").string() + " leads to " + m.copies.string() +
                                     ", which " + m.target.why + ", so Corvanta leaves it out.")
            << m.target.name;
        EXPECT_FALSE(addons.IsLoaded(m.folder)) << m.target.name;
    }
}

// The user's own library that others can write to, as some unpacking tools leave one, is refused
// with the command that mends it.
TEST_F(AddonLoadingTest, ALibraryOthersCanChangeIsRefusedWithItsRemedy) {
    AddAddon("open");
    const fs::path library = Folder("open") / "addon.so";
    fs::permissions(library, fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
    Trust("open");
    Start();
    const Addons::Entry& entry = Entry("open");
    EXPECT_EQ(entry.state, Addons::Failed);
    EXPECT_EQ(entry.message, library.string() +
                                 " can be changed by other users, so Corvanta leaves it out. Take their write access "
                                 "away, for example with chmod go-w " +
                                 platform::ShellQuoted(library.string()) + ".");
    EXPECT_FALSE(addons.IsLoaded("open"));
}

TEST_F(AddonLoadingTest, SettingTableIsReadAtItsRecordSizeAndDefaultsAreMadeValid) {
    AddAddon("settings", "settings=standard");
    Trust("settings");
    Start();
    const Addons::Entry& entry = Entry("settings");
    ASSERT_EQ(entry.state, Addons::Running) << entry.message;
    ASSERT_EQ(entry.settings.size(), 6u);
    const char* ids[] = {"enabled", "strength", "radius", "mode", "tint", "reset"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(entry.settings[i].id, ids[i]);
    EXPECT_EQ(entry.settings[1].label, "Strength");
    EXPECT_EQ(entry.settings[0].label, "enabled");
    EXPECT_EQ(entry.settings[1].tooltip, "How strong");
    EXPECT_EQ(entry.settings[1].units, "%");
    EXPECT_EQ(entry.settings[3].choices, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(entry.settings[4].components, 3u);
    EXPECT_EQ(entry.settings[1].values[0], 1.0f);  // default 2, max 1
    EXPECT_EQ(entry.settings[2].values[0], 3.0f);  // default 2.5 rounds away from zero
    EXPECT_EQ(entry.settings[3].values[0], 1.0f);  // default 5 of two choices
    EXPECT_EQ(entry.settings[4].values, (std::array<float, 4>{0.0f, 0.5f, 0.25f, 0.0f}));  // NaN red
    EXPECT_EQ(entry.library->values.size(), 24u);
}

TEST_F(AddonLoadingTest, TrustAnswersDecideWhichAddonsStart) {
    AddAddon("asked");
    AddAddon("yes");
    AddAddon("no");
    AddAddon("fuzzy");
    Trust("yes");
    Trust("no", "0");
    Trust("fuzzy", "yes");
    Start();
    EXPECT_EQ(Entry("asked").state, Addons::Waiting);
    EXPECT_TRUE(InMessages(
        "Test asked in the Addons folder isn't an official add-on. It loads once you allow it on the Add-ons page."));
    EXPECT_EQ(Entry("yes").state, Addons::Running);
    EXPECT_EQ(Entry("no").state, Addons::Ready);
    EXPECT_EQ(Entry("fuzzy").state, Addons::Ready);
    EXPECT_FALSE(addons.IsLoaded("no"));

    addons.AnswerTrust("asked", true);
    addons.Upkeep();
    EXPECT_EQ(Entry("asked").state, Addons::Running);
    EXPECT_NE(testing_support::ReadAll(data.path() / "Corvanta.ini").find("asked=1"), std::string::npos);

    // An answer on a running add-on changes nothing.
    addons.AnswerTrust("asked", false);
    addons.Upkeep();
    EXPECT_EQ(Entry("asked").state, Addons::Running);
}

}  // namespace
}  // namespace addons_test
