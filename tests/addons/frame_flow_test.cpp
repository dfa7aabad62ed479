// The frame flow over an exchange that only writes down what it is asked, into the same trace
// file as the test add-ons' frame calls. Image handles are the shared images' numbers: picture
// A 1, picture B 2, depth 3, motion 4, after picture 5, SDR picture 6.

#include <fstream>

#include "addons/addon_test_support.hpp"
#include "core/gpu/window_target.hpp"

namespace addons_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Takes the place of the real exchange through makeExchange and needs no graphics card. The fence
// is just the counter fenceValue, and the public switches below choose which step fails.
class FakeExchange : public AddonExchange {
public:
    explicit FakeExchange(fs::path trace) : trace_(std::move(trace)) {}

    // Fails before writing a line or setting a size, so a failed preparation leaves no trace.
    // Otherwise the letters B, D, M, A and S name the wanted images in that fixed order; with
    // readers alone there are none, and the line ends in a space.
    void Prepare(uint32_t w, uint32_t h, bool hdr, const ExchangeNeeds& needs) override {
        if (failPrepare) throw std::runtime_error("The graphics card is out of memory.");
        width = w;
        height = h;
        generation = 7;
        std::string wanted;
        if (needs.beforeWriters) wanted += "B";
        if (needs.depthWriters) wanted += "D";
        if (needs.motionWriters) wanted += "M";
        if (needs.afterWriters) wanted += "A";
        if (needs.sdrCopy) wanted += "S";
        Write("prepare " + std::to_string(w) + "x" + std::to_string(h) + " hdr=" + std::to_string(hdr) + " " + wanted);
    }
    void DropImages() override { Write("drop"); }
    // The handles are mere marks that nothing here dereferences. They differ by slot so that
    // CopyOut can tell which recording it was given.
    VkCommandBuffer BeginCommands(RecordingSlot slot) override {
        Write(std::string("begin ") + Slot(slot));
        return reinterpret_cast<VkCommandBuffer>(slot == RecordingSlot::A ? 0xA : 0xB);
    }
    // Zero means failure and leaves the fence where it was. On success the counter goes up by one
    // and its new value is the one the next step has to wait for.
    uint64_t Submit(RecordingSlot slot, const GpuImage&, uint64_t wait, float white) override {
        if (failSubmit) return 0;
        ++fenceValue;
        Write(std::string("submit ") + Slot(slot) + " wait=" + std::to_string(wait) + " white=" + Number(white) +
              " signal=" + std::to_string(fenceValue));
        return fenceValue;
    }
    bool WaitFence() override {
        Write("wait fence " + std::to_string(fenceValue));
        return waitAnswer;
    }
    // Prints B when the commands came from slot B and a question mark otherwise, so a copy
    // recorded into the wrong buffer shows up in the expected lines.
    void CopyOut(VkCommandBuffer commands, SharedImage result, bool depth, const GpuImage&, const GpuImage&) override {
        Write("copy out " + std::string(commands == reinterpret_cast<VkCommandBuffer>(0xB) ? "B" : "?") + " " +
              std::to_string(static_cast<int>(result)) + " depth=" + std::to_string(depth));
    }
    // Adds the fence value reached so far, which shows whether the whole chain of signals was
    // counted before the picture is taken over.
    bool Finish(WindowTarget&, SharedImage result, bool depth, const GpuImage&, const GpuImage&) override {
        Write("finish " + std::to_string(static_cast<int>(result)) + " depth=" + std::to_string(depth) + " at " +
              std::to_string(fenceValue));
        return finishAnswer;
    }
    void SignalInPlace(uint64_t wait, uint64_t signal) override {
        Write("signal in place " + std::to_string(wait) + " " + std::to_string(signal));
    }
    // Uses the image's number as its handle, so a frame line can be read directly: "in=1:0" is
    // image 1 with kind 0, "depth=3:1" is image 3 with kind 1.
    AddonImage Image(SharedImage image, uint32_t kind) const override {
        return AddonImage{static_cast<uint64_t>(image), kind, 0};
    }
    uint64_t FenceHandle() const override { return 77; }
    bool HasTimeline() const override { return timeline; }

