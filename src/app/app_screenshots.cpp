/*
 * Takes screenshots and saves the recorded frame timings. A request only sets flags;
 * SaveScreenshot later reads the pictures back from the runtime, fills a job and hands it to a
 * thread of its own for writing. CollectScreenshots picks up finished jobs without waiting, and
 * WaitForScreenshots blocks until none is left. The list of pending jobs ties them together and
 * limits how many run at once.
 */
#include "app/app.hpp"

#include <cstdlib>
#include <cstring>

#include "app/screenshots.hpp"
#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "platform/crash_handler.hpp"
#include "platform/escaped_text.hpp"

namespace {

// Each pending job holds whole uncompressed pictures, so this bounds memory as well as threads.
constexpr size_t MaxPendingScreenshots = 2;

// The captured pixels in memory, packed, when the frame holds them at the output's size.
std::vector<uint8_t> CapturedPixels(const platform::CapturedFrame& frame, uint32_t width, uint32_t height)
{
    // An empty result sends SaveScreenshot to the runtime's ReadInput instead: for a frame held as
    // a Vulkan image, or one whose size differs from the output's.
    if (frame.image != VK_NULL_HANDLE || frame.width != width || frame.height != height) return {};
    if (!frame.pixels.empty()) return frame.pixels;
    if (frame.mapped == nullptr) return {};
    const size_t row = size_t{width} * 4;
    std::vector<uint8_t> pixels(row * height);
    // Rows in mapped memory may be padded: at a width of 100 a packed row has 400 bytes, and with
    // a rowPitch of 512 row 2 is read at 1024 but written at 800.
    for (uint32_t y = 0; y < height; ++y) std::memcpy(pixels.data() + y * row, frame.mapped + y * frame.rowPitch, row);
    return pixels;
}

}  // namespace

void App::RequestScreenshot(ScreenshotKind kind, bool toClipboard)
{
    if (pendingScreenshots.size() >= MaxPendingScreenshots) return;
    screenshotRequested = true;
    screenshotKind = kind;
    screenshotToClipboard = toClipboard;
}

void App::SaveScreenshot()
{
    screenshotRequested = false;
    // Checked again, as the list may have filled since the request; the request is dropped then,
    // not kept for later.
    if (pendingScreenshots.size() >= MaxPendingScreenshots) return;
    ScreenshotJob job;
    job.processed = runtime.ReadOutput();
    if (job.processed.empty()) return;
    job.width = runtime.image_width;
    job.height = runtime.image_height;
    if (screenshotKind != ScreenshotWithEffects) {
        job.capturedBgrx = CapturedPixels(latestFrame, job.width, job.height);
        if (job.capturedBgrx.empty()) job.unprocessed = runtime.ReadInput(FramePicture());
    }
    const bool unprocessed = !job.capturedBgrx.empty() || !job.unprocessed.empty();
    // When no picture without effects could be had, the shot falls back to the one with effects,
    // and its ending and file count follow from that.
    const ScreenshotKind kind = unprocessed ? screenshotKind : ScreenshotWithEffects;
    const std::string stamp = FileTimeStamp();
    job.folder = folders.screenshots;
    job.baseName = FileNameFromTitle(attachedWindow ? attachedWindow->title : "Corvanta") + " " + stamp;
    job.sameSecond = screenshotNamer.Count(stamp);
    job.ending = KindEnding(kind);
    job.twoFiles = kind == ScreenshotTwoFiles;
    job.withoutEffects = kind == ScreenshotWithoutEffects;
    job.toClipboard = screenshotToClipboard;
    job.displayFolder = ShownFolder(folders.screenshots, std::getenv("HOME"));

    // Built before the job is moved into the thread's function, since the message below still
    // needs it.
    const std::filesystem::path firstPath = job.folder / ScreenshotFileName(job.baseName, job.sameSecond, job.ending);
    try {
        // The lambda is mutable because a captured job is const otherwise and could not be moved
        // on.
        pendingScreenshots.push_back({std::async(std::launch::async, [job = std::move(job)]() mutable {
            platform::ThreadSignalStack stack;
            return WriteScreenshotFiles(std::move(job));
        })});
    } catch (const std::system_error&) {
        LogToMessages(LogWarning, "Could not save the screenshot to %s.", platform::Name(firstPath));
    }
}

void App::CollectScreenshots()
{
    for (auto entry = pendingScreenshots.begin(); entry != pendingScreenshots.end();) {
        // A wait of zero seconds only asks for the state, so a slow write does not hold up the
        // caller.
        if (entry->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++entry;
            continue;
        }
        // Toast and add-on event are raised here, on the collecting thread, not by the writer. A
        // future gives its result once, so the entry is erased below.
        const ScreenshotResult result = entry->result.get();
        if (!result.message.empty()) ShowToast(result.message, ToastSeconds, "");
        // The path of the file written, which a taken name may have counted up.
        if (!result.mainPath.empty()) addons.Broadcast(ADDON_EVENT_SCREENSHOT_SAVED, 0, result.mainPath.string());
        entry = pendingScreenshots.erase(entry);
    }
}

// Results are dropped without toast or event; the files are complete when this returns.
void App::WaitForScreenshots()
{
    for (PendingScreenshot& entry : pendingScreenshots) entry.result.wait();
    pendingScreenshots.clear();
}

void App::SaveFrameTimings()
{
    const std::filesystem::path path = folders.dataFolder / ("Corvanta frames " + FileTimeStamp() + ".csv");
    if (!WriteFileAtomically(path, frameTimings.ToCsv(), kNewFilePermissions, platform::FileFor::User)) {
        LogToMessages(LogWarning, "Could not save the frames to %s.", platform::Name(path));
        ShowToast("Could not save the frames", ToastSeconds, "");
        return;
    }
    Log(LogInfo, "Frames saved to %s", platform::Name(path));
    ShowToast("Frames saved to " + ShownFolder(path.parent_path(), std::getenv("HOME")), ToastSeconds, "");
}
