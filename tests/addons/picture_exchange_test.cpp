// A picture add-on on a Vulkan device of its own takes the captured picture from the host's
// shared images, inverts it before the effects, and the runtime's output holds its picture.

#include "addons/addon_test_support.hpp"
#include "core/gpu/window_target.hpp"
#include "effects/runtime_steps.hpp"
#include "support/vulkan_test_support.hpp"

namespace addons_test {
namespace {

using ::testing::HasSubstr;

// Runs the real runtime and a real add-on library on a Vulkan device. A test calls Begin once,
// then Frame for each picture, with Resize before a picture of another size.
class PictureExchangeTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        const fs::path folder = data.path() / "Addons" / "picture";
        testing_support::WriteFile(folder / "addon.ini",
                                   "[Addon]\nId=picture\nName=Inverter\nApi=1\n[linux-x64]\nLibrary=picture.so\n");
        fs::copy_file(TestAddonLibrary("test_picture_addon"), folder / "picture.so");
        testing_support::WriteFile(data.path() / "Corvanta.ini", "[ADDONS]\npicture=1\n");
        // A picture add-on is off in a preset that doesn't list it.
        testing_support::WriteFile(data.path() / "preset.ini", "Addons=picture\n");
        // The folder stays empty and the preset names no techniques, so no effect alters the
        // add-on's picture before it is read back.
        fs::create_directories(data.path() / "Shaders");
    }

    void TearDown() override {
        // The add-ons were started with a reference to the runtime, so they go first, and the
        // runtime goes before the base class cleans up. The runtime is still null if Begin was
        // never reached.
        addons.reset();
        if (runtime) runtime->Shutdown();
        runtime.reset();
        GpuTest::TearDown();
    }

    void Begin(uint32_t width, uint32_t height) {
        Settings settings;
        settings.EffectSearchPaths = {data.path() / "Shaders"};
        settings.PresetPath = data.path() / "preset.ini";
        runtime = std::make_unique<fx::Runtime>();
        ASSERT_TRUE(runtime->Init(settings));
        runtime->LoadPreset(settings.PresetPath);
        // The runtime has its size and has finished loading before the add-ons start on it.
        Resize(width, height);
        addons = std::make_unique<Addons>();
        addons->dataFolder = data.path();
        addons->Init(*runtime, host);
        ASSERT_EQ(addons->Find("picture")->state, Addons::Running) << addons->Find("picture")->message;
    }

    void Resize(uint32_t width, uint32_t height) {
        runtime->Resize(width, height, width, height);
        // Loading proceeds only through updates, so the runtime is updated until it is done, for a
        // minute at most.
        UpdateWhile(*runtime, [this] { return runtime->IsLoading(); }, std::chrono::minutes(1));
    }

    // One overlay frame's share: the add-ons' path into a command buffer of the test's own.
    std::vector<uint8_t> Frame(const std::vector<uint32_t>& bgra, uint64_t serial) {
        WindowTarget target;
        target.commandBuffer = gVulkan.BeginOneShot();
        fx::InputPicture picture;
        // Only the pointer is handed over, so the vector must hold as many pixels as the last
        // Resize set: 8 for 4 by 2.
        picture.pixels = bgra.data();
        EXPECT_TRUE(addons->RunFrame(target, picture, serial));
        EXPECT_EQ(target.extraWaitSemaphore, VK_NULL_HANDLE);  // this driver shares no semaphore
        // RunFrame only records into the command buffer. The output holds this frame's picture
        // only after the submission, so reading it comes last.
        EXPECT_TRUE(gVulkan.SubmitOneShot(target.commandBuffer));
        return runtime->ReadOutput();
    }

    std::string Trace() const {
        return testing_support::ReadAll(data.path() / "Addons" / "picture" / "trace.txt");
    }

    TempFolder data;
    FakeHost host;
    std::unique_ptr<fx::Runtime> runtime;
    std::unique_ptr<Addons> addons;
};

std::vector<uint32_t> Pattern(uint32_t width, uint32_t height) {
    std::vector<uint32_t> bgra(size_t(width) * height);
    // Gives neighbouring pixels different colours, so a shifted row or swapped channels would
    // show. Pixel 0 is black and pixel 1 is 0xFF0A1B2C.
    for (size_t i = 0; i < bgra.size(); ++i) bgra[i] = 0xFF000000u | uint32_t(i * 0x0A1B2C % 0xFFFFFF);
    return bgra;
}

// The RGBA bytes the runtime reads back for the BGRA pixels, each colour inverted.
std::vector<uint8_t> Inverted(const std::vector<uint32_t>& bgra) {
    // Red sits in bits 16 to 23 of a BGRA pixel and blue in the lowest eight. So 0xFF0A1B2C
    // becomes 245, 228, 211, 255, with alpha left opaque.
    std::vector<uint8_t> rgba;
    for (uint32_t pixel : bgra) {
        rgba.push_back(static_cast<uint8_t>(255 - ((pixel >> 16) & 0xFF)));
        rgba.push_back(static_cast<uint8_t>(255 - ((pixel >> 8) & 0xFF)));
        rgba.push_back(static_cast<uint8_t>(255 - (pixel & 0xFF)));
        rgba.push_back(0xFF);
    }
    return rgba;
}

TEST_F(PictureExchangeTest, TheAddonsPictureReplacesTheCapturedOneBeforeTheEffects) {
    // Capturing starts before Begin so that lines logged while the add-ons start are included.
    testing::internal::CaptureStderr();
    Begin(4, 2);
    const std::vector<uint32_t> first = Pattern(4, 2);
    EXPECT_EQ(Frame(first, 1), Inverted(first));
    // Kept from the first size, to compare with after the resize and to find in the add-on's
    // trace.
    const uint64_t generation = addons->exchange->generation;

    // A new size makes every image again under a higher generation.
    Resize(6, 3);
    const std::vector<uint32_t> second = Pattern(6, 3);
    EXPECT_EQ(Frame(second, 2), Inverted(second));
    EXPECT_GT(addons->exchange->generation, generation);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("Add-ons: Vulkan "));

    const std::string trace = Trace();
    EXPECT_THAT(trace, HasSubstr("frame 1 generation " + std::to_string(generation) + "\n"));
    EXPECT_THAT(trace, HasSubstr("frame 2 generation "));
    // A validation message in the add-on's trace fails the test even when the pictures are right.
    EXPECT_EQ(trace.find("validation:"), std::string::npos) << trace;
    addons->StopAll();
}

}  // namespace
}  // namespace addons_test
