#pragma once

// A window made up in memory for capture tests: the test sets its picture, size, display HDR
// state and fate, and each change wakes the capture as a real window's change would.

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/capture/capture_source.hpp"
#include "platform/capture/captured_frame.hpp"
#include "platform/system_error.hpp"
#include "support/test_pattern.hpp"

namespace capture_testing {

struct SyntheticWindowState {
    std::mutex mutex;
    std::condition_variable changed;
    platform::PictureSize size{64, 32};
    long fill = -1;          // 0xRRGGBB, or -1 for the test pattern
    float hdrLinear = 1.0f;  // every colour channel of an HDR picture
    platform::DisplayHdr display;
    int pendingChanges = 0;
    int sizeReads = 0;      // how often the capture asked for the size
    int waits = 0;          // how often the capture began to wait for the window
    int waitsAtChange = 0;  // the waits up to the one that last reported a change
    // The waits shorter than the capture's quiet wait of a second: a change waits for the rest
    // of the interval between frames.
    std::vector<std::chrono::microseconds> shortWaits;
    int changesWhileCopying = 0;  // copies that see the window change again while they run
    bool closed = false;
    bool woken = false;
    bool closeFails = false;
    bool closedBySession = false;
    std::string copyFailure;  // when set, copying throws a system error with this message
    std::vector<std::pair<platform::PictureSize, uint32_t>> recreated;

    // Changes the window under its lock and reports the change.
    template <class Edit>
    void Change(Edit&& change)
    {
        {
            std::lock_guard lock(mutex);
            change();
            ++pendingChanges;
        }
        changed.notify_all();
    }

    template <class Condition>
    bool WaitUntil(Condition&& condition)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), condition);
    }
};

class SyntheticWindow final : public platform::CaptureSource {
public:
    explicit SyntheticWindow(std::shared_ptr<SyntheticWindowState> state) : state_(std::move(state)) {}

    platform::SourceEvent Wait(std::chrono::microseconds timeout) override
    {
        std::unique_lock lock(state_->mutex);
        ++state_->waits;
        if (timeout < std::chrono::seconds(1)) state_->shortWaits.push_back(timeout);
        state_->changed.notify_all();
        state_->changed.wait_for(lock, timeout,
                                 [&] { return state_->pendingChanges > 0 || state_->closed || state_->woken; });
        if (state_->closed) return platform::SourceEvent::Closed;
        if (std::exchange(state_->woken, false)) return platform::SourceEvent::Woken;
        if (std::exchange(state_->pendingChanges, 0) > 0) {
            state_->waitsAtChange = state_->waits;
            return platform::SourceEvent::Changed;
        }
        return platform::SourceEvent::TimedOut;
    }

    void Wake() override
    {
        {
            std::lock_guard lock(state_->mutex);
            state_->woken = true;
        }
        state_->changed.notify_all();
    }

    platform::PictureSize ContentSize() override
    {
        std::lock_guard lock(state_->mutex);
        ++state_->sizeReads;
        state_->changed.notify_all();
        return state_->size;
    }

    void Recreate(platform::PictureSize size, uint32_t format) override
    {
        std::lock_guard lock(state_->mutex);
        picture_ = size;
        format_ = format;
        state_->recreated.emplace_back(size, format);
    }

    // Rows arrive in bands of a few, as from the X server.
    bool Copy(const std::shared_ptr<platform::SharedMemory>& memory, uint64_t rowPitch,
              const platform::RowsArrived& arrived) override
    {
        constexpr uint32_t kBandRows = 5;
        std::lock_guard lock(state_->mutex);
        if (!state_->copyFailure.empty()) throw platform::SystemError(5, state_->copyFailure);
        if (state_->changesWhileCopying > 0) {
            --state_->changesWhileCopying;
            ++state_->pendingChanges;
            state_->changed.notify_all();
        }
        for (uint32_t y = 0; y < picture_.height; ++y) {
            for (uint32_t x = 0; x < picture_.width; ++x) WritePixel(memory->Data() + y * rowPitch, x, y);
            if (arrived && ((y + 1) % kBandRows == 0 || y + 1 == picture_.height)) arrived(y + 1);
        }
        return true;
    }

    bool CopiesOpaque() override { return false; }

    platform::DisplayHdr ReadDisplayHdr() override
    {
        std::lock_guard lock(state_->mutex);
        return state_->display;
    }

    void Close() override
    {
        std::lock_guard lock(state_->mutex);
        state_->closedBySession = true;
        if (state_->closeFails) throw platform::SystemError(0x10, "The window would not let go");
    }

private:
    void WritePixel(uint8_t* row, uint32_t x, uint32_t y) const
    {
        if (format_ == platform::kFormatRgba16Float) {
            // Half floats of the HDR value; alpha 1.
            const uint16_t channel = HalfOf(state_->hdrLinear), one = 0x3c00;
            const uint16_t pixel[4] = {channel, channel, channel, one};
            std::memcpy(row + x * 8, pixel, sizeof pixel);
            return;
        }
        const uint32_t color = state_->fill >= 0
                                   ? static_cast<uint32_t>(state_->fill)
                                   : testing_support::TestPatternColor(static_cast<int>(x), static_cast<int>(y),
                                                                       static_cast<int>(picture_.width),
                                                                       static_cast<int>(picture_.height));
        // The byte above the colour is whatever the window left there, as on X.
        const uint8_t pixel[4] = {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                                  static_cast<uint8_t>(color >> 16), 0x5a};
        std::memcpy(row + x * 4, pixel, sizeof pixel);
    }

    // Exact for the few values the tests use (powers of two times small integers).
    static uint16_t HalfOf(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        const uint32_t exponent = ((bits >> 23) & 0xff) - 127 + 15;
        return static_cast<uint16_t>(exponent << 10 | (bits >> 13 & 0x3ff));
    }

    std::shared_ptr<SyntheticWindowState> state_;
    platform::PictureSize picture_;
    uint32_t format_ = platform::kFormatBgra8;
};

}  // namespace capture_testing
