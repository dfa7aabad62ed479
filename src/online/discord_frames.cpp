/*
 * Builds the bytes of Discord's IPC messages and reads their header words. HandshakeJson and
 * ActivityJson write payloads as text, with strings from outside going through QuoteJsonString,
 * and EncodeFrame puts opcode and length in front. Nothing here keeps state.
 */
#include "online/discord_frames.hpp"

#include <cstdio>

namespace {

constexpr size_t kFieldLimit = 128;

// Writes the lowest byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
void AppendWord(std::string& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string EncodeFrame(uint32_t opcode, std::string_view payload)
{
    std::string bytes;
    AppendWord(bytes, opcode);
    AppendWord(bytes, static_cast<uint32_t>(payload.size()));
    bytes += payload;
    return bytes;
}

// The bytes must reach at least to offset + 4.
uint32_t FrameWord(std::string_view bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(i)]);
    return value;
}

std::string QuoteJsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string ActivityField(std::string_view name, std::string_view value)
{
    if (value.size() > kFieldLimit) {
        // value[n] is the first byte left out. While it continues a character the cut moves back:
        // with a two-byte character at 127 and 128, n drops to 127 and the character goes whole.
        size_t n = kFieldLimit;
        while (n > 0 && IsContinuationByte(value[n])) --n;
        value = value.substr(0, n);
    }
    if (value.size() < 2) return {};
    return QuoteJsonString(name) + ":" + QuoteJsonString(value) + ",";
}

std::string HandshakeJson(std::string_view applicationId)
{
    return "{\"v\":1,\"client_id\":" + QuoteJsonString(applicationId) + "}";
}

std::string ActivityJson(long processId, const PresenceActivity& activity, std::string_view iconUrl,
                         std::string_view logoUrl, uint32_t nonce)
{
    // An empty state is tested here because the prefix alone would pass ActivityField's minimum of
    // 2 bytes.
    std::string state = activity.state.empty() ? std::string() : ActivityField("state", "Preset: " + activity.state);
    std::string assets = iconUrl.empty()
                             ? "\"large_image\":" + QuoteJsonString(logoUrl)
                             : "\"large_image\":" + QuoteJsonString(iconUrl) + "," +
                                   ActivityField("large_text", activity.details) +
                                   "\"small_image\":" + QuoteJsonString(logoUrl) + ",\"small_text\":\"Corvanta\"";
    // Optional members bring their own commas and stand before a fixed member, so leaving one out
    // keeps the JSON valid.
    return "{\"cmd\":\"SET_ACTIVITY\",\"args\":{\"pid\":" + std::to_string(processId) + ",\"activity\":{" +
           ActivityField("details", activity.details) + state +
           "\"timestamps\":{\"start\":" + std::to_string(activity.start) + "},\"assets\":{" + assets +
           "}}},\"nonce\":\"" + std::to_string(nonce) + "\"}";
}
