// One frame with picture add-ons: the before-effects group on the captured picture, the
// effects, the after-effects group on the processed picture, and the result back in the
// runtime's picture image.

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "addons/addons.hpp"
#include "core/gpu/window_target.hpp"
#include "core/log.hpp"
#include "effects/runtime.hpp"

namespace {

using Entry = Addons::Entry;
using Group = std::vector<Entry*>;

// ADDON_READS_DEPTH and ADDON_READS_MOTION are left out, so an add-on with only those flags gets
// no frames here.
constexpr uint32_t kTakesPart = ADDON_READS_PICTURE_BEFORE | ADDON_WRITES_PICTURE_BEFORE | ADDON_WRITES_DEPTH |
                                ADDON_READS_PICTURE_AFTER | ADDON_WRITES_PICTURE_AFTER | ADDON_WRITES_MOTION;
constexpr uint32_t kBeforeGroup =
    ADDON_READS_PICTURE_BEFORE | ADDON_WRITES_PICTURE_BEFORE | ADDON_WRITES_DEPTH | ADDON_WRITES_MOTION;
constexpr uint32_t kAfterGroup = ADDON_READS_PICTURE_AFTER | ADDON_WRITES_PICTURE_AFTER;
constexpr uint32_t kWritesPicture = ADDON_WRITES_PICTURE_BEFORE | ADDON_WRITES_PICTURE_AFTER;
constexpr const char* kTooSlow = "Add-ons took more than two seconds on a frame, so it shows without them.";

uint32_t FlagsOf(const Entry& entry)
{
    return entry.library->descriptor->flags;
}

bool Has(const Entry& entry, uint32_t bits)
{
    return (FlagsOf(entry) & bits) != 0;
}

bool AnyHas(const Group& group, uint32_t bits)
{
    return std::any_of(group.begin(), group.end(), [&](const Entry* entry) { return Has(*entry, bits); });
}

bool AnyLacks(const Group& group, uint32_t bits)
{
    // Asks for at least one add-on without these bits, so an empty group gives false.
    return std::any_of(group.begin(), group.end(), [&](const Entry* entry) { return !Has(*entry, bits); });
}

// With an HDR picture, an add-on that replaces the picture must take HDR, because its output image
// has the same kind as its input. One that only reads the picture still takes part and is handed
// the SDR copy.
bool TakesPart(const Entry& entry, bool hdr)
{
    const Addons::Library& library = *entry.library;
    return entry.state == Addons::Running && !entry.offInPreset && library.instance && Has(entry, kTakesPart) &&
           (!hdr || !Has(entry, kWritesPicture) || Has(entry, ADDON_TAKES_HDR));
}

}  // namespace

// Depth and motion writers run before their readers, and the add-ons that replace the picture
// run last.
void SortAddonGroup(std::vector<Addons::Entry*>& group, uint32_t newPictureBit)
{
    // The new-picture bit is tested first, so an add-on that writes both depth and the picture
    // ranks 2 and runs after plain readers. The stable sort keeps the order of entries within a
    // rank.
    const auto rank = [newPictureBit](const Entry* entry) {
        if (Has(*entry, newPictureBit)) return 2;
        return Has(*entry, ADDON_WRITES_DEPTH | ADDON_WRITES_MOTION) ? 0 : 1;
    };
    std::stable_sort(group.begin(), group.end(), [&](const Entry* a, const Entry* b) { return rank(a) < rank(b); });
}

namespace {

// Picks an image other than the current one, so an add-on never writes the picture it reads.
// Before the effects the chain goes None, PictureB, PictureA, PictureB; after them None, After,
// PictureA, After. None stands for PictureA, as in RunGroup.
SharedImage OutputOf(uint32_t stage, SharedImage current)
{
    const bool fromA = current == SharedImage::None || current == SharedImage::PictureA;
    if (stage == 0) return fromA ? SharedImage::PictureB : SharedImage::PictureA;
    return fromA ? SharedImage::After : SharedImage::PictureA;
}

}  // namespace

