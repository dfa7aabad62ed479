#pragma once

#include <filesystem>

#include "core/ini_document.hpp"

// The document of the settings file for an edit; a missing file gives an empty document. False
// after a warning when the file exists but cannot be read: writing then would wipe it.
bool ReadSettingsForEdit(const std::filesystem::path& file, IniDocument& document);
// Writes the document atomically; logs "Could not write <file>." when that fails.
bool WriteSettingsDocument(const std::filesystem::path& file, const IniDocument& document);
