#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The last 14400 overlay frames with the GPU time of each technique, kept while the debug
// information shows and saved as CSV on request. Main thread only; recording allocates only
// on the first record and when a technique gets its column.
struct FrameTimingLog {
    static constexpr uint64_t Capacity = 14400;

    struct Entry {
        double time = 0;
        uint64_t frame = 0;
        float work = 0;
        float latency = -1;  // ms; -1 when none
    };
    std::vector<Entry> ring;
    std::vector<std::string> columns;  // technique ids, in the order they first ran
    std::vector<float> times;          // Capacity rows of one value per column; 0 for none
    uint64_t count = 0;
    uint64_t lastFrame = 0;

    // now and captureTime in seconds on one clock (captureTime 0 or less: unknown); work in ms.
    void Record(double now, uint64_t frame, double work, double captureTime);
    // For the newest recorded frame.
    void AddEffectTime(const std::string& id, float milliseconds);
    void Clear();
    // "time_s,frame,work_ms,latency_ms", a "gpu_ms <id>" column per technique, then one line per
    // kept frame, oldest first, times relative to it; numbers with a dot whatever the locale.
    std::string ToCsv() const;
};

// One CSV field: quoted, with quotes doubled, when it holds a comma, quote or line break.
std::string CsvQuote(const std::string& text);
