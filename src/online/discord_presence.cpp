/*
 * Runs a small state machine that keeps Discord showing the wanted activity. UpdateDiscordPresence
 * compares the wanted activity with the last published one and, on a change, stores it in the
 * PresenceState and wakes the worker, starting it if need be. The worker loops through WaitForWork
 * and RunPresenceStep: connect and send the handshake, read frames until READY, load the icons,
 * then send the activity when it differs from the last one sent. The lock guards the shared state
 * and is not held during socket work, so a slow Discord does not hold up the main thread.
 */
#include "online/discord_presence.hpp"

#include "core/log.hpp"
#include "online/detached_thread.hpp"
#include "online/discord_frames.hpp"
#include "online/discord_json_reader.hpp"
#include "platform/processes/process_ids.hpp"

#include <stdexcept>
#include <system_error>

const char* const DiscordApplicationId = "1318046729502720070";

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReconnectDelay = std::chrono::seconds(15);
constexpr auto kAnswerTime = std::chrono::seconds(10);
// Incoming bytes do not end the worker's wait, so an open socket is polled: quickly while READY is
// due, then once a second to answer pings and notice a close.
constexpr auto kPollBeforeReady = std::chrono::milliseconds(50);
constexpr auto kPollWhenReady = std::chrono::milliseconds(1000);
constexpr int kSocketNumbers = 10;

// True only when the status changed, which callers use to log once: failed attempts every 15
// seconds keep code 2 and stay silent after the first.
bool SetPresenceStatus(PresenceState& state, int32_t code, const std::string& text)
{
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.status.code == code && state.status.text == text) return false;
    state.status = {code, text};
    return true;
}

// An empty reason is reported as Discord not running; a message from Discord becomes the status
// text. Either way the next attempt waits 15 seconds.
void Disconnect(PresenceState& state, DiscordConnection& connection, const std::string& reason)
{
    connection.Close();
    connection.reconnectTime = Clock::now() + kReconnectDelay;
    if (reason.empty()) {
        if (SetPresenceStatus(state, 2, "")) Log(LogInfo, "Discord is not running.");
    } else if (SetPresenceStatus(state, 4, reason)) {
        Log(LogInfo, "Discord closed the connection: %s", platform::Name(reason));
    }
}

// Discord listens on "discord-ipc-0" to "discord-ipc-9" in the user's socket folder.
bool ConnectDiscordPipe(DiscordConnection& connection)
{
    const std::filesystem::path folder = platform::LocalSocketFolder();
    for (int number = 0; number < kSocketNumbers; ++number) {
        if (connection.pipe.Connect(folder / ("discord-ipc-" + std::to_string(number)), connection.peerUser))
            return true;
    }
    return false;
}

bool WriteFrame(DiscordConnection& connection, uint32_t opcode, std::string_view payload)
{
    return connection.pipe.Write(EncodeFrame(opcode, payload));
}

// False when the connection must end, with Discord's reason when it gave one.
bool HandleFrame(PresenceState& state, DiscordConnection& connection, uint32_t opcode, const std::string& payload,
                 std::string& reason)
{
    if (opcode == kDiscordPing) return WriteFrame(connection, kDiscordPong, payload);
    if (opcode == kDiscordClose) {
        reason = FindJsonString(payload, "message");
        return false;
    }
    if (opcode != kDiscordFrame) return true;
    const std::string event = FindJsonString(payload, "evt");
    if (event == "READY") {
        connection.ready = true;
    } else if (event == "ERROR") {
        // A refusal leaves the connection open and lastSent as it is, so the same activity is not
        // sent again on this connection.
        const std::string message = FindJsonString(payload, "message");
        if (SetPresenceStatus(state, 4, message))
            Log(LogInfo, "Discord refused the activity: %s", platform::Name(message));
    }
    return true;
}

