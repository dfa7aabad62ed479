#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "online/online_settings.hpp"

// The usage beacon: one GET when the main loop starts, a heartbeat at least every ten minutes
// and one when the program shuts down. Every send runs on a detached thread, one at a time; an
// event that meets a running send is dropped.

// The program uses one, made on first use and never destroyed; tests make their own.
struct TelemetryState {
    std::mutex lock;        // guards the ids and the times
    std::string installId;  // empty until the beacon started
    std::string sessionId;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastSend;  // when the last event went to a thread
    std::atomic<bool> busy{false};                   // while an event is being sent
};

TelemetryState& TheTelemetryState();

using SteadyTime = std::chrono::steady_clock::time_point;

void StartTelemetry(TelemetryState& state, const OnlineSettings& settings, SteadyTime now);
void TelemetryHeartbeat(TelemetryState& state, const OnlineSettings& settings, SteadyTime now);
void StopTelemetry(TelemetryState& state, const OnlineSettings& settings, SteadyTime now);
void StartTelemetry();
void TelemetryHeartbeat();
void StopTelemetry();

// True when the server answered the GET of the endpoint followed by the query with a 2xx status.
bool TelemetryGet(const std::string& endpoint, const std::string& query);

// The id in "install-id.txt" of the folder, or a new one written there. Only an id of at least
// 8 letters, digits and "-" is used as it is, since it goes into an address unencoded.
std::string ReadInstallId(const std::filesystem::path& dataFolder);
// A random version-4 UUID in lower case; without random bytes, the milliseconds since the
// system started followed by "-corvanta".
std::string MakeSessionId();
// "installed", "portable" or "unknown" for the installation folder (empty when unknown).
std::string InstallKind(const std::filesystem::path& installFolder);
