#pragma once

#include <array>
#include <cstdint>

// Per-second statistics of the overlay frames, for the debug view.
struct FrameStats {
    bool valid = false;  // a one-second window has completed at least once
    double captureRate = 0;
    double renderRate = 0;
    double newFrameRate = 0;    // rendered frames that showed a new captured picture
    double averageWork = 0;     // ms
    double largestWork = 0;     // ms
    double averageLatency = 0;  // ms from capture to the end of rendering
    bool started = false;
    double windowStart = 0;
    double lastUpdate = 0;
    uint64_t windowStartSerial = 0;
    uint64_t lastSerial = 0;
    int32_t frames = 0;
    int32_t newFrames = 0;
    double workSum = 0;
    double workMax = 0;
    int32_t latencyCount = 0;
    double latencySum = 0;
    struct Sample {
        float captureRate = 0;
        float renderRate = 0;
    };
    std::array<Sample, 60> samples{};
    uint64_t samplesWritten = 0;
    std::array<float, 120> recentWork{};
    uint64_t updates = 0;

    // Once per rendered frame: the time (s), the frame's serial, its work (ms) and its capture
    // time (s, 0 when unknown).
    void Update(double time, uint64_t serial, double work, double captureTime);
};