// Reads only what waits, so it never blocks; frames are handled once whole.
bool ReadFrames(PresenceState& state, DiscordConnection& connection, std::string& reason)
{
    size_t waiting = 0;
    if (!connection.pipe.BytesWaiting(waiting)) return false;
    while (waiting > 0) {
        std::string& buffer = connection.readBuffer;
        const size_t old = buffer.size();
        buffer.resize(old + waiting);
        if (!connection.pipe.Read(buffer.data() + old, waiting)) return false;
        // One read may bring several frames or part of one. The eight header bytes hold the opcode
        // and the payload length, so with a length of 20 and 25 bytes buffered the loop stops
        // until 28 are there.
        while (buffer.size() >= 8) {
            const uint32_t length = FrameWord(buffer, 4);
            // Checked before waiting for the payload, so the buffer does not grow toward an absurd
            // length; RunPresenceStep catches the exception and disconnects.
            if (length > kDiscordPayloadLimit)
                throw std::runtime_error("Discord sent a frame longer than any it sends");
            if (buffer.size() < 8 + static_cast<size_t>(length)) break;
            const uint32_t opcode = FrameWord(buffer, 0);
            const std::string payload = buffer.substr(8, length);
            buffer.erase(0, 8 + static_cast<size_t>(length));
            if (!HandleFrame(state, connection, opcode, payload, reason)) return false;
        }
        if (!connection.pipe.BytesWaiting(waiting)) return false;
    }
    return true;
}

void SendActivity(PresenceState& state, DiscordConnection& connection, const PresenceActivity& activity,
                  const OnlineSettings& settings)
{
    const std::string icon = FindDiscordIcon(*connection.icons, activity.executable);
    ++connection.nonce;
    const std::string payload =
        ActivityJson(platform::CurrentProcessId(), activity, icon, settings.logoImageUrl, connection.nonce);
    if (!WriteFrame(connection, kDiscordFrame, payload)) {
        Disconnect(state, connection, "");
        return;
    }
    // A new preset changes only the state text and is sent without a log line; after a reconnect
    // lastSent is empty, so the game is logged again.
    if (!connection.lastSent || connection.lastSent->details != activity.details)
        Log(LogInfo, "Showing %s on Discord%s.", platform::Name(activity.details),
            platform::Said(icon.empty() ? ", without an icon" : ""));
    connection.lastSent = activity;
    SetPresenceStatus(state, 3, "");
}

void PresenceStep(PresenceState& state, DiscordConnection& connection, std::optional<PresenceActivity>& activity,
                  const OnlineSettings& settings)
{
    if (!activity) {
        connection.Close();
        // The zero time point lies in the past, so the next wanted activity connects at once
        // instead of sitting out an old delay.
        connection.reconnectTime = {};
        SetPresenceStatus(state, 0, "");
        return;
    }
    if (!connection.pipe.IsOpen()) {
        if (Clock::now() < connection.reconnectTime) return;
        if (!ConnectDiscordPipe(connection) ||
            !WriteFrame(connection, kDiscordHandshake, HandshakeJson(DiscordApplicationId))) {
            Disconnect(state, connection, "");
            return;
        }
        connection.handshakeTime = Clock::now();
        SetPresenceStatus(state, 1, "");
    }
    std::string reason;
    if (!ReadFrames(state, connection, reason)) {
        Disconnect(state, connection, reason);
        return;
    }
    if (connection.ready) {
        if (SameActivity(activity, connection.lastSent)) return;
        // A returned list counts as loaded even when it is empty, so the load is not repeated and
        // the recursive call below goes only one level deep.
        if (!connection.icons) {
            // The load may take a while; the activity may have changed meanwhile.
            connection.icons = LoadDiscordIcons(settings);
            {
                // The shared value may even be absent by now; the repeated step then closes the
                // connection instead of sending.
                std::lock_guard<std::mutex> guard(state.lock);
                activity = state.wantedActivity;
            }
            PresenceStep(state, connection, activity, settings);
            return;
        }
        SendActivity(state, connection, *activity, settings);
        return;
    }
    // A peer that takes the handshake but sends no READY is given up after ten seconds and tried
    // again after the reconnect delay.
    if (Clock::now() - connection.handshakeTime > kAnswerTime) {
        Log(LogInfo, "Discord did not answer.");
        Disconnect(state, connection, "");
    }
}

