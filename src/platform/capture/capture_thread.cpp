#include "platform/capture/capture_thread.hpp"

#include <algorithm>
#include <atomic>

#include "platform/brief_spin.hpp"
#include "platform/capture/capture_state.hpp"
#include "platform/crash_handler.hpp"
#include "platform/platform_log.hpp"
#include "platform/system_error.hpp"
#include "platform/capture/tone_map.hpp"

namespace platform {

namespace {

constexpr auto kShownInterval = std::chrono::milliseconds(1);
constexpr auto kIdleInterval = std::chrono::milliseconds(200);
constexpr auto kHdrCheckInterval = std::chrono::seconds(1);
// With no change pending the thread waits for the window in long steps.
constexpr std::chrono::microseconds kQuietWait = std::chrono::seconds(1);

// To the microsecond: a change that comes a moment after a frame waits for the rest of the
// interval, not for a whole millisecond more.
std::chrono::microseconds TimeUntil(std::chrono::steady_clock::time_point when)
{
    const auto left = std::chrono::ceil<std::chrono::microseconds>(when - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::microseconds(0));
}

}  // namespace

CaptureThread::CaptureThread(std::unique_ptr<CaptureSource> source, const CaptureStart& start)
    : source_(std::move(source)),
      poolSize_(start.poolSize),
      format_(start.format),
      displayHdr_(start.displayHdr),
      nextHdrCheck_(Clock::now() + kHdrCheckInterval)
{
}

CaptureThread::~CaptureThread()
{
    stopping_ = true;
    if (!thread_.joinable()) return;
    source_->Wake();
    thread_.join();
}

void CaptureThread::Start()
{
    thread_ = std::thread([this] { Run(); });
}

void CaptureThread::Stop()
{
    stopping_ = true;
    if (thread_.joinable()) {
        source_->Wake();
        thread_.join();
    }
    source_->Close();
}

void CaptureThread::Abandon()
{
    stopping_ = true;
    if (thread_.joinable()) thread_.detach();
}

void CaptureThread::SetIdle(bool idle)
{
    if (idle_.exchange(idle) != idle) source_->Wake();
}

bool CaptureThread::SetPaused(bool paused)
{
    if (paused_.exchange(paused) == paused) return false;
    source_->Wake();
    return true;
}

CaptureThread::Clock::duration CaptureThread::MinimumInterval() const
{
    return idle_ ? Clock::duration(kIdleInterval) : Clock::duration(kShownInterval);
}

void CaptureThread::Run()
{
    ThreadSignalStack signalStack;
    bool pending = true;  // the window's picture as it is now comes first
    Clock::time_point changedAt = Clock::now();
    Clock::time_point lastFrame{};
    while (!stopping_) {
        const bool copying = pending && !paused_;
        const SourceEvent event = source_->Wait(copying ? TimeUntil(lastFrame + MinimumInterval()) : kQuietWait);
        if (event == SourceEvent::Closed) {
            CaptureFailed("The window closed.");
            return;
        }
        if (event == SourceEvent::Changed && !pending) {
            pending = true;
            changedAt = Clock::now();
        }
        // The idle and paused states may have changed during the wait.
        if (stopping_ || paused_ || !pending || Clock::now() < lastFrame + MinimumInterval()) continue;
        lastFrame = Clock::now();
        pending = false;
        const FrameResult result = HandleFrame(changedAt);
        if (result == FrameResult::Failed) return;
        if (result == FrameResult::Again) {
            pending = true;
            changedAt = Clock::now();
        }
    }
}

CaptureThread::FrameResult CaptureThread::HandleFrame(Clock::time_point changedAt)
{
    CaptureState& state = TheCaptureState();
    std::lock_guard captureLock(state.captureLock);
    try {
        {
            std::lock_guard latestLock(state.latestLock);
            ++state.frameCounter;
        }
        if (!state.capturing) return FrameResult::Done;
        const double age = std::chrono::duration<double>(Clock::now() - changedAt).count();
        const double time = MainLoopClock() - std::max(age, 0.0);
        CheckDisplayHdr();

        const PictureSize size = source_->ContentSize();
        if (size.width == 0 || size.height == 0) return FrameResult::Done;
        if (size != poolSize_) {
            // This picture may still have the old size; the next one has the new.
            poolSize_ = size;
            source_->Recreate(size, format_);
            return FrameResult::Again;
        }

        const PictureSize target = CaptureTargetSize(state.capturePercent, size);
        // Pictures only travel through memory here, which always tone-maps HDR.
        const bool staysHdr = PictureStaysHdr(format_, false, false, state.hdrOutput);
        std::shared_ptr<Slot> slot;
        {
            std::lock_guard latestLock(state.latestLock);
            slot = state.pool.AcquireSlot(target.width, target.height, staysHdr ? kFormatRgba16Float : kFormatBgra8);
        }
        if (!slot || !CopyInto(*slot, target)) return FrameResult::Done;

        CapturedFrame frame;
        frame.width = target.width;
        frame.height = target.height;
        frame.hdr = staysHdr;
        frame.sdrWhite = SdrWhiteScale(displayHdr_);
        frame.time = time;
        frame.mapped = slot->Pixels();
        frame.rowPitch = slot->rowPitch;
        frame.slot = std::move(slot);
        bool published = false;
        {
            std::lock_guard latestLock(state.latestLock);
            if (state.capturing) {
                frame.serial = state.frameCounter;
                state.latest = std::move(frame);
                published = true;
            }
        }
        if (published) WakeMainLoop();
        return FrameResult::Done;
    } catch (const SystemError& error) {
        CaptureFailed(HresultText(error));
    } catch (const std::exception& error) {
        CaptureFailed(error.what());
    }
    return FrameResult::Failed;
}

void CaptureThread::CheckDisplayHdr()
{
    const Clock::time_point now = Clock::now();
    if (now < nextHdrCheck_) return;
    nextHdrCheck_ = now + kHdrCheckInterval;
    const DisplayHdr current = source_->ReadDisplayHdr();
    if (current.on != displayHdr_.on) {
        format_ = current.on ? kFormatRgba16Float : kFormatBgra8;
        source_->Recreate(poolSize_, format_);
        PlatformLog(kLogInfo, false,
                    "HDR turned %s on the game's display, so capture continues in format %u, SDR_white=%.1f nits.",
                    Said(current.on ? "on" : "off"), format_, current.on ? current.sdrWhiteNits : 80.0f);
    } else if (current.on && current.sdrWhiteNits != displayHdr_.sdrWhiteNits) {
        PlatformLog(kLogInfo, false, "SDR white on the game's display changed: %.1f -> %.1f nits.",
                    displayHdr_.sdrWhiteNits, current.sdrWhiteNits);
    }
    displayHdr_ = current;
}

bool CaptureThread::CopyInto(const Slot& slot, PictureSize target)
{
    // 8-bit window pictures carry no usable alpha (X leaves the byte above the depth as it
    // finds it); unless the source copies them opaque, they are made opaque here, off the main
    // thread, so that the graphics card can take the slot as it is.
    const PixelRows out{slot.Pixels(), target, slot.rowPitch};
    // The common case: the window's picture lands in the slot without a copy of ours.
    if (target == poolSize_ && format_ == slot.format) {
        if (slot.format != kFormatBgra8 || source_->CopiesOpaque())
            return source_->Copy(slot.memory, slot.rowPitch, {});
        return CopyAndWork(
            slot.memory, slot.rowPitch, target.height, [](uint32_t rows) { return rows; },
            [&](uint32_t first, uint32_t end, bool) { MakeOpaque(RowsBetween(out, first, end)); }, false);
    }

    const uint64_t pitch = uint64_t{poolSize_.width} * BytesPerPixel(format_);
    if (!fullPicture_ || fullPicture_->Size() != pitch * poolSize_.height) {
        fullPicture_.reset();
        int error = 0;
        fullPicture_ = SharedMemory::Create(pitch * poolSize_.height, error);
        if (!fullPicture_) throw ErrnoError(error);
    }
    const PixelRows picture{fullPicture_->Data(), poolSize_, pitch};
    if (format_ == kFormatBgra8) {
        // One scaler for each thread, as each has rows of its own in the making.
        PictureScaler own(picture, out, true), helpers(picture, out, true);
        return CopyAndWork(
            fullPicture_, pitch, target.height, [&](uint32_t rows) { return own.TargetRowsReady(rows); },
            [&](uint32_t first, uint32_t end, bool helper) { (helper ? helpers : own).ScaleRows(first, end); },
            !own.Halves());
    }
    // Tone-mapping makes the picture opaque.
    if (!source_->Copy(fullPicture_, pitch, {})) return false;
    if (target == poolSize_) {
        ToneMapPicture(picture, out, SdrWhiteScale(displayHdr_));
        return true;
    }
    toneMapped_.resize(size_t{poolSize_.width} * 4 * poolSize_.height);
    const PixelRows mapped{toneMapped_.data(), poolSize_, uint64_t{poolSize_.width} * 4};
    ToneMapPicture(picture, mapped, SdrWhiteScale(displayHdr_));
    ScalePicture(mapped, out);
    return true;
}

bool CaptureThread::CopyAndWork(const std::shared_ptr<SharedMemory>& memory, uint64_t rowPitch, uint32_t rows,
                                const RowsReady& ready, const RowWork& work, bool shared)
{
    // Shared, the capture thread and the helper take turns at chunks of rows, each chunk as soon
    // as the source rows it needs have landed: so the two keep up with the X server's copy,
    // reading each band while it is still in the cache, and the picture is ready soon after its
    // last row. Where a row costs little more than reading it, the capture thread keeps up
    // alone, and a helper would only compete with it and the X server for the processors.
    constexpr uint32_t kChunkRows = 8;
    const uint32_t stride = shared ? 2 * kChunkRows : kChunkRows;
    std::atomic<uint32_t> landed{0};  // rows of the output that can be worked on
    const auto workChunks = [&](uint32_t& next, uint32_t upTo, bool helper) {
        for (; next < rows && std::min(next + kChunkRows, rows) <= upTo; next += stride)
            work(next, std::min(next + kChunkRows, rows), helper);
    };
    uint32_t ownNext = 0;
    bool copied = false;
    helper_.RunBeside(
        [&] {
            uint32_t next = kChunkRows;
            for (uint32_t seen = 0; next < rows;) {
                SpinBriefly([&] { return landed.load() != seen; });
                landed.wait(seen);
                seen = landed.load();
                workChunks(next, seen, true);
            }
        },
        [&](const std::function<void()>& startHelper) {
            // Whatever happens, the helper is let go: on failure it works on rows of a dropped picture.
            const auto release = [&] {
                landed.store(rows);
                landed.notify_one();
            };
            try {
                copied = source_->Copy(memory, rowPitch, [&](uint32_t sourceRows) {
                    const uint32_t upTo = ready(sourceRows);
                    landed.store(upTo);
                    landed.notify_one();
                    // Woken once the picture is on its way: waking a thread costs the waker
                    // time that would otherwise hold back asking for the picture.
                    if (shared) startHelper();
                    workChunks(ownNext, upTo, false);
                });
            } catch (...) {
                release();
                throw;
            }
            release();
            if (copied) workChunks(ownNext, rows, false);
        });
    return copied;
}

}  // namespace platform
