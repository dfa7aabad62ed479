/*
 * Sums up frames in windows of at least one second and publishes rates, averages and the largest
 * work when a window closes. The published fields keep their values until the next window
 * completes.
 */
#include "app/frame_stats.hpp"

#include <algorithm>

namespace {

void StartWindow(FrameStats& stats, double time, uint64_t serial)
{
    stats.windowStart = time;
    stats.windowStartSerial = serial;
    stats.frames = 0;
    stats.newFrames = 0;
    stats.workSum = 0;
    stats.workMax = 0;
    stats.latencyCount = 0;
    stats.latencySum = 0;
}

}  // namespace

void FrameStats::Update(double time, uint64_t serial, double work, double captureTime)
{
    // A serial that went back would wrap the unsigned difference below, and a long pause would
    // dilute the rates, so both start over. The frame that opens a window marks its start and is
    // not counted.
    if (!started || serial < lastSerial || time - lastUpdate > 1.0) {
        StartWindow(*this, time, serial);
        started = true;
    } else {
        const bool fresh = serial != lastSerial;
        ++frames;
        if (fresh) ++newFrames;
        workSum += work;
        workMax = std::max(workMax, work);
        if (fresh && captureTime > 0) {
            ++latencyCount;
            latencySum += std::max(0.0, time - captureTime) * 1000.0;
        }
    }
    lastUpdate = time;
    lastSerial = serial;
    recentWork[updates % recentWork.size()] = static_cast<float>(work);
    ++updates;

    const double elapsed = time - windowStart;
    if (elapsed < 1.0) return;
    valid = true;
    // Serials skipped between rendered frames count too, so this can exceed renderRate.
    captureRate = static_cast<double>(serial - windowStartSerial) / elapsed;
    renderRate = frames / elapsed;
    newFrameRate = newFrames / elapsed;
    averageWork = frames > 0 ? workSum / frames : 0;
    largestWork = workMax;
    averageLatency = latencyCount > 0 ? latencySum / latencyCount : 0;
    samples[samplesWritten % samples.size()] = {static_cast<float>(captureRate), static_cast<float>(renderRate)};
    ++samplesWritten;
    StartWindow(*this, time, serial);
}
