#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "online/discord_icons.hpp"
#include "online/discord_presence_activity.hpp"
#include "online/online_settings.hpp"
#include "platform/local_socket.hpp"

// Shows the attached game on the user's Discord profile through Discord's local socket. The
// main thread only works out the wanted activity; one worker thread owns the connection.

// What the launcher shows: 0 off, 1 connecting, 2 Discord not running, 3 showing, 4 closed or
// refused with Discord's message as text.
struct PresenceStatus {
    int32_t code = 0;
    std::string text;
};

// Shared between the main thread and the worker; the program uses one that is never destroyed.
struct PresenceState {
    std::mutex lock;
    std::condition_variable wake;
    std::optional<PresenceActivity> wantedActivity;
    bool wakeRequested = false;
    bool workerStarted = false;
    PresenceStatus status;
};

PresenceState& ThePresenceState();

// The worker's connection; no other thread touches it.
struct DiscordConnection {
    platform::LocalSocket pipe;
    std::string readBuffer;  // received bytes that are not yet a whole frame
    std::chrono::steady_clock::time_point handshakeTime;
    bool ready = false;  // Discord's READY arrived on this connection
    std::optional<PresenceActivity> lastSent;
    uint32_t nonce = 0;
    std::chrono::steady_clock::time_point reconnectTime;
    std::optional<std::vector<DiscordIcon>> icons;
    // The user the Discord client must run as; a socket served by anyone else is not used.
    uint32_t peerUser = platform::CurrentUserId();

    void Close();
};

// What the App knows of the game, read in every pass of the main loop.
struct PresenceInput {
    bool attached = false;
    uint64_t windowKey = 0;  // the attached window's handle
    std::string title;
    std::string executable;
    std::filesystem::path presetPath;
    bool presenceOn = false;  // the DiscordPresence setting
};

// What the main thread keeps between passes.
struct PresencePublisher {
    uint64_t attachmentKey = 0;
    int64_t startTime = 0;
    std::optional<PresenceActivity> published;
};

// Main thread, every pass: takes no lock and does no input or output unless the wanted
// activity changed. nowUtc is the time in seconds since 1970.
void UpdateDiscordPresence(PresenceState& state, PresencePublisher& publisher, const PresenceInput& input,
                           int64_t nowUtc);
void UpdateDiscordPresence(const PresenceInput& input);
PresenceStatus GetPresenceStatus(PresenceState& state);
PresenceStatus GetPresenceStatus();

// One step of the worker with its connection and its copy of the wanted activity, which a step
// may refresh. Failures end the connection with their log line and status.
void RunPresenceStep(PresenceState& state, DiscordConnection& connection, std::optional<PresenceActivity>& activity,
                     const OnlineSettings& settings);

// The id of the Discord application under which the activity shows.
extern const char* const DiscordApplicationId;
