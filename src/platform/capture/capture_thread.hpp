#pragma once

// The thread of one running capture: it waits for the window to change, paced by the idle
// state, and runs the frame handler that copies, scales and publishes its picture.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/capture/capture_helper.hpp"
#include "platform/capture/capture_source.hpp"
#include "platform/capture/captured_frame.hpp"

namespace platform {

// What the start of the capture decided.
struct CaptureStart {
    PictureSize poolSize;
    uint32_t format = kFormatBgra8;
    DisplayHdr displayHdr;
};

class CaptureThread {
public:
    CaptureThread(std::unique_ptr<CaptureSource> source, const CaptureStart& start);
    ~CaptureThread();
    CaptureThread(const CaptureThread&) = delete;
    CaptureThread& operator=(const CaptureThread&) = delete;

    // Throws std::system_error when no thread can be started.
    void Start();
    // Waits for the thread to end, then lets go of the window; throws SystemError when that
    // fails (the thread has ended all the same).
    void Stop();
    // Lets the thread run out without waiting for it or touching the window: for the ending
    // after the display went away. The object must then outlive the thread: it is never freed.
    void Abandon();
    void SetIdle(bool idle);
    // While paused nothing is copied: the thread only notes that the window changed or closed,
    // and copies it at once when resumed. True when the state changed.
    bool SetPaused(bool paused);

private:
    using Clock = std::chrono::steady_clock;
    enum class FrameResult { Done, Again, Failed };

    // Between two pictures: fine while the overlay shows, coarse while it is hidden.
    Clock::duration MinimumInterval() const;
    void Run();
    FrameResult HandleFrame(Clock::time_point changedAt);
    void CheckDisplayHdr();
    bool CopyInto(const Slot& slot, PictureSize target);
    // How many output rows the first source rows make; the output's rows first up to end,
    // on the helper thread or this one.
    using RowsReady = std::function<uint32_t(uint32_t sourceRows)>;
    using RowWork = std::function<void(uint32_t first, uint32_t end, bool helper)>;
    // Copies the window's picture into the memory and works on the output's rows as it lands.
    bool CopyAndWork(const std::shared_ptr<SharedMemory>& memory, uint64_t rowPitch, uint32_t rows,
                     const RowsReady& ready, const RowWork& work, bool shared);

    std::unique_ptr<CaptureSource> source_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> idle_{false};
    std::atomic<bool> paused_{false};
    // Only the capture thread touches these once it runs.
    PictureSize poolSize_;
    uint32_t format_;
    DisplayHdr displayHdr_;
    Clock::time_point nextHdrCheck_;
    std::shared_ptr<SharedMemory> fullPicture_;  // the picture before scaling or tone-mapping
    std::vector<uint8_t> toneMapped_;
    CaptureHelper helper_;
};

}  // namespace platform
