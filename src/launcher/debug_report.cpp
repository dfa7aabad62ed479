/*
 * Turns a snapshot of statistics into rows of text and small charts, and converts the panel's row
 * order to and from one line of stored text. BuildRows joins the fixed row table with the numbers.
 * ParseLines yields an Order of indices into Report::Rows, which WriteLines and SetRowShown turn
 * back into text and ReportText walks for a plain copy. An Order therefore only fits the row list
 * it was parsed from.
 */
#include "launcher/debug_view.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace debug_view {

namespace {

constexpr size_t RateSlots = 60;
constexpr size_t WorkSlots = 90;

// An entry's position matters as much as its id: RowValue switches on the index, so inserting or
// moving a row means renumbering the cases there. A captureOnly row shows "-" while the statistics
// are not valid.
struct RowSpec {
    const char* id;
    const char* label;
    bool shownByDefault;
    bool captureOnly;
};

// The rows in their built-in order.
constexpr RowSpec RowSpecs[] = {
    {"shown", "Shown", true, true},
    {"captured", "Captured", true, true},
    {"frame_time", "Frame time", true, true},
    {"latency", "Latency", true, true},
    {"skipped", "Skipped", true, true},
    {"picture", "Picture", true, false},
    {"effects", "Effects", true, false},
    {"gpu_time", "GPU time", true, false},
    {"effect_times", "Effect times", false, false},
    {"gpu", "GPU", true, false},
    {"frame_limit", "Frame limit", false, false},
    {"display", "Display", false, false},
    {"upscaling", "Upscaling", false, false},
    {"capture", "Capture", false, false},
    {"frame_rates", "Frame rates", false, false},
    {"frame_times", "Frame times", false, false},
};

// Value texts fit 64 bytes.
__attribute__((format(printf, 1, 2))) std::string Print(const char* format, ...)
{
    // vsnprintf writes at most 63 characters and the terminator, so a longer text is cut short.
    char text[64];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

std::string RowValue(const Statistics& stats, size_t row, bool& warn)
{
    switch (row) {
    case 0: return Print("%.0f fps", stats.shownRate);
    case 1: return Print("%.0f fps", stats.captureRate);
    case 2: return Print("%.1f ms, %.1f at most", stats.averageWork, stats.largestWork);
    case 3: return stats.averageLatency > 0 ? Print("%.1f ms", stats.averageLatency) : "-";
    case 4: {
        // With 60 captured and 45 new frames per second, (60 - 45) / 60 gives 25%, which warns
        // because it is at least 10. The clamp turns the negative share from more new frames than
        // captured ones into 0, and a zero capture rate skips the division.
        const double skipped =
            stats.captureRate > 0
                ? std::clamp((stats.captureRate - stats.newFrameRate) / stats.captureRate * 100, 0.0, 100.0)
                : 0.0;
        warn = stats.valid && skipped >= 10;
        return Print("%.0f%% of frames", skipped);
    }
    case 5:
        return stats.effectResolution != 100
                   ? Print("%u x %u at %d%%", stats.pictureWidth, stats.pictureHeight, stats.effectResolution)
                   : Print("%u x %u", stats.pictureWidth, stats.pictureHeight);
    case 6: {
        int on = 0;
        for (const Statistics::Technique& technique : stats.techniques) on += technique.enabled ? 1 : 0;
        return Print("%d on", on);
    }
    case 7: {
        double sum = 0;
        // Negative times count as zero, and a sum of zero shows "-" instead of 0.00 ms.
        for (const Statistics::Technique& technique : stats.techniques) sum += std::max(0.0f, technique.gpuMs);
        return stats.techniques.empty() || sum == 0 ? "-" : Print("%.2f ms", sum);
    }
    case 9: return stats.gpu;
    case 10: return stats.frameRateLimit > 0 ? Print("%d fps", stats.frameRateLimit) : "Off";
    case 11: return Print("%d Hz", stats.refreshRate);
    case 12: return stats.effectResolution == 100 ? "Off" : stats.upscalerUsed ? "FSR 1" : "Bilinear";
    case 13:
        if (stats.hdrPicture) return "On the graphics card, in HDR";
        return stats.gpuFrame ? "On the graphics card" : "Through memory";
    default: return "-";
    }
}

Chart RateChart(const Statistics& stats)
{
    Chart chart{{}, 3, RateSlots, 30, true};
    const size_t first = stats.rateSamples.size() > RateSlots ? stats.rateSamples.size() - RateSlots : 0;
    for (size_t i = first; i < stats.rateSamples.size(); ++i) {
        const auto [shown, captured] = stats.rateSamples[i];
        // 58 shown of 60 captured is 0.97, level 0; 40 of 60 is 0.67, level 1; 30 of 60 is 0.5,
        // level 2. With nothing captured the ratio is 1, so the sample stays normal.
        const float ratio = captured > 0 ? shown / captured : 1.0f;
        chart.Samples.push_back({shown, captured, ratio >= 0.95f ? 0 : ratio >= 0.6f ? 1 : 2});
    }
    return chart;
}

Chart WorkChart(const Statistics& stats)
{
    Chart chart{{}, 2, WorkSlots, 4, false};
    // The time available per captured frame: at 60 fps it is 16.7 ms, so 20 ms of work gets level
    // 2. An interval of 0 means unknown and marks nothing.
    const double interval = stats.valid && stats.captureRate > 0 ? 1000.0 / stats.captureRate : 0;
    for (float work : stats.recentWork) chart.Samples.push_back({work, 0, interval > 0 && work > interval ? 2 : 0});
    return chart;
}

}  // namespace

std::vector<Row> BuildRows(const Statistics& stats)
{
    std::vector<Row> rows;
    for (size_t i = 0; i < std::size(RowSpecs); ++i) {
        const RowSpec& spec = RowSpecs[i];
        Row row;
        row.Id = spec.id;
        row.Label = spec.label;
        row.ShownByDefault = spec.shownByDefault;
        row.Value = spec.captureOnly && !stats.valid ? "-" : RowValue(stats, i, row.Warn);
        // The entries take the place of this row's "-" in ReportText; techniques without a
        // measured time are left out.
        if (row.Id == "effect_times") {
            for (const Statistics::Technique& technique : stats.techniques)
                if (technique.gpuMs > 0) row.Entries.emplace_back(technique.label, Print("%.2f ms", technique.gpuMs));
        }
        if (row.Id == "frame_rates") row.Chart = RateChart(stats);
        if (row.Id == "frame_times") row.Chart = WorkChart(stats);
        rows.push_back(std::move(row));
    }
    return rows;
}

// For "gpu,-shown" the order starts with gpu visible and shown hidden, then the remaining rows
// follow in built-in order with their defaults. Rows added to the table later thus appear after a
// stored layout. Ids that match no row are dropped.
Order ParseLines(const Report& report)
{
    Order order;
    std::vector<bool> taken(report.Rows.size(), false);
    size_t start = 0;
    const std::string& lines = report.Lines;
    while (start <= lines.size() && !lines.empty()) {
        size_t end = lines.find(',', start);
        if (end == std::string::npos) end = lines.size();
        std::string token = lines.substr(start, end - start);
        const bool hidden = !token.empty() && token[0] == '-';
        if (hidden) token.erase(0, 1);
        for (size_t i = 0; i < report.Rows.size(); ++i) {
            // A row is taken once, so the first mention of a repeated id decides its place and
            // visibility.
            if (taken[i] || report.Rows[i].Id != token) continue;
            taken[i] = true;
            order.emplace_back(i, !hidden);
            break;
        }
        start = end + 1;
    }
    for (size_t i = 0; i < report.Rows.size(); ++i)
        if (!taken[i]) order.emplace_back(i, report.Rows[i].ShownByDefault);
    return order;
}

std::string WriteLines(const Report& report, const Order& order)
{
    std::string text;
    for (const auto& [row, visible] : order) {
        // Skips an index beyond this report's rows, before the comma is added.
        if (row >= report.Rows.size()) continue;
        if (!text.empty()) text += ",";
        if (!visible) text += "-";
        text += report.Rows[row].Id;
    }
    return text;
}

// Writes every row of the order out, so defaults no longer apply to those rows once the result is
// stored.
std::string SetRowShown(const Report& report, const Order& order, size_t row, bool visible)
{
    Order changed = order;
    for (auto& entry : changed)
        if (entry.first == row) entry.second = visible;
    return WriteLines(report, changed);
}

std::string ReportText(const Report& report)
{
    std::string text;
    if (!report.Title.empty()) text += report.Title + "\n";
    // Follows the stored order but includes hidden rows; charts have no text form and are passed
    // over.
    for (const auto& [index, visible] : ParseLines(report)) {
        const Row& row = report.Rows[index];
        if (row.Chart) continue;
        if (row.Entries.empty()) text += row.Label + ": " + row.Value + "\n";
        for (const auto& [name, value] : row.Entries) text += name + ": " + value + "\n";
    }
    return text;
}

int ClampedTextSize(int stored)
{
    return std::clamp(stored, 70, 250);
}

}  // namespace debug_view
