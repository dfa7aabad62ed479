/*
 * Reports start, heartbeat and stop events with an install id, a session id and the running time.
 * StartTelemetry must come first, as it fills the state; until then heartbeats and stops do
 * nothing. Each event is copied into a request and sent on a detached thread, first to the primary
 * address and then to the fallback. The state's lock guards ids and times, while its busy flag
 * lets only one send run at a time. Failures are logged and do not reach the caller.
 */
#include "online/usage_beacon.hpp"

#include "core/atomic_file.hpp"
#include "core/http_client.hpp"
#include "core/log.hpp"
#include "core/version.hpp"
#include "online/detached_thread.hpp"
#include "platform/escaped_text.hpp"
#include "platform/files/known_folders.hpp"
#include "platform/random_bytes.hpp"
#include "platform/system_version.hpp"

#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace {

constexpr const char* kUserAgent = "Corvanta-Telemetry/1";
constexpr long kTimeoutMs = 8000;
constexpr auto kHeartbeatInterval = std::chrono::seconds(600);
// Both forms that MakeSessionId produces are longer than this, so an id saved by one run is
// accepted by the next.
constexpr size_t kMinInstallIdLength = 8;

// What one sending thread sends, a copy of its own.
struct BeaconRequest {
    std::string event;  // "start", "heartbeat" or "stop"
    std::string installId;
    std::string sessionId;
    int64_t up = 0;  // whole seconds since the start
};

bool IsIdCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// BeaconQuery inserts the id without escaping, so only ASCII letters, digits and hyphens pass; an
// "&" from an edited file would otherwise start another parameter.
bool IsUsableInstallId(const std::string& id)
{
    if (id.size() < kMinInstallIdLength) return false;
    for (char c : id) {
        if (!IsIdCharacter(c)) return false;
    }
    return true;
}

// Drops what an editor may have added after the id: "abc \r\nxyz" is cut to "abc \r" and then
// trimmed to "abc". Without a line feed the whole text is the line.
std::string FirstLineOf(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

// "?app=shaders&id=...&sid=...&e=...&v=...&up=...&inst=...&os=...&arch=x64", values as they are.
std::string BeaconQuery(const BeaconRequest& request, const std::string& installKind, const std::string& osVersion)
{
    return "?app=shaders&id=" + request.installId + "&sid=" + request.sessionId + "&e=" + request.event +
           "&v=" + CorvantaVersion + "&up=" + std::to_string(static_cast<int32_t>(request.up)) +
           "&inst=" + installKind + "&os=" + osVersion + "&arch=x64";
}

void SendBeacon(const BeaconRequest& request, const OnlineSettings& settings)
{
    try {
        const std::string query =
            BeaconQuery(request, InstallKind(InstallationFolder(settings)), platform::SystemVersionNumbers());
        // The fallback is asked only when the primary gave no success, so an accepted event is not
        // sent twice.
        if (!TelemetryGet(BeaconPrimaryUrl(settings), query) && !TelemetryGet(BeaconFallbackUrl(settings), query))
            Log(LogInfo, "Telemetry failed on primary and fallback.");
    } catch (const std::exception& error) {
        Log(LogInfo, "Telemetry failed: %s", platform::Said(error.what()));
    }
}

// Hands the event to a new detached thread unless a send is running.
void SendBeaconEvent(TelemetryState& state, const OnlineSettings& settings, const std::string& event, SteadyTime now)
{
    // An event that arrives during a send is dropped, not queued, and this includes a stop.
    // lastSend is then left alone, so a dropped heartbeat is tried again at the next call.
    if (state.busy.exchange(true)) return;
    BeaconRequest request;
    request.event = event;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        request.installId = state.installId;
        request.sessionId = state.sessionId;
        // Integer division cuts off the fraction: 90.7 seconds are 90700000000 nanoseconds and
        // give 90.
        request.up = std::chrono::duration_cast<std::chrono::nanoseconds>(now - state.start).count() / 1000000000;
        state.lastSend = now;
    }
    try {
        StartDetachedThread([&state, request, settings] {
            SendBeacon(request, settings);
            // Cleared after the send, whether it succeeded or not. SendBeacon catches standard
            // exceptions itself, as one passing this line would leave the flag set and block all
            // later events.
            state.busy = false;
        });
    } catch (const std::system_error& error) {
        // No thread runs that could clear the flag, so it is cleared here.
        state.busy = false;
        Log(LogInfo, "Telemetry failed: %s", platform::Said(error.what()));
    }
}

bool HasStarted(TelemetryState& state)
{
    std::lock_guard<std::mutex> guard(state.lock);
    // ReadInstallId returns a usable or a new id, so an empty one means that StartTelemetry has
    // not run yet.
    return !state.installId.empty();
}

}  // namespace