    bool failPrepare = false;
    bool failSubmit = false;
    bool waitAnswer = true;
    bool finishAnswer = true;
    bool timeline = true;

private:
    static const char* Slot(RecordingSlot slot) { return slot == RecordingSlot::A ? "A" : "B"; }
    // A stream prints 2.5 as "2.5", where std::to_string would give "2.500000".
    static std::string Number(float value) {
        std::ostringstream text;
        text << value;
        return text.str();
    }
    // Opens, appends and closes for each line, so lines from the add-on libraries, which write to
    // the same file, stay in the order of the calls.
    void Write(const std::string& line) const { std::ofstream(trace_, std::ios::app) << line << "\n"; }

    fs::path trace_;
};

class FrameFlowTest : public AddonTest {
protected:
    FrameFlowTest() : tracePath(data.path() / "frame.txt") {}

    // A running add-on named as its folder with the given flags and mode lines.
    void Add(const std::string& name, uint32_t flags, const std::string& extra = "") {
        AddAddon(name, "name=" + name + "\nflags=" + std::to_string(flags) + "\ntrace=" + tracePath.string() + "\n" +
                           extra);
        Trust(name);
        // Collects the names for the Addons line that Begin writes, so Add has to be called before
        // Begin.
        presetList += (presetList.empty() ? "" : ",") + name;
    }

    // Call it after the add-ons are in place and the failure switches are set. It loads the
    // preset, installs the fake exchange, starts the manager and replaces the effect steps with
    // ones that write a line.
    void Begin() {
        runtime.image_width = 8;
        runtime.image_height = 4;
        runtime.sdr_white = 2.5f;
        // Picture add-ons run only where the preset lists them.
        const fs::path preset = data.path() / "Frame.ini";
        testing_support::WriteFile(preset, "Addons=" + presetList + "\n");
        runtime.LoadPreset(preset);
        // The switches are copied when the manager asks for an exchange. Changing the fixture's
        // fields after that does not reach the one already made.
        addons.makeExchange = [this] {
            auto made = std::make_unique<FakeExchange>(tracePath);
            made->timeline = timeline;
            made->waitAnswer = waitAnswer;
            made->failPrepare = failPrepare;
            made->failSubmit = failSubmit;
            return made;
        };
        Start();
        addons.effectSteps.setInput = [this](VkCommandBuffer, const fx::InputPicture&) { Write("input"); };
        addons.effectSteps.render = [this](VkCommandBuffer commands) {
            // Comparing with the target's own buffer tells effects drawn straight into the frame
            // from effects recorded into slot B for an after group.
            Write(commands == target.commandBuffer ? "effects into the frame" : "effects");
        };
        addons.effectSteps.barrier = [this](VkCommandBuffer) { Write("barrier"); };
        // Drops what was written during start-up, so that Lines holds frame calls alone.
        fs::remove(tracePath);
    }

    // Where the tests check it, this is true when the add-ons' result got as far as Finish, and
    // false when no add-on took part or when preparing, submitting or waiting failed.
    bool Frame() { return addons.RunFrame(target, fx::InputPicture{}, 42); }

    // A missing file gives an empty list, since reading from a stream that did not open ends at
    // once.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(tracePath);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    void Write(const std::string& line) const { std::ofstream(tracePath, std::ios::app) << line << "\n"; }

    fs::path tracePath;
    std::string presetList;
    WindowTarget target;
    bool timeline = true;
    bool waitAnswer = true;
    bool failPrepare = false;
    bool failSubmit = false;
};

TEST_F(FrameFlowTest, AddonsWithoutPictureFlagsTakeNoPart) {
    Add("depthreader", 0x08, "noframe=1");
    Add("input", 0x80, "noframe=1");
    Add("hdronly", 0x40);
    Begin();
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(Lines().empty());
    // The exchange is made on first need, so a frame without takers leaves the pointer null.
    EXPECT_EQ(addons.exchange, nullptr);
}

TEST_F(FrameFlowTest, BeforeGroupRunsWritersOfDepthFirstAndPictureWritersLast) {
    // A value unlike the fake slots' 0xA and 0xB, so the render step can recognise the frame's own
    // buffer.
    target.commandBuffer = reinterpret_cast<VkCommandBuffer>(0xF);
    Add("a-writer", 0x02);
    Add("b-depth", 0x04);
    Add("c-reader", 0x01 | 0x08);
    runtime.depth_wanted = true;  // as if its image were made, which needs a graphics card
    Begin();
    // The folders are named against the expected order, so sorting by name would fail here. Every
    // call waits for the value its predecessor signalled: the submission gives 1, the three
    // add-ons 2, 3 and 4. With no after group, the effects follow Finish in the frame's own
    // commands.
    EXPECT_TRUE(Frame());
    EXPECT_THAT(Lines(),
                ElementsAre("prepare 8x4 hdr=0 BD", "begin A", "input", "submit A wait=0 white=0 signal=1",
                            "frame b-depth stage=0 in=1:0 out=- depth=3:1 motion=- wait=1 signal=2 white=1 button=0",
                            "frame c-reader stage=0 in=1:0 out=- depth=3:1 motion=- wait=2 signal=3 white=1 button=0",
                            "frame a-writer stage=0 in=1:0 out=2:0 depth=- motion=- wait=3 signal=4 white=1 button=0",
                            "finish 2 depth=1 at 4", "effects into the frame"));
}

