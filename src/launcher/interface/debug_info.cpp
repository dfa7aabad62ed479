/*
 * Fills the debug panel from the App and writes the panel's changes back. DrawDebugInfo gathers
 * the statistics, has them turned into rows, adds the saved layout from the settings and passes
 * the report with a DebugHost to the debug view. What the host stores in the settings is what the
 * next call reads, so no second copy of the layout is kept here.
 */
#include "app/app.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "core/version.hpp"
#include "launcher/debug_view.hpp"

#include <imgui.h>

namespace launcher {

namespace {

// The panel's layout in the settings, saved at once; copying and the frame file through the App.
class DebugHost final : public debug_view::Host {
public:
    explicit DebugHost(App& app) : app_(app) {}

    void MoveText(float x, float y) override
    {
        app_.settings.DebugInfoX = x;
        app_.settings.DebugInfoY = y;
        SaveSettings(app_.settings, app_.folders.settings);
    }
    void SetTextSize(int percent) override
    {
        app_.settings.DebugInfoSize = percent;
        SaveSettings(app_.settings, app_.folders.settings);
    }
    void SetLines(const std::string& lines) override
    {
        app_.settings.DebugInfoLines = lines;
        SaveSettings(app_.settings, app_.folders.settings);
    }
    void CopyText(const std::string& text) override
    {
        ImGui::SetClipboardText(text.c_str());
        app_.ShowToast("Debug info copied", 3.0, "");
    }
    void SaveFrameTimes() override { app_.SaveFrameTimings(); }

private:
    App& app_;
};

}  // namespace

debug_view::Statistics GatherStatistics(App& app)
{
    debug_view::Statistics stats;
    const FrameStats& frames = app.frameStats;
    stats.valid = frames.valid;
    stats.shownRate = frames.renderRate;
    stats.captureRate = frames.captureRate;
    stats.newFrameRate = frames.newFrameRate;
    stats.averageWork = frames.averageWork;
    stats.largestWork = frames.largestWork;
    stats.averageLatency = frames.averageLatency;
    stats.pictureWidth = app.runtime.image_width;
    stats.pictureHeight = app.runtime.image_height;
    stats.effectResolution = app.effectResolution;
    // Disabled techniques are listed too, with their flag; one without a label appears under its
    // name.
    for (const fx::Technique& technique : app.runtime.techniques)
        stats.techniques.push_back(
            {technique.label.empty() ? technique.name : technique.label, technique.enabled, technique.gpu_ms});
    stats.gpu = gVulkan.properties.deviceName;
    const App::PacingInfo pacing = app.GetPacingInfo();
    stats.frameRateLimit = pacing.frameRateLimit;
    stats.refreshRate = pacing.refreshRate;
    stats.upscalerUsed = pacing.upscalerUsed;
    stats.gpuFrame = pacing.gpuFrame;
    stats.hdrPicture = pacing.hdrPicture;
    // The samples form a ring, and samplesWritten keeps counting past its size. With 4 places and
    // 6 written, i from 0 to 3 reads places 2, 3, 0, 1, the oldest first. With nothing written the
    // loop is skipped.
    const size_t rates = std::min<uint64_t>(frames.samplesWritten, frames.samples.size());
    for (size_t i = 0; i < rates; ++i) {
        const FrameStats::Sample& sample = frames.samples[(frames.samplesWritten - rates + i) % frames.samples.size()];
        stats.rateSamples.emplace_back(sample.renderRate, sample.captureRate);
    }
    // The same reading of a ring, with updates as its running count; the newest value, at updates
    // - 1, comes last.
    const size_t works = std::min<uint64_t>(frames.updates, frames.recentWork.size());
    for (size_t i = 0; i < works; ++i)
        stats.recentWork.push_back(frames.recentWork[(frames.updates - works + i) % frames.recentWork.size()]);
    return stats;
}

void DrawDebugInfo(App& app, float scale, debug_view::PanelState& panel)
{
    // Tested first, so that a hidden panel costs no gathering.
    if (!app.settings.DebugInfo || !app.attachedWindow) return;
    debug_view::Report report;
    report.Rows = debug_view::BuildRows(GatherStatistics(app));
    report.Lines = app.settings.DebugInfoLines;
    report.X = app.settings.DebugInfoX;
    report.Y = app.settings.DebugInfoY;
    report.Size = app.settings.DebugInfoSize;
    report.Interactive = app.menuOpen;
    report.Title = std::string("Corvanta ") + CorvantaVersion;
    // Lives only for this call, so the view must not keep a reference to it.
    DebugHost host(app);
    debug_view::DrawDebugView(report, host, scale, panel);
}

}  // namespace launcher