TelemetryState& TheTelemetryState()
{
    // Never destroyed: a send may still run while the process ends.
    static TelemetryState& state = *new TelemetryState;
    return state;
}

void StartTelemetry(TelemetryState& state, const OnlineSettings& settings, SteadyTime now)
{
    {
        std::lock_guard<std::mutex> guard(state.lock);
        // Ids and times are in place before the event is sent, because SendBeaconEvent copies them
        // from the state.
        state.installId = ReadInstallId(OnlineDataFolder(settings));
        state.sessionId = MakeSessionId();
        state.start = now;
        state.lastSend = now;
    }
    SendBeaconEvent(state, settings, "start", now);
}

void TelemetryHeartbeat(TelemetryState& state, const OnlineSettings& settings, SteadyTime now)
{
    {
        std::lock_guard<std::mutex> guard(state.lock);
        // May be called as often as the caller likes: 599 seconds after the last event it returns,
        // at 600 it sends. The lock ends with this block because SendBeaconEvent takes it again.
        if (state.installId.empty() || now - state.lastSend < kHeartbeatInterval) return;
    }
    SendBeaconEvent(state, settings, "heartbeat", now);
}

void StopTelemetry(TelemetryState& state, const OnlineSettings& settings, SteadyTime now)
{
    if (HasStarted(state)) SendBeaconEvent(state, settings, "stop", now);
}

void StartTelemetry()
{
    StartTelemetry(TheTelemetryState(), CurrentOnlineSettings(), std::chrono::steady_clock::now());
}

void TelemetryHeartbeat()
{
    TelemetryHeartbeat(TheTelemetryState(), CurrentOnlineSettings(), std::chrono::steady_clock::now());
}

void StopTelemetry()
{
    StopTelemetry(TheTelemetryState(), CurrentOnlineSettings(), std::chrono::steady_clock::now());
}

// Any 2xx status counts as delivered, so 204 is a success and 404 is not. A runtime error becomes
// false, which lets SendBeacon go on to the fallback.
bool TelemetryGet(const std::string& endpoint, const std::string& query)
{
    try {
        const long status = FetchStatus(endpoint + query, kUserAgent, kTimeoutMs);
        return status >= 200 && status < 300;
    } catch (const std::runtime_error&) {
        return false;
    }
}

std::string ReadInstallId(const std::filesystem::path& dataFolder)
{
    const std::filesystem::path file = dataFolder / "install-id.txt";
    std::string text;
    std::error_code error;
    const FileState state = ReadExistingFile(file, text, UINT64_MAX, &error, " and uses a new usage id for this run");
    std::string id = FirstLineOf(text);
    // A file that was read but holds no usable id, such as a five-letter word, falls through and
    // is replaced with a new one.
    if (state == FileState::Read && IsUsableInstallId(id)) return id;
    id = MakeSessionId();
    // The new id serves this run even when it cannot be kept. A file that is there but could
    // not be read is kept as it is, and so is one left out because others could change it,
    // which was named so, as the settings are.
    if (state == FileState::Unreadable)
        Log(LogWarning, "Could not read %s: %s. Corvanta leaves it as it is and uses a new usage id for this run.",
            platform::Name(file), platform::Said(error.message()));
    // Only a missing file or one with an unusable id is written; in the other states the new id
    // lasts for this run alone.
    if (state != FileState::Missing && state != FileState::Read) return id;
    const SaveOutcome saved = SaveFileAtomically(file, id);
    if (!saved.written && saved.first)
        Log(LogWarning, "Could not write %s: %s. Corvanta uses a new usage id for this run.", platform::Name(file),
            platform::Said(saved.why));
    return id;
}

std::string MakeSessionId()
{
    unsigned char b[16];
    if (!platform::RandomBytes(b, sizeof b)) {
        // Without random bytes the id is the steady clock in milliseconds plus a suffix, which
        // still has only characters that IsUsableInstallId accepts.
        const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count()) + "-corvanta";
    }
    // Marks the bytes as a random (version 4) UUID: the upper half of byte 6 becomes 4, so 9c
    // turns into 4c, and the top two bits of byte 8 become 10, so ff turns into bf.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    // 32 hexadecimal digits, 4 hyphens and the closing NUL make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

std::string InstallKind(const std::filesystem::path& installFolder)
{
    // An empty folder would make the lookup below relative to the working directory.
    if (installFolder.empty()) return "unknown";
    std::error_code error;
    if (std::filesystem::exists(installFolder / "Corvanta-Setup", error)) return "installed";
    // The setup program's own folder for an install of one user.
    const std::filesystem::path dataHome = platform::UserDataHomeFolder();
    // An empty data home is left out, as it would reduce the compared prefix to a relative path.
    if (!dataHome.empty() && installFolder.string().rfind((dataHome / "Programs" / "Corvanta").string(), 0) == 0)
        return "installed";
    return "portable";
}
