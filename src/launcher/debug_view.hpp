#pragma once

// The debug information over the game: a report of rows built each overlay frame from the
// program's statistics, the stored layout of the panel (position, text size, the rows' order and
// which are hidden), and the panel that draws and edits it. UI thread only.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class App;

namespace debug_view {

struct Sample {
    float Bar = 0;
    float Line = 0;
    int Level = 0;  // 0 normal, 1 warning, 2 bad
};

struct Chart {
    std::vector<Sample> Samples;
    float BarWidth = 1;  // design pixels per sample
    uint64_t Slots = 0;  // the newest samples shown; fixes the chart's width
    float MinScale = 1;
    bool HasLine = false;
};

struct Row {
    std::string Id;
    std::string Label;
    std::string Value;
    bool Warn = false;
    bool ShownByDefault = true;
    std::vector<std::pair<std::string, std::string>> Entries;
    std::optional<debug_view::Chart> Chart;
};

struct Report {
    std::vector<Row> Rows;
    std::string Lines;
    float X = 1;
    float Y = 0;
    int Size = 100;
    bool Interactive = false;
    std::string Title;
};

// Where the panel stores its layout and asks for copying and the frame file.
class Host {
public:
    virtual void MoveText(float x, float y) = 0;
    virtual void SetTextSize(int percent) = 0;
    virtual void SetLines(const std::string& lines) = 0;
    virtual void CopyText(const std::string& text) = 0;
    virtual void SaveFrameTimes() = 0;

protected:
    ~Host() = default;
};

// (row index, visible) in display order.
using Order = std::vector<std::pair<size_t, bool>>;

Order ParseLines(const Report& report);
std::string WriteLines(const Report& report, const Order& order);
std::string SetRowShown(const Report& report, const Order& order, size_t row, bool visible);
std::string ReportText(const Report& report);

// The statistics the report is built from, gathered from the App.
struct Statistics {
    bool valid = false;
    double shownRate = 0;
    double captureRate = 0;
    double newFrameRate = 0;
    double averageWork = 0;
    double largestWork = 0;
    double averageLatency = 0;
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;
    int effectResolution = 100;
    struct Technique {
        std::string label;
        bool enabled = false;
        float gpuMs = 0;
    };
    std::vector<Technique> techniques;
    std::string gpu;
    int frameRateLimit = 0;
    int refreshRate = 60;
    bool upscalerUsed = false;
    bool gpuFrame = false;
    bool hdrPicture = false;
    std::vector<std::pair<float, float>> rateSamples;  // (shown, captured) per second, oldest first
    std::vector<float> recentWork;                     // ms, oldest first
};
std::vector<Row> BuildRows(const Statistics& statistics);

// What the panel keeps between frames while it is moved, sized or reordered.
struct PanelState {
    bool moving = false;
    ImVec2 grab{0, 0};
    bool resizing = false;
    int liveSize = 100;
    int startSize = 100;
    float pressX = 0;
    float anchorX = 0;
    std::string draggedRow;
    float pressY = 0;
    float grabY = 0;
    bool reordering = false;
    std::vector<std::string> snapshot;
    float valueColumn = 0;
    size_t labelHash = 0;
};

// The panel: drawn over the game, and edited while the menu is open.
void DrawDebugView(const Report& report, Host& host, float scale, PanelState& panel);
// The stored text size as drawn: 70 to 250 percent.
int ClampedTextSize(int stored);

}  // namespace debug_view

namespace launcher {

// The report from the App and the panel over the game, when the debug information is on and a
// game is attached.
void DrawDebugInfo(App& app, float scale, debug_view::PanelState& panel);
debug_view::Statistics GatherStatistics(App& app);

}  // namespace launcher
