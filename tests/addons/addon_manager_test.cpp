/*
 * Takes the add-on manager through starting, regular passes, failure, switching off, folder scans
 * and the preset's add-on list, using real test libraries. A test lays down folders, answers and
 * presets, calls Start, then changes the host, runtime or folders and lets Upkeep or Scan act on
 * that. Results are read from the library's trace, the entry's state and message, and the settings
 * file. A trace keeps growing, so tests clear it between steps to compare just the new lines.
 */
#include "addons/addon_test_support.hpp"

namespace addons_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class AddonManagerTest : public AddonTest {
protected:
    // Writes the file without loading it; the returned path is what a test passes to LoadPreset
    // and expects back in event 2.
    fs::path WritePreset(const std::string& name, const std::string& text) {
        const fs::path path = data.path() / "presets" / name;
        testing_support::WriteFile(path, text);
        return path;
    }
};

TEST_F(AddonManagerTest, AGoodAddonStartsGetsItsEventsInOrderAndStops) {
    AddAddon("good");
    Trust("good");
    host.status.attached = true;
    host.status.gameName = "First Game";
    host.status.effectsOn = true;
    const fs::path preset = WritePreset("One.ini", "Techniques=\n");
    runtime.LoadPreset(preset);
    Start();
    ASSERT_EQ(Entry("good").state, Addons::Running) << Entry("good").message;
    // Started while attached with a preset loaded; the first pass sees no change beyond the
    // preset it took at start-up.
    EXPECT_THAT(TraceLines("good"),
                ElementsAre("descriptor", "start " + Folder("good").string() + "/", "event 0 0 First Game",
                            "event 2 0 " + preset.string()));
    ClearTrace("good");

    // Five changes wait for one pass, which reports them as events 1 to 5 before it calls the
    // update.
    host.status.attached = false;
    const fs::path other = WritePreset("Two.ini", "Techniques=\n");
    runtime.LoadPreset(other);
    ++runtime.technique_version;
    host.status.effectsOn = false;
    host.status.menuOpen = true;
    addons.Upkeep();
    EXPECT_THAT(TraceLines("good"), ElementsAre("event 1 0 First Game", "event 2 0 " + other.string(), "event 3 0 ",
                                                "event 4 0 ", "event 5 1 ", "update "));
    ClearTrace("good");

    // Nothing changed: only the update.
    addons.Upkeep();
    EXPECT_THAT(TraceLines("good"), ElementsAre("update "));

    // Broadcast reaches the add-on without a pass; the leading update line is left from the pass
    // above, as the trace was not cleared.
    addons.Broadcast(ADDON_EVENT_SCREENSHOT_SAVED, 0, "/pictures/shot.png");
    addons.StopAll();
    EXPECT_THAT(TraceLines("good"), ElementsAre("update ", "event 7 0 /pictures/shot.png", "stop"));
    EXPECT_TRUE(addons.entries.empty());
}

TEST_F(AddonManagerTest, AnAddonWhoseUpdateFailsIsStoppedInTheSamePassAndCalledNoMore) {
    AddAddon("flaky", "update=The model file is damaged.");
    Trust("flaky");
    Start();
    addons.Upkeep();
    const Addons::Entry& entry = Entry("flaky");
    EXPECT_EQ(entry.state, Addons::Failed);
    EXPECT_EQ(entry.message, "The model file is damaged.");
    EXPECT_TRUE(InMessages("Test flaky stopped: The model file is damaged."));
    EXPECT_THAT(TraceLines("flaky"),
                ElementsAre("descriptor", "start " + Folder("flaky").string() + "/", "update ", "stop"));
    ClearTrace("flaky");
    addons.Upkeep();
    addons.Upkeep();
    EXPECT_EQ(Trace("flaky"), "");
    EXPECT_EQ(Entry("flaky").state, Addons::Failed);
    // Only the user starts it again; its library was kept.
    EXPECT_TRUE(addons.IsLoaded("flaky"));
    // SetLoad alone does not start it, the next pass does. No descriptor line follows, because the
    // library stayed loaded.
    addons.SetLoad("flaky", true);
    addons.Upkeep();
    EXPECT_THAT(TraceLines("flaky"), ElementsAre("start " + Folder("flaky").string() + "/"));
    // The pass that starts an add-on does not update it. This one does, and the unchanged mode.ini
    // makes it fail again.
    addons.Upkeep();
    EXPECT_THAT(TraceLines("flaky"), ElementsAre("start " + Folder("flaky").string() + "/", "update ", "stop"));
}

TEST_F(AddonManagerTest, AnUpdateThatFailsSilentlyGetsTheHostsSentence) {
    AddAddon("quiet", "update=silent");
    Trust("quiet");
    Start();
    addons.Upkeep();
    EXPECT_EQ(Entry("quiet").message, "Its update failed, and it did not say why.");
}

TEST_F(AddonManagerTest, SwitchingAnAddonOffStopsAndFreesItInTheNextPass) {
    AddAddon("runner");
    Trust("runner");
    Start();
    ASSERT_EQ(Entry("runner").state, Addons::Running);
    addons.SetLoad("runner", false);
    // Until the pass the switch is just a request; the stop and the unloading happen there.
    EXPECT_TRUE(addons.IsLoaded("runner"));
    addons.Upkeep();
    EXPECT_FALSE(addons.IsLoaded("runner"));
    EXPECT_EQ(Entry("runner").state, Addons::Ready);
    EXPECT_EQ(TraceLines("runner").back(), "stop");
    EXPECT_NE(testing_support::ReadAll(data.path() / "Corvanta.ini").find("runner=0"), std::string::npos);
}

TEST_F(AddonManagerTest, ScansFollowTheFolders) {
    AddAddon("keeps");
    AddAddon("goes");
    Trust("keeps");
    Trust("goes");
    Start();
    ASSERT_EQ(Entry("goes").state, Addons::Running);

    // A running add-on keeps its description until it is unloaded.
    AddFolder("keeps", Ini("keeps", "Version=2.0"));
    // The check is a callable that outlives the entry: it still answers after Scan has removed it
    // and Find returns null.
    const std::function<bool()> goesUnloaded = addons.UnloadedCheck("goes");
    EXPECT_FALSE(goesUnloaded());
    fs::rename(Folder("goes"), data.path() / "goes");
    addons.Scan();
    EXPECT_EQ(Entry("keeps").ini.Version, "1.0");
    EXPECT_EQ(addons.Find("goes"), nullptr);
    EXPECT_TRUE(goesUnloaded());

    // Without the Addons folder every entry goes, the running ones stopped first.
    fs::rename(data.path() / "Addons", data.path() / "Elsewhere");
    addons.Scan();
    EXPECT_TRUE(addons.entries.empty());
    EXPECT_TRUE(addons.UnloadedCheck("keeps")());
}

// The add-on named idle has a folder but no stored answer, so it is listed by its display name;
// unknown-one has no folder to take a name from and appears as the preset wrote it.
TEST_F(AddonManagerTest, PresetAddonsNamesThoseThatDoNotRun) {
    AddAddon("running");
    AddAddon("idle");
    Trust("running");
    runtime.LoadPreset(WritePreset("P.ini", "Addons=running,idle,unknown-one\n"));
    Start();
    EXPECT_EQ(addons.PresetAddons(), (std::vector<std::string>{"Test idle", "unknown-one"}));
}

}  // namespace
}  // namespace addons_test
