// bench-links: corvanta_app
// The application's main loop at 1920x1080 on a private Xvfb: a stand-in game window that
// changes its picture about 60 times a second, the App attached to it with a three-effect
// preset, and per overlay frame the split into capture, upload (empty when the first pass
// samples the captured picture where it lies), effects, upscale or blit (empty when the last
// pass drew straight into the overlay's image), interface and present (GPU steps from
// timestamps written between them), the frame's whole work and the time from capture to the
// finished present, and the frame's own work (recording, upload, upscale or blit) set against a
// bare XShmGetImage of the same window, measured in the same run before the App starts. The
// same preset is then applied by `corvanta --render` to a 1920x1080 picture, so that the loop
// can be set against the bare effect render.
//
// Usage: bench_app_loop [frames]   (default 300)

#include <stb/stb_image_write.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/app.hpp"
#include "painting_game.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/log.hpp"
#include "core/temp_folder.hpp"
#include "platform/crash_handler.hpp"
#include "support/bare_window_copy.hpp"
#include "support/test_files.hpp"
#include "support/test_window.hpp"
#include "support/xvfb_display.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int Width = 1920;
constexpr int Height = 1080;

const char* const Preset =
    "Techniques=Warmth@Warmth.fx,Softness@Softness.fx,Invert@Invert.fx\n"
    "TechniqueSorting=Warmth@Warmth.fx,Softness@Softness.fx,Invert@Invert.fx\n";

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct FrameTimes {
    double capture = 0;                         // from the picture's capture to the start of the frame's recording
    double recording = 0;                       // CPU: recording the frame, with the copy of the captured pixels
    double upload = 0, effects = 0, scale = 0;  // GPU
    double interface = 0;
    double present = 0;  // what else the frame took: submitting, presenting, waiting
    double work = 0;     // start of recording to the finished present
    double latency = 0;  // capture to the finished present
};

// Times each frame: GPU timestamps between the steps, then a wait for the frame's fence.
class LoopProbe : public FrameProbe {
public:
    LoopProbe(App& app, int frames) : app_(app), frames_(frames)
    {
        VkQueryPoolCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
        info.queryType = VK_QUERY_TYPE_TIMESTAMP;
        info.queryCount = 4;
        vkCreateQueryPool(gVulkan.device, &info, nullptr, &pool_);
        tick_ = gVulkan.properties.limits.timestampPeriod / 1e6;
    }
    ~LoopProbe() override { vkDestroyQueryPool(gVulkan.device, pool_, nullptr); }

    void Mark(VkCommandBuffer commands, Step step) override
    {
        if (step == Begun) {
            start_ = Seconds();
            vkCmdResetQueryPool(commands, pool_, 0, 4);
        }
        vkCmdWriteTimestamp(commands, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, pool_, static_cast<uint32_t>(step));
        if (step == Scaled) recorded_ = Seconds();
    }

    void FrameDone(const platform::CapturedFrame& frame) override
    {
        vkWaitForFences(gVulkan.device, 1, &app_.overlay.target.fence, VK_TRUE, UINT64_MAX);
        const double presented = Seconds();
        uint64_t stamps[4] = {};
        if (vkGetQueryPoolResults(gVulkan.device, pool_, 0, 4, sizeof stamps, stamps, sizeof(uint64_t),
                                  VK_QUERY_RESULT_64_BIT) != VK_SUCCESS)
            return;
        FrameTimes times;
        // The capture's clock is the loop's (GLFW's); the App records times on it.
        const double captured = frame.time - glfwGetTime() + presented;
        times.capture = (start_ - captured) * 1000.0;
        times.upload = (stamps[1] - stamps[0]) * tick_;
        times.effects = (stamps[2] - stamps[1]) * tick_;
        times.scale = (stamps[3] - stamps[2]) * tick_;
        times.recording = (recorded_ - start_) * 1000.0;
        times.work = (presented - start_) * 1000.0;
        times.present = std::max(0.0, times.work - times.recording - times.upload - times.effects - times.scale);
        times.latency = (presented - captured) * 1000.0;
        if (++seen_ > Warmup) measured.push_back(times);
        if (static_cast<int>(measured.size()) >= frames_) glfwSetWindowShouldClose(app_.launcher.window, GLFW_TRUE);
    }

    std::vector<FrameTimes> measured;

private:
    static constexpr int Warmup = 30;
    App& app_;
    int frames_;
    VkQueryPool pool_ = VK_NULL_HANDLE;
    double tick_ = 0;  // ms per timestamp tick
    double start_ = 0;
    double recorded_ = 0;
    int seen_ = 0;
};

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Field>
double MedianOf(const std::vector<FrameTimes>& frames, Field field)
{
    std::vector<double> values;
    for (const FrameTimes& frame : frames) values.push_back(frame.*field);
    return Median(values);
}

// Median ms of XShmGetImage of the window right after each of its changes, as the capture
// copies it; 0 when the window stops painting.
double BareCopyMedian(testing_support::TestWindow& game)
{
    testing_support::BareWindowCopy bare(game.WindowId(), Width, Height);
    std::vector<double> copies;
    for (int i = 0; i < 100; ++i) {
        if (testing_support::PaintAndWait(game, i % 2 ? "pattern" : "fill 336699") == 0) return 0;
        copies.push_back(bare.CopyMs());
    }
    return Median(copies);
}