TEST_F(FrameFlowTest, TwoPictureWritersPingPongAndTheAfterGroupFollowsTheEffects) {
    Add("first", 0x02);
    Add("second", 0x02);
    Add("both", 0x01 | 0x10);
    Add("after", 0x20);
    Begin();
    // The first writer goes from image 1 to 2 and the second back from 2 to 1, so image 1 is
    // copied out for the effects. The after group needs those effects finished, so they are
    // recorded in slot B and submitted with wait 4 and signal 5 before stage 1 begins.
    EXPECT_TRUE(Frame());
    EXPECT_THAT(Lines(),
                ElementsAre("prepare 8x4 hdr=0 BA", "begin A", "input", "submit A wait=0 white=0 signal=1",
                            "frame both stage=0 in=1:0 out=- depth=- motion=- wait=1 signal=2 white=1 button=0",
                            "frame first stage=0 in=1:0 out=2:0 depth=- motion=- wait=2 signal=3 white=1 button=0",
                            "frame second stage=0 in=2:0 out=1:0 depth=- motion=- wait=3 signal=4 white=1 button=0",
                            "begin B", "copy out B 1 depth=0", "effects", "barrier",
                            "submit B wait=4 white=0 signal=5",
                            "frame both stage=1 in=1:0 out=- depth=- motion=- wait=5 signal=6 white=1 button=0",
                            "frame after stage=1 in=1:0 out=5:0 depth=- motion=- wait=6 signal=7 white=1 button=0",
                            "finish 5 depth=0 at 7"));
}

TEST_F(FrameFlowTest, AFailingAddonCarriesTheFenceOnAndIsCalledNoMore) {
    Add("broken", 0x01 | 0x10, "frame=The model is missing.");
    Add("next", 0x01);
    Begin();
    // The broken add-on was due to signal 2, so the exchange signals it in its place; without
    // that, the next add-on would wait for a value that never comes. The second stage had been
    // asked for by the broken add-on alone: slot B is still recorded and submitted, but no stage 1
    // call is made.
    EXPECT_TRUE(Frame());
    EXPECT_THAT(Lines(), ElementsAre("prepare 8x4 hdr=0 ", "begin A", "input", "submit A wait=0 white=0 signal=1",
                                     "frame broken stage=0 in=1:0 out=- depth=- motion=- wait=1 signal=2 white=1 button=0",
                                     "signal in place 1 2",
                                     "frame next stage=0 in=1:0 out=- depth=- motion=- wait=2 signal=3 white=1 button=0",
                                     "begin B", "copy out B 0 depth=0", "effects", "barrier",
                                     "submit B wait=3 white=0 signal=4", "finish 0 depth=0 at 4"));
    EXPECT_EQ(Entry("broken").state, Addons::Failed);
    EXPECT_EQ(Entry("broken").message, "The model is missing.");
    // The entry is already marked failed, while stopping the library is left pending.
    EXPECT_TRUE(Entry("broken").library->stopPending);
}

TEST_F(FrameFlowTest, HdrPicturesGoAsSdrToAddonsThatTakeOnlySdr) {
    Add("analyser", 0x01);
    Add("sdrwriter", 0x02);
    Add("hdrwriter", 0x02 | 0x40);
    runtime.hdr = true;
    Begin();
    // Without flag 0x40 the analyser receives the SDR copy, image 6, with white 1, and the
    // sdrwriter is not called at all. The hdrwriter gets the HDR images and the real white of 2.5.
    // The submission carries 2.5 because the SDR copy is wanted.
    EXPECT_TRUE(Frame());
    EXPECT_THAT(Lines(),
                ElementsAre("prepare 8x4 hdr=1 BS", "begin A", "input", "submit A wait=0 white=2.5 signal=1",
                            "frame analyser stage=0 in=6:0 out=- depth=- motion=- wait=1 signal=2 white=1 button=0",
                            "frame hdrwriter stage=0 in=1:2 out=2:2 depth=- motion=- wait=2 signal=3 white=2.5 button=0",
                            "finish 2 depth=0 at 3", "effects into the frame"));
}

