#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "online/discord_presence_activity.hpp"

// Discord's local IPC frames: opcode and payload length (32-bit little-endian each), then the
// payload, UTF-8 JSON.
enum DiscordOpcode : uint32_t {
    kDiscordHandshake = 0,
    kDiscordFrame = 1,
    kDiscordClose = 2,
    kDiscordPing = 3,
    kDiscordPong = 4,
};

// The longest payload Discord sends; anything longer ends the connection.
inline constexpr uint32_t kDiscordPayloadLimit = 65536;

std::string EncodeFrame(uint32_t opcode, std::string_view payload);
// Reads a 32-bit little-endian value at the offset of the bytes.
uint32_t FrameWord(std::string_view bytes, size_t offset);

// The JSON string literal of the text: quote and backslash escaped, bytes below 0x20 as
// "\u00xx", everything else as it is.
std::string QuoteJsonString(std::string_view text);
// One member of the activity object ending in a comma, the value cut to at most 128 bytes on a
// character boundary; empty when what remains is shorter than 2 bytes.
std::string ActivityField(std::string_view name, std::string_view value);
std::string HandshakeJson(std::string_view applicationId);
// The SET_ACTIVITY command; without an icon address the logo is the only picture.
std::string ActivityJson(long processId, const PresenceActivity& activity, std::string_view iconUrl,
                         std::string_view logoUrl, uint32_t nonce);