// Lays out the data folder: the three effects, the preset and the settings that name them.
void WriteDataFolder(const fs::path& data)
{
    using testing_support::WriteFile;
    const fs::path shaders = data / "lumivane-shaders" / "Shaders";
    fs::create_directories(shaders);
    fs::copy_file(fs::path(CORVANTA_SOURCE_DIR) / "examples/Shaders/Warmth.fx", shaders / "Warmth.fx",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(CORVANTA_SOURCE_DIR) / "bench/data/Softness.fx", shaders / "Softness.fx",
                  fs::copy_options::overwrite_existing);
    WriteFile(shaders / "Invert.fx", testing_support::FullscreenVS + testing_support::InvertEffect);
    WriteFile(data / "presets" / "Loop.ini", Preset);
    WriteFile(data / "Corvanta.ini",
              "[GENERAL]\r\nPresetPath=presets/Loop.ini\r\nCheckForUpdates=0\r\n[HOST]\r\nDiscordPresence=0\r\n");
    WriteFile(data / "games.ini",
              "[Games]\r\nCount=1\r\n\r\n[Game0]\r\nExecutable=corvanta_test_window\r\nName=Bench\r\nEnabled=1\r\n");
}

// Wall time of `corvanta --render` of the preset on a 1920x1080 picture, in ms; 0 on failure.
double RenderModeMilliseconds(const fs::path& data)
{
    const fs::path program = data / "corvanta";
    fs::copy_file(CORVANTA_BINARY_DIR "/corvanta", program, fs::copy_options::overwrite_existing);
    std::vector<uint8_t> picture(static_cast<size_t>(Width) * Height * 3);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 / 3);
    const fs::path input = data / "input.png";
    stbi_write_png(input.c_str(), Width, Height, 3, picture.data(), Width * 3);
    const std::string command = "'" + program.string() + "' --render '" + input.string() + "' '" +
                                (data / "presets" / "Loop.ini").string() + "' '" + (data / "output.png").string() +
                                "' > /dev/null 2>&1";
    const double start = Seconds();
    const int status = std::system(command.c_str());
    const double elapsed = (Seconds() - start) * 1000.0;
    return status == 0 ? elapsed : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    XvfbDisplay xvfb;
    std::string error;
    if (!xvfb.Start(error, "1920x1200x24")) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    testing_support::TestWindow game;
    if (!game.Start("Loop Bench", Width, Height)) {
        std::fputs("The stand-in game window did not start.\n", stderr);
        return 1;
    }
    const double bareCopy = BareCopyMedian(game);
    const TempFolder root;
    const fs::path data = root.path();
    WriteDataFolder(data);

    std::optional<bench::PaintingGame> painting(std::in_place, game);

    // The App's update check and beacon go to a closed local port, not to the internet.
    setenv("CORVANTA_ONLINE_SERVER", "http://127.0.0.1:1", 1);
    glfwInit();
    std::vector<FrameTimes> measured;
    {
        AppFolders folders;
        folders.dataFolder = data;
        folders.settings = {data, data};
        folders.presetsRoot = data / "presets";
        folders.screenshots = data / "Screenshots";
        App app(SystemDesktop(), folders);
        if (!app.Init(error)) {
            std::fprintf(stderr, "The App did not start: %s\n", error.c_str());
        } else {
            LoopProbe probe(app, frames);
            app.probe = &probe;
            app.Run();
            app.probe = nullptr;
            measured = probe.measured;
        }
        app.Shutdown();
    }
    glfwTerminate();
    painting.reset();
    if (measured.empty()) return 1;

    std::printf("Main loop at %dx%d, three effects, %zu frames (medians, ms):\n", Width, Height, measured.size());
    std::printf(
        "  capture %.2f  recording %.2f  upload %.2f  effects %.2f  upscale/blit %.2f  interface %.2f  "
        "present %.2f\n",
        MedianOf(measured, &FrameTimes::capture), MedianOf(measured, &FrameTimes::recording),
        MedianOf(measured, &FrameTimes::upload), MedianOf(measured, &FrameTimes::effects),
        MedianOf(measured, &FrameTimes::scale), MedianOf(measured, &FrameTimes::interface),
        MedianOf(measured, &FrameTimes::present));
    const double effects = MedianOf(measured, &FrameTimes::effects);
    const double work = MedianOf(measured, &FrameTimes::work);
    std::printf("  frame work %.2f (%.0f%% over the effects)  capture-to-present latency %.2f\n", work,
                effects > 0 ? (work - effects) / effects * 100.0 : 0.0, MedianOf(measured, &FrameTimes::latency));
    const double own = MedianOf(measured, &FrameTimes::recording) + MedianOf(measured, &FrameTimes::upload) +
                       MedianOf(measured, &FrameTimes::scale);
    const double ratio = bareCopy > 0 ? own / bareCopy : 0.0;
    std::printf(
        "  own work (recording + upload + upscale/blit) %.2f = %.2fx a bare XShmGetImage of the window "
        "(%.2f ms; goal at most 2x: %s)\n",
        own, ratio, bareCopy, ratio > 0 && ratio <= 2.0 ? "met" : "missed");
    const double render = RenderModeMilliseconds(data);
    std::printf("--render of the same preset at %dx%d: %.0f ms for the whole run (start, compile, 3 frames)\n", Width,
                Height, render);
    return 0;
}