// Needs the lock held; the waits release it meanwhile. Without a connection it sleeps until the
// retry time, and with nothing wanted either it sleeps until woken.
void WaitForWork(PresenceState& state, std::unique_lock<std::mutex>& lock, const DiscordConnection& connection,
                 const std::optional<PresenceActivity>& activity)
{
    // The flag remembers a wake that came while the worker was busy in a step and not waiting, and
    // it filters out spurious wakeups.
    auto woken = [&] { return state.wakeRequested; };
    if (connection.pipe.IsOpen())
        state.wake.wait_for(lock, connection.ready ? kPollWhenReady : kPollBeforeReady, woken);
    else if (activity)
        state.wake.wait_until(lock, connection.reconnectTime, woken);
    else
        state.wake.wait(lock, woken);
}

[[noreturn]] void PresenceThread(PresenceState& state)
{
    DiscordConnection connection;
    std::optional<PresenceActivity> activity;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(state.lock);
            WaitForWork(state, lock, connection, activity);
            // Cleared under the same lock as the copy, so a change made after this sets the flag
            // again and is not lost.
            state.wakeRequested = false;
            activity = state.wantedActivity;
        }
        RunPresenceStep(state, connection, activity, CurrentOnlineSettings());
    }
}

// Started by the first wanted activity, under the state's lock; runs until the process ends. A
// thread that cannot start leaves the worker to the next change; the error text is returned.
std::string StartWorker(PresenceState& state)
{
    // The new thread first takes the state's lock, so it waits until the caller has let go of it.
    state.workerStarted = true;
    try {
        StartDetachedThread([&state] { PresenceThread(state); });
        return {};
    } catch (const std::system_error& error) {
        state.workerStarted = false;
        return error.what();
    }
}

std::string PresetStem(const std::filesystem::path& presetPath)
{
    return presetPath.stem().string();
}

}  // namespace

// Leaves nonce, icons and reconnectTime, which outlive a single connection. Clearing readBuffer
// keeps half a frame from being joined to the next connection's bytes, and clearing lastSent makes
// the activity go out again.
void DiscordConnection::Close()
{
    pipe.Close();
    readBuffer.clear();
    ready = false;
    lastSent.reset();
}

PresenceState& ThePresenceState()
{
    // Never destroyed: the worker runs until the process ends.
    static PresenceState& state = *new PresenceState;
    return state;
}

void UpdateDiscordPresence(PresenceState& state, PresencePublisher& publisher, const PresenceInput& input,
                           int64_t nowUtc)
{
    // Detaching counts as key 0, so attaching to the same window again starts a new time, while a
    // change of title or preset keeps the old one.
    const uint64_t key = input.attached ? input.windowKey : 0;
    if (key != publisher.attachmentKey) {
        publisher.attachmentKey = key;
        publisher.startTime = nowUtc;
    }
    std::optional<PresenceActivity> wanted;
    if (input.attached && input.presenceOn)
        wanted = PresenceActivity{input.title, PresetStem(input.presetPath), input.executable, publisher.startTime};
    if (SameActivity(wanted, publisher.published)) return;
    // Recorded even if the worker then cannot start, so the start is tried again at the next
    // change and not in every pass.
    publisher.published = wanted;
    std::string failure;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.wantedActivity = wanted;
        state.wakeRequested = true;
        if (!state.workerStarted) failure = StartWorker(state);
        state.wake.notify_one();
    }
    if (!failure.empty()) Log(LogInfo, "Could not start showing the game on Discord: %s", platform::Said(failure));
}

void UpdateDiscordPresence(const PresenceInput& input)
{
    static PresencePublisher publisher;  // the main thread's own
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    UpdateDiscordPresence(ThePresenceState(), publisher, input,
                          std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

PresenceStatus GetPresenceStatus(PresenceState& state)
{
    std::lock_guard<std::mutex> guard(state.lock);
    return state.status;
}

PresenceStatus GetPresenceStatus()
{
    return GetPresenceStatus(ThePresenceState());
}

// Turns exceptions from a step, such as the one for an overlong frame, into a disconnect, so the
// worker's endless loop survives them and retries.
void RunPresenceStep(PresenceState& state, DiscordConnection& connection, std::optional<PresenceActivity>& activity,
                     const OnlineSettings& settings)
{
    try {
        PresenceStep(state, connection, activity, settings);
    } catch (const std::exception& error) {
        Log(LogInfo, "Lost the connection to Discord: %s", platform::Said(error.what()));
        Disconnect(state, connection, "");
    }
}
