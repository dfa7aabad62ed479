/*
 * Keeps frame timings in a ring of Capacity rows, beside a flat table that holds one row of effect
 * times per slot. Record opens a row and AddEffectTime fills the newest one, so a frame must be
 * recorded before its effect times arrive. The count keeps growing past Capacity; its remainder
 * gives the slot.
 */
#include "app/frame_timing_log.hpp"

#include <algorithm>

#include "core/number_text.hpp"

void FrameTimingLog::Record(double now, uint64_t frame, double work, double captureTime)
{
    if (ring.empty()) ring.assign(Capacity, Entry{});
    float latency = -1;
    // Only a frame number that differs from the previous record gets a latency. The first record
    // gets none, as there is nothing to compare it with.
    if (count > 0 && frame != lastFrame && captureTime > 0)
        latency = static_cast<float>(std::max(0.0, now - captureTime) * 1000.0);
    lastFrame = frame;
    const uint64_t slot = count % Capacity;
    ++count;
    ring[slot] = {now, frame, static_cast<float>(work), latency};
    // The slot may still hold the effect times of the frame it held 14400 records ago.
    if (!columns.empty())
        std::fill_n(times.begin() + static_cast<ptrdiff_t>(slot * columns.size()), columns.size(), 0.0f);
}

void FrameTimingLog::AddEffectTime(const std::string& id, float milliseconds)
{
    if (count == 0) return;
    size_t column = std::find(columns.begin(), columns.end(), id) - columns.begin();
    if (column == columns.size()) {
        const size_t old = columns.size();
        std::vector<float> wider(Capacity * (old + 1), 0.0f);
        // One more column shifts where every row starts, so the rows are copied one by one; frames
        // recorded earlier read 0 in the new column.
        for (uint64_t row = 0; row < Capacity && old > 0; ++row)
            std::copy_n(times.begin() + static_cast<ptrdiff_t>(row * old), old,
                        wider.begin() + static_cast<ptrdiff_t>(row * (old + 1)));
        times = std::move(wider);
        columns.push_back(id);
    }
    times[((count - 1) % Capacity) * columns.size() + column] = milliseconds;
}

void FrameTimingLog::Clear()
{
    ring = {};
    columns = {};
    times = {};
    count = 0;
    lastFrame = 0;
}

std::string FrameTimingLog::ToCsv() const
{
    std::string text = "time_s,frame,work_ms,latency_ms";
    for (const std::string& column : columns) text += "," + CsvQuote("gpu_ms " + column);
    text += "\n";
    const uint64_t rows = std::min(count, Capacity);
    // After 14405 records the oldest kept row is in slot 5; until the ring is full it is slot 0.
    const uint64_t oldest = (count - rows) % Capacity;
    text.reserve(text.size() + rows * (columns.size() + 4) * 8);
    for (uint64_t row = 0; row < rows; ++row) {
        const uint64_t slot = (oldest + row) % Capacity;
        const Entry& entry = ring[slot];
        text += FixedText(entry.time - ring[oldest].time, 4) + ",";
        text += std::to_string(entry.frame) + ",";
        text += FixedText(entry.work, 3) + ",";
        if (entry.latency >= 0) text += FixedText(entry.latency, 3);
        for (size_t column = 0; column < columns.size(); ++column) {
            text += ",";
            const float value = times[slot * columns.size() + column];
            // A time of 0 leaves the field empty, so an effect that did not run differs from a
            // fast one.
            if (value > 0) text += FixedText(value, 3);
        }
        text += "\n";
    }
    return text;
}

std::string CsvQuote(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}