// Returns false when no add-on takes part or when preparing, recording or submitting fails. A
// Finish that fails is only logged and still returns true.
bool Addons::RunFrame(WindowTarget& target, const fx::InputPicture& picture, uint64_t frameNumber)
{
    const bool hdr = runtime->hdr;
    Group takingPart, before, after;
    for (Entry& entry : entries) {
        if (!TakesPart(entry, hdr)) continue;
        takingPart.push_back(&entry);
        if (Has(entry, kBeforeGroup)) before.push_back(&entry);
        if (Has(entry, kAfterGroup)) after.push_back(&entry);
    }
    SortAddonGroup(before, ADDON_WRITES_PICTURE_BEFORE);
    SortAddonGroup(after, ADDON_WRITES_PICTURE_AFTER);
    if (takingPart.empty()) {
        if (exchange) exchange->DropImages();
        return false;
    }
    // The exchange is made on the first frame that needs it and kept for later ones.
    if (!exchange && makeExchange) exchange = makeExchange();
    if (!exchange) return false;

    FrameRun run;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    try {
        ExchangeNeeds needs;
        needs.beforeWriters = AnyHas(before, ADDON_WRITES_PICTURE_BEFORE);
        needs.depthWriters = AnyHas(before, ADDON_WRITES_DEPTH);
        needs.motionWriters = AnyHas(before, ADDON_WRITES_MOTION);
        needs.afterWriters = AnyHas(after, ADDON_WRITES_PICTURE_AFTER);
        // Looks at both groups together, since either may hold an add-on that needs the SDR copy.
        needs.sdrCopy = hdr && AnyLacks(takingPart, ADDON_TAKES_HDR);
        exchange->Prepare(runtime->image_width, runtime->image_height, hdr, needs);
        run.frame.size = sizeof run.frame;
        run.frame.width = exchange->width;
        run.frame.height = exchange->height;
        run.frame.resourceGeneration = exchange->generation;
        run.frame.frameNumber = frameNumber;
        run.frame.fenceHandle = exchange->FenceHandle();
        run.frame.time = last.time;
        commands = exchange->BeginCommands(RecordingSlot::A);
    } catch (const std::exception& failure) {
        // The images are shared by the whole frame, so a failure here counts against every add-on
        // taking part.
        for (Entry* entry : takingPart) MarkFailed(*entry, failure.what());
        return false;
    }
    if (!commands) return false;
    effectSteps.setInput(commands, picture);

    RecordingSlot slot = RecordingSlot::A;
    if (!before.empty()) {
        // White stays 0 when no add-on of this group needs the SDR copy.
        const float white = hdr && AnyLacks(before, ADDON_TAKES_HDR) ? runtime->sdr_white : 0.0f;
        if (exchange->Submit(RecordingSlot::A, runtime->back_buffer, 0, white) == 0) return false;
        RunGroup(before, 0, run);
        // With no after group the effects need no submission of their own: they go into the
        // target's command buffer, behind what Finish did with the group's result.
        if (after.empty()) {
            if (!exchange->Finish(target, run.current, run.depthWritten, runtime->back_buffer, runtime->depth_image)) {
                Log(LogWarning, "%s", platform::Said(kTooSlow));
            }
            effectSteps.render(target.commandBuffer);
            return true;
        }
        // Without a timeline the second submission cannot wait on the GPU for the add-ons, so the
        // wait happens here, before slot B is recorded.
        if (!exchange->HasTimeline() && !exchange->WaitFence()) {
            Log(LogWarning, "%s", platform::Said(kTooSlow));
            return false;
        }
        slot = RecordingSlot::B;
        commands = exchange->BeginCommands(slot);
        if (!commands) return false;
        // The effects read the runtime's own images, so the group's picture and depth must be
        // there before they are rendered.
        exchange->CopyOut(commands, run.current, run.depthWritten, runtime->back_buffer, runtime->depth_image);
    }
    effectSteps.render(commands);
    effectSteps.barrier(commands);
    const float white = hdr && AnyLacks(after, ADDON_TAKES_HDR) ? runtime->sdr_white : 0.0f;
    // RunGroup left fenceValue at the last add-on's signal value, so the effects wait for the
    // whole before group.
    const uint64_t wait = before.empty() ? 0 : exchange->fenceValue;
    if (exchange->Submit(slot, runtime->back_buffer, wait, white) == 0) {
        // The effects were already recorded with these presses; clearing them keeps a later run
        // from seeing them again.
        runtime->keys_pressed.fill(0);
        runtime->buttons_pressed.fill(0);
        return false;
    }
    // The chain restarts from PictureA, now holding the processed picture. The depth and motion
    // marks stay, so after-group readers still receive what the before group wrote.
    run.current = SharedImage::None;
    RunGroup(after, 1, run);
    if (!exchange->Finish(target, run.current, false, runtime->back_buffer, runtime->depth_image)) {
        Log(LogWarning, "%s", platform::Said(kTooSlow));
    }
    return true;
}

