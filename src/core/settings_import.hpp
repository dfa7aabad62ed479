#pragma once

#include <string>

// The text of a first Corvanta.ini made of the former program's settings (already UTF-8) and
// Lumivane's settings; empty when neither gave a single value.
std::string MigrateOldSettings(const std::string& formerText, const std::string& lumivaneText);
