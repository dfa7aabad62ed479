#pragma once

#include <filesystem>
#include <string_view>

#include "core/ini_document.hpp"

// What the warning about a settings file that others can change goes on to say.
inline constexpr std::string_view kSettingsLeftOut = ", starts with its default settings and does not write over it";

// The document of the settings file for an edit; a missing file gives an empty document. False
// after a warning when the file exists but cannot be read, or others can change it: writing then
// would wipe it, or take the settings of somebody else.
bool ReadSettingsForEdit(const std::filesystem::path& file, IniDocument& document);
// Writes the document atomically; logs "Could not write <file>: <why>." when that fails, once for
// each cause in a run.
bool WriteSettingsDocument(const std::filesystem::path& file, const IniDocument& document);