void Addons::RunGroup(std::vector<Entry*>& group, uint32_t stage, FrameRun& run)
{
    const bool hdr = runtime->hdr;
    const uint32_t newPicture = stage == 0 ? ADDON_WRITES_PICTURE_BEFORE : ADDON_WRITES_PICTURE_AFTER;
    AddonFrame& frame = run.frame;
    for (Entry* entry : group) {
        if (entry->state != Running) continue;  // it may have failed in the before group
        Library& library = *entry->library;
        // The SDR copy does not follow run.current. That holds because add-ons without HDR cannot
        // replace an HDR picture and so sort ahead of those that do.
        const bool sdrInput = hdr && !Has(*entry, ADDON_TAKES_HDR);
        frame.input = sdrInput ? exchange->Image(SharedImage::Sdr, ADDON_IMAGE_SDR)
                               : exchange->Image(run.current == SharedImage::None ? SharedImage::PictureA : run.current,
                                                 hdr ? ADDON_IMAGE_HDR : ADDON_IMAGE_SDR);
        const SharedImage output = OutputOf(stage, run.current);
        const bool writes = Has(*entry, newPicture);
        frame.output = writes ? exchange->Image(output, frame.input.kind) : AddonImage{};
        // A writer gets the image to fill; a reader gets it only once a writer has succeeded this
        // frame.
        const bool depth =
            (stage == 0 && Has(*entry, ADDON_WRITES_DEPTH)) || (Has(*entry, ADDON_READS_DEPTH) && run.depthWritten);
        frame.depth = depth ? exchange->Image(SharedImage::Depth, ADDON_IMAGE_DEPTH) : AddonImage{};
        const bool motion =
            (stage == 0 && Has(*entry, ADDON_WRITES_MOTION)) || (Has(*entry, ADDON_READS_MOTION) && run.motionWritten);
        frame.motion = motion ? exchange->Image(SharedImage::Motion, ADDON_IMAGE_MOTION) : AddonImage{};
        frame.stage = stage;
        // Each call waits for the one before it: from fenceValue 7 the first add-on waits for 7
        // and signals 8, the next waits for 8 and signals 9.
        frame.waitValue = exchange->fenceValue;
        frame.signalValue = exchange->fenceValue + 1;
        frame.values = library.values.data();
        frame.whiteLevel = frame.input.kind == ADDON_IMAGE_HDR ? runtime->sdr_white : 1.0f;

        char error[ADDON_ERROR_SIZE] = {};
        // Cleared before each call so that a mark from an earlier one does not count.
        library.hostState.motionWritten = false;
        const bool done = library.descriptor->ProcessFrame(library.instance, &frame, error, ADDON_ERROR_SIZE);
        exchange->fenceValue = frame.signalValue;
        if (done) {
            // The output becomes current only on success; after a failure the next add-on reads
            // the previous picture.
            if (writes) run.current = output;
            if (stage == 0 && Has(*entry, ADDON_WRITES_DEPTH)) run.depthWritten = true;
            if (stage == 0 && Has(*entry, ADDON_WRITES_MOTION) && library.hostState.motionWritten) {
                run.motionWritten = true;
            }
        } else {
            // The next wait is for this signal value, so it must be reached even though the add-on
            // failed.
            exchange->SignalInPlace(frame.waitValue, frame.signalValue);
            // The length is bounded in case the add-on filled the buffer without a NUL.
            const std::string text(error, strnlen(error, sizeof error));
            MarkFailed(*entry, text.empty() ? "It failed on a frame, and did not say why." : text);
        }
        // A button press lasts for one call, failed or not. Settings take four floats each, so
        // setting 2 starts at values[8].
        for (size_t i = 0; i < entry->settings.size(); ++i) {
            if (entry->settings[i].type == ADDON_SETTING_BUTTON) library.values[i * 4] = 0.0f;
        }
    }
}
