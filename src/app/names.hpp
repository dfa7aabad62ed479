#pragma once

#include <string>
#include <string_view>

// Names that users type or that come from the game list become folder, file and settings-section
// names. Pure byte rules over UTF-8 text, safe from any thread.

// The part before the first '.', without trailing spaces.
std::string_view NameBeforeExtension(std::string_view name);
// Why a reserved device name (IsReservedDeviceName) cannot name a preset or a game.
std::string ReservedDeviceNameMessage(std::string_view name);
// Control bytes and \ / : * ? " < > | = ; [ ] (never bytes of 0x80 and above).
bool IsForbiddenNameChar(unsigned char byte);
// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9 and COM/LPT with a superscript 1-3, in any
// ASCII case, before any extension.
bool IsReservedDeviceName(std::string_view name);
// Forbidden bytes become spaces, leading spaces and trailing dots and spaces go, and a reserved
// name gets " game" appended; nothing left gives "Game". Never empty, "." or "..", and never
// holds a separator.
std::string SanitizeName(std::string name);
// A game's key: its presets folder, settings sections and starting-preset entry.
std::string GameFolderName(std::string displayName);
// The empty text when a typed preset name (without ".ini") may become a file, else the message.
std::string CheckPresetName(std::string_view name);