TEST_F(FrameFlowTest, MotionReachesReadersWhenTheWriterMarkedIt) {
    Add("marking", 0x100, "markmotion=1");
    Add("reader", 0x01 | 0x200);
    Begin();
    Frame();
    // The writer is called ahead of the reader, so the mark it sets counts within the same frame.
    EXPECT_THAT(Lines(), ::testing::Contains(HasSubstr("frame reader stage=0 in=1:0 out=- depth=- motion=4:3 ")));
}

TEST_F(FrameFlowTest, MotionWrittenWithoutTheMarkReachesNoReader) {
    Add("silent", 0x100);
    Add("reader", 0x01 | 0x200);
    Begin();
    Frame();
    // The writer is handed the motion image either way; without the mark the reader finds a dash
    // in its place.
    EXPECT_THAT(Lines(), ::testing::Contains(HasSubstr("frame silent stage=0 in=1:0 out=- depth=- motion=4:3 ")));
    EXPECT_THAT(Lines(), ::testing::Contains(HasSubstr("frame reader stage=0 in=1:0 out=- depth=- motion=- ")));
}

TEST_F(FrameFlowTest, AButtonPressIsSeenByOneFrameCall) {
    Add("pressed", 0x01, "settings=standard");
    Begin();
    const float press[4] = {1, 0, 0, 0};
    addons.SetSetting("pressed", 5, press, true);
    Frame();
    Frame();
    std::vector<std::string> calls;
    for (const std::string& line : Lines()) {
        // Keeps the add-on's own calls and cuts off their last eight characters, the length of
        // "button=1".
        if (line.rfind("frame", 0) == 0) calls.push_back(line.substr(line.size() - 8));
    }
    EXPECT_THAT(calls, ElementsAre("button=1", "button=0"));
}

TEST_F(FrameFlowTest, WithoutATimelineTheProcessorWaitsBetweenTheGroups) {
    Add("both", 0x01 | 0x10);
    timeline = false;
    waitAnswer = false;
    Begin();
    EXPECT_FALSE(Frame());
    // Being the last line, it shows that nothing was recorded for the effects or the second group
    // once the wait had failed. The value is 2: one for the submission and one for the add-on's
    // call in the first group.
    EXPECT_THAT(Lines().back(), "wait fence 2");
    EXPECT_TRUE(InMessages("Add-ons took more than two seconds on a frame, so it shows without them."));
}

TEST_F(FrameFlowTest, AFailedPreparationFailsEveryTakingPartAddon) {
    Add("one", 0x01);
    Add("two", 0x20);
    Add("bystander", 0x80, "noframe=1");
    failPrepare = true;
    // One add-on belongs to the first group and one to the second, yet both fail, since the images
    // are prepared once for the frame. The exception's text becomes their message.
    Begin();
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Entry("one").message, "The graphics card is out of memory.");
    EXPECT_EQ(Entry("two").state, Addons::Failed);
    EXPECT_EQ(Entry("bystander").state, Addons::Running);
}

TEST_F(FrameFlowTest, AFailedSecondSubmissionDropsThisFramesKeyPresses) {
    Add("after", 0x10);
    failSubmit = true;
    Begin();
    // Set after Begin so that they count as pressed in this very frame. They must be cleared
    // although the frame failed, or the next one would see the same press again.
    runtime.keys_pressed[65] = 1;
    runtime.buttons_pressed[0] = 1;
    EXPECT_FALSE(Frame());
    EXPECT_EQ(runtime.keys_pressed[65], 0);
    EXPECT_EQ(runtime.buttons_pressed[0], 0);
}

TEST_F(FrameFlowTest, AFrameWithoutTakingPartAddonsDropsTheImagesButKeepsTheExchange) {
    Add("reader", 0x01);
    Begin();
    EXPECT_TRUE(Frame());
    addons.SetActive("reader", true);
    // Removes the first frame's lines, so that what follows shows the second frame alone: no
    // preparation and no submission, just the images given up.
    fs::remove(tracePath);
    EXPECT_FALSE(Frame());
    EXPECT_THAT(Lines(), ElementsAre("drop"));
    EXPECT_NE(addons.exchange, nullptr);
}

}  // namespace
}  // namespace addons_test
